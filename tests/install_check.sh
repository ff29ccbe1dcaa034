#!/usr/bin/env bash
# Installs the program into a scratch prefix and builds and unpacks its
# Debian package; checks the installed files with the desktop validators and
# starts the installed program headless, once with the learning record on.
# Usage: install_check.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

id=org.example.brelo
expected=(
    usr/bin/brelo
    usr/lib/brelo/libbrelo_progress.so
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
}

cmake --install "$build" --prefix "$scratch/prefix/usr" >/dev/null
check_tree "$scratch/prefix"

(cd "$build" && cpack -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/brelo_*.deb)
dpkg-deb -x "$deb" "$scratch/unpacked"
check_tree "$scratch/unpacked"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6sql6-sqlite libsqlite3-0 libqt6charts6 qt6-qpa-plugins qt6-wayland; do
    grep -q "$package" <<<"$depends" || { echo "package does not depend on $package"; exit 1; }
done
echo "install and package: ok"
