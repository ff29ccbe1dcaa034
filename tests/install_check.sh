#!/usr/bin/env bash
# Installs the program into a scratch prefix and builds and unpacks its
# Debian package; checks the installed files with the desktop validators,
# starts the installed program headless, once with the learning record on,
# and has the installed speech say one word to a sound server of its own.
# Usage: install_check.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
server=
stop() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap stop EXIT

id=org.example.brelo
expected=(
    usr/bin/brelo
    usr/lib/brelo/libbrelo_progress.so
    usr/lib/brelo/libbrelo_speech.so
    usr/lib/brelo/brelo_sound
    usr/share/applications/$id.desktop
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/icons/hicolor/48x48/apps/$id.png
    usr/share/metainfo/$id.metainfo.xml
)

check_tree() {
    local root=$1 file
    for file in "${expected[@]}"; do
        [ -s "$root/$file" ] || { echo "missing: $file in $root"; exit 1; }
    done
    desktop-file-validate "$root/usr/share/applications/$id.desktop"
    appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
    grep -q '^Categories=Education;Languages;$' "$root/usr/share/applications/$id.desktop"
    # The window class the program's windows carry, for the taskbar to group them under the entry.
    grep -q "^StartupWMClass=$id\$" "$root/usr/share/applications/$id.desktop"
    file --brief "$root/usr/share/icons/hicolor/48x48/apps/$id.png" | grep -q '48 x 48'
    # The installed program starts and keeps running until it is stopped.
    # A learner who turned the learning record on has it kept: the program
    # finds its module where it was installed.
    local home status=0
    home=$(mktemp -d "$scratch/home.XXXXXX")
    mkdir -p "$home/.config/$id"
    printf '[progress]\nremember=true\n' >"$home/.config/$id/settings.conf"
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
        timeout 3 "$root/usr/bin/brelo" >/dev/null 2>&1 || status=$?
    [ "$status" -eq 124 ] || { echo "installed program ended with status $status"; exit 1; }
    [ -s "$home/.local/share/$id/record.sqlite" ] || { echo "the installed program kept no record"; exit 1; }
    say_one_word "$root"
}

# A PulseAudio server with a null sink on a socket in the scratch folder.
start_sound_server() {
    local runtime="$scratch/sound"
    mkdir -m 700 "$runtime"
    HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/config" \
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes --system=no -F /dev/null \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$runtime/native" \
        --load="module-null-sink sink_name=check rate=22050 channels=1" >"$runtime/server.log" 2>&1 &
    server=$!
    export PULSE_SERVER="unix:$runtime/native"
    local tries=0
    until pactl info >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 400 ] && kill -0 "$server" 2>/dev/null || { echo "no sound server"; cat "$runtime/server.log"; exit 1; }
        sleep 0.05
    done
}

# The null sink has mixed less than 100 ms ahead of what it plays.
sink_plays_now() {
    local latency
    latency=$(pactl list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
    [ -n "$latency" ] && [ "$latency" -lt 100000 ]
}

# Bytes of sound in the recording, from the first to the last sound or from
# the first sound to the end ("from-first").
sound_bytes() {
    local effects=(silence 1 0.01 1%)
    [ "${2:-}" = from-first ] || effects+=(reverse silence 1 0.01 1% reverse)
    sox -t raw -r 22050 -e signed -b 16 -c 1 "$1" -t raw - "${effects[@]}" 2>/dev/null | wc -c
}

# The installed speech (module, sound process, voice data) says "ablakom":
# brelo_say, put beside the installed program, speaks through what it finds
# there, and the sink's monitor must hold about the word's length of sound.
# On a busy machine the recording may reach its file well after the server
# played the word: the recording runs until it holds the word and a second
# of silence after it.
say_one_word() {
    local root=$1 recorded="$scratch/said.raw" recorder sound seconds
    [ -n "$server" ] || start_sound_server
    cp "$build/brelo_say" "$root/usr/bin/brelo_say"
    parec -d check.monitor --raw --format=s16le --rate=22050 --channels=1 --latency-msec=10 >"$recorded" &
    recorder=$!
    # The idle sink's monitor delivers its first silence after a while; from
    # then on the recording runs. A null sink that has just been woken may
    # have mixed up to two seconds of silence ahead, after which a new
    # stream would start: the program drops what cannot start within half a
    # second, so the word waits until the sink plays what comes now.
    local tries=0
    until [ -s "$recorded" ] && sink_plays_now; do
        tries=$((tries + 1))
        [ $tries -lt 200 ] || { echo "the sound server records nothing"; exit 1; }
        sleep 0.05
    done
    "$root/usr/bin/brelo_say" ablakom || { kill "$recorder"; echo "the installed program said nothing"; exit 1; }
    tries=0
    while :; do
        sound=$(sound_bytes "$recorded")
        [ "$sound" -gt 0 ] && [ $(($(sound_bytes "$recorded" from-first) - sound)) -ge 44100 ] && break
        tries=$((tries + 1))
        [ $tries -lt 600 ] || { kill "$recorder"; echo "the installed program's word was not heard"; exit 1; }
        sleep 0.05
    done
    kill "$recorder"
    wait "$recorder" || true
    rm "$root/usr/bin/brelo_say"
    seconds=$(( sound * 100 / 44100 ))
    [ "$seconds" -ge 30 ] && [ "$seconds" -le 150 ] ||
        { echo "the installed program's word lasted $seconds/100 s"; exit 1; }
}

cmake --install "$build" --prefix "$scratch/prefix/usr" >/dev/null
check_tree "$scratch/prefix"

(cd "$build" && cpack -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/brelo_*.deb)
dpkg-deb -x "$deb" "$scratch/unpacked"
check_tree "$scratch/unpacked"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6sql6-sqlite libsqlite3-0 libqt6charts6 \
    libespeak-ng1 espeak-ng-data libpulse0 qt6-qpa-plugins qt6-wayland; do
    grep -q "$package" <<<"$depends" || { echo "package does not depend on $package"; exit 1; }
done
echo "install and package: ok"
