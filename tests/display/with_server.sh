#!/usr/bin/env bash
# Runs a command on a display server of its own and stops the server after it.
#
#   with_server.sh x11 COMMAND...
#       Xvfb with two monitors side by side, the primary one on the right (not
#       at 0, 0), and the fluxbox window manager; DISPLAY names it. The
#       primary monitor has 1024 x 768 pixels, or as many as
#       BRELO_PRIMARY_MONITOR says ("1920x1080"); its place on the screen is
#       exported as BRELO_PRIMARY_GEOMETRY ("1024x768+1280+0"). The
#       command runs on a D-Bus session bus of its own, on which the
#       accessibility bus that screen readers read starts when asked for.
#   with_server.sh wayland COMMAND...
#       weston's headless back-end; WAYLAND_DISPLAY names it and DISPLAY is
#       unset. The command must not write anything to standard error.
#
# QT_QPA_PLATFORM is unset for the command, so that the program chooses its
# platform itself, and XDG_RUNTIME_DIR is a private folder. The servers use
# free display numbers and socket names, so that several runs can share a
# machine.
set -euo pipefail
kind=${1:?usage: with_server.sh x11|wayland COMMAND...}
shift
[ $# -gt 0 ] || { echo "with_server.sh: no command" >&2; exit 64; }

scratch=$(mktemp -d)
server=
window_manager=
# Stops what was started. The window manager keeps nothing and is killed
# outright (asked to end, fluxbox now and then takes seconds or hangs); the
# display server is asked to end, and killed if it has not within a few
# seconds.
stop_servers() {
    local deadline
    if [ -n "$window_manager" ]; then
        { kill -KILL "$window_manager" && wait "$window_manager"; } 2>/dev/null || true
    fi
    if [ -n "$server" ] && kill "$server" 2>/dev/null; then
        deadline=$((SECONDS + 10))
        while kill -0 "$server" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
        kill -KILL "$server" 2>/dev/null || true
    fi
    [ -z "$server" ] || wait "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap stop_servers EXIT
trap 'exit 143' TERM INT

show_logs() {
    local log
    for log in "$scratch"/*.log; do
        echo "--- $(basename "$log")" >&2
        tail -n 20 "$log" >&2
    done
}

# wait_for WHAT PID COMMAND...: waits until the command succeeds, as long
# as the process PID (what is coming up) runs; gives up after a limit that
# a loaded machine stays well inside.
wait_for() {
    local what=$1 pid=$2 deadline=$((SECONDS + 60))
    shift 2
    until "$@" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "with_server.sh: $what did not come up" >&2
            show_logs
            exit 1
        fi
        sleep 0.05
    done
}

unset QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
# A session's private runtime folder, as a desktop gives one.
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

case $kind in
x11)
    unset WAYLAND_DISPLAY
    # Xvfb writes its display number to the descriptor once it takes
    # connections. -noreset keeps the monitors below when the last client
    # leaves.
    primary=${BRELO_PRIMARY_MONITOR:-1024x768}
    [[ $primary =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "with_server.sh: BRELO_PRIMARY_MONITOR=$primary" >&2; exit 64; }
    primary_width=${BASH_REMATCH[1]}
    primary_height=${BASH_REMATCH[2]}
    screen_height=$((primary_height > 800 ? primary_height : 800))
    Xvfb -displayfd 3 -screen 0 "$((1280 + primary_width))x${screen_height}x24" -nolisten tcp -noreset \
        3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    server=$!
    wait_for "Xvfb" "$server" grep -q . "$scratch/display"
    export DISPLAY=":$(head -n 1 "$scratch/display")"
    # Xvfb has one output; two RandR monitors split its screen: one on the
    # left and the primary one on the right, which takes the output; both
    # at 96 pixels to the inch.
    xrandr --setmonitor brelo-left 1280/339x800/212+0+0 none >/dev/null
    xrandr --setmonitor "*brelo-right" \
        "$primary_width/$((primary_width * 254 / 960))x$primary_height/$((primary_height * 254 / 960))+1280+0" \
        screen >/dev/null
    export BRELO_PRIMARY_GEOMETRY="${primary}+1280+0"
    # The window manager keeps its settings in a home of its own. It would
    # set a wallpaper through fbsetbg, which finds no wallpaper setter on a
    # bare X server and opens a message window about it; this desktop needs
    # no wallpaper.
    mkdir "$scratch/home" "$scratch/bin"
    printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/fbsetbg"
    chmod +x "$scratch/bin/fbsetbg"
    HOME="$scratch/home" PATH="$scratch/bin:$PATH" fluxbox >"$scratch/wm.log" 2>&1 &
    window_manager=$!
    wait_for "the window manager" "$window_manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    status=0
    # The session bus and what it starts (the accessibility bus and its
    # registry) end with the command; they keep their sockets in the
    # private runtime folder.
    dbus-run-session -- "$@" || status=$?
    ;;
wayland)
    unset DISPLAY
    export WAYLAND_DISPLAY=brelo-test
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --no-config --idle-time=0 \
        --width=1280 --height=800 >"$scratch/weston.log" 2>&1 &
    server=$!
    wait_for "weston" "$server" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    status=0
    "$@" 2>"$scratch/stderr" || status=$?
    if [ -s "$scratch/stderr" ]; then
        echo "with_server.sh: the command wrote to standard error:" >&2
        cat "$scratch/stderr" >&2
        [ $status -ne 0 ] || status=1
    fi
    ;;
*)
    echo "with_server.sh: unknown kind of server: $kind" >&2
    exit 64
    ;;
esac
[ $status -eq 0 ] || show_logs
exit $status
