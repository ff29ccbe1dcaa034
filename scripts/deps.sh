# Installs the Debian packages the build needs, if any is missing.
# Sourced by scripts/run and scripts/test; safe to run again.

brelo_install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# qt6-charts-dev needs the OpenGL development files to be found by CMake, but
# does not pull them in itself. Speech needs eSpeak NG with its voice data
# (espeak-ng-data comes with the library) and the PulseAudio client
# library, found through pkg-config.
BRELO_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
    libsqlite3-dev libespeak-ng-dev espeak-ng-data libpulse-dev fonts-liberation fonts-dejavu-core)
# The Hungarian spelling dictionary, through which the tests check every
# Hungarian word that the explanations of mistakes show.
BRELO_SPELLING_PACKAGES=(hunspell hunspell-hu)
# The display servers of the tests: Xvfb with the fluxbox window manager
# (xprop and xrandr set up its desktop), and weston with Qt's Wayland plugin;
# a session bus with the accessibility bus, which the X11 test reads as a
# screen reader does.
BRELO_DISPLAY_PACKAGES=(xvfb fluxbox x11-utils x11-xserver-utils weston qt6-wayland dbus-daemon at-spi2-core)
# The sound server of the tests and its recorder (parec, pactl); sox
# measures what the install check recorded; the synthesizer's own command
# says the texts the tests compare the program's sound with.
BRELO_SOUND_PACKAGES=(pulseaudio pulseaudio-utils sox espeak-ng)
# The fuzz target of the learning record: clang with its libFuzzer and
# sanitizer runtimes.
BRELO_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
