#!/usr/bin/env bash
# The game in a Wayland session, on a private headless Weston:
#   1. natively (QT_QPA_PLATFORM=wayland): the real main window played through the compositor with
#      the pointer of the test's Weston plug-in (corvil_wayland_play), screenshots from Weston;
#   2. with XWayland offered (WAYLAND_DISPLAY and DISPLAY set, no QT_QPA_PLATFORM): the real game
#      runs as an X client of Weston's X server and writes its position when it ends.
#
# Usage: wayland_test.sh <corvil_wayland_play> <weston plug-in> <corvil> <screenshot dir>
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 <corvil_wayland_play> <weston plug-in> <corvil> <screenshot dir>" >&2
    exit 2
fi
# Weston's XWayland takes the first display whose lock file /tmp/.X<n>-lock it may take and whose
# abstract socket name is free, then binds /tmp/.X11-unix/X<n>. A server of another user that
# holds that path with neither, as one in another container or namespace does, makes Weston give
# up XWayland and crash, or as root delete the other server's socket. So the test runs in a mount
# namespace of its own, with a socket folder of its own there; its X clients reach XWayland
# through the abstract socket, or the path, both in this namespace.
if [ -z "${CORVIL_WAYLAND_OWN_SOCKETS:-}" ]; then
    namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
    if ! why=$("${namespace[@]}" true 2>&1); then
        echo "skipped: needs a mount namespace of its own (${namespace[*]}), for a socket folder" \
            "that no other X server shares: $why"
        exit 77
    fi
    # X servers make the folder where it is missing; Weston does not.
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix || [ -d /tmp/.X11-unix ]
    export CORVIL_WAYLAND_OWN_SOCKETS=1
    exec "${namespace[@]}" bash "$(realpath "$0")" "$@"
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
play=$(realpath "$1")
plugin=$(realpath "$2")
corvil=$(realpath "$3")
screenshots=$4
here=$(dirname "$(realpath "$0")")
# shellcheck source=../e2e/checks.bash
source "$here/../e2e/checks.bash"
# shellcheck source=../e2e/font_cache.bash
source "$here/../e2e/font_cache.bash"

timeout_seconds=20
for tool in weston weston-screenshooter Xwayland xdotool xprop; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (scripts/install-deps test installs it)" >&2; exit 1; }
done
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    { echo "FAIL: Qt's wayland platform is missing (qt6-wayland)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvil-wayland.XXXXXX")
weston_pid=""
game_pid=""
stop_weston() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
        weston_pid=""
    fi
}
cleanup() {
    local status=$?
    if [ -n "$game_pid" ]; then
        kill -KILL "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    stop_weston
    if [ "$status" -ne 0 ] && [ -f "$work/weston.log" ]; then
        echo "--- weston's log:" >&2
        tail -n 40 "$work/weston.log" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Here every failure ends the test at once.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Polls a command until it succeeds, for at most timeout_seconds.
poll() {
    local deadline=$((SECONDS + timeout_seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

runtime=$work/runtime
home=$work/home
mkdir -p "$runtime" "$home/.config" "$screenshots"
chmod 700 "$runtime"
# Weston and the game read the run's font cache, or one of this test's own.
fonts=${CORVIL_FONTCONFIG_FILE:-}
[ -n "$fonts" ] || fonts=$(make_font_cache "$work/fontconfig") || fail "no font cache"
socket="corvil-test"
input=$work/input.sock

# A plain desktop: no panel, clock or animation, so that the screenshots show only the game on a
# flat background, and no idle blanking or lock.
cat >"$work/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff2e3440
animation=none
close-animation=none
startup-animation=none
focus-animation=none
locking=false
EOF

# start_weston [extra option]: a headless Weston of 1024 x 768 on the socket, with the plug-in.
start_weston() {
    rm -f "$input"
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" FONTCONFIG_FILE="$fonts" \
        CORVIL_WESTON_INPUT="$input" \
        weston --config="$work/weston.ini" --backend=headless-backend.so --use-pixman \
        --width=1024 --height=768 --socket="$socket" --idle-time=0 --debug \
        --modules="$plugin" "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    poll weston_ready || fail "weston did not start with the test plug-in"
}
weston_ready() {
    kill -0 "$weston_pid" 2>/dev/null || fail "weston ended at start-up"
    [ -S "$input" ] && [ -S "$runtime/$socket" ]
}

# The environment of a program in the session; the sanitizers' options pass through.
session_env=(PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config"
    XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland
    LANG=C.UTF-8 QT_FONT_DPI=96 FONTCONFIG_FILE="$fonts")
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!name:-}" ] || session_env+=("$name=${!name}")
done

echo "== natively on Wayland"
start_weston
(cd "$work" && env -i "${session_env[@]}" QT_QPA_PLATFORM=wayland \
    timeout 120 "$play" "$input" "$screenshots") || fail "the game on Wayland (above)"
stop_weston

echo "== through XWayland, when the session offers it"
start_weston --xwayland
xwayland_display() { grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | tail -n 1; }
poll xwayland_display >/dev/null || fail "weston offered no X server"
display=$(xwayland_display | awk '{ print $NF }')
game=$work/game
mkdir "$game"
cp "$corvil" "$game/corvil"
(cd "$game" && exec env -i "${session_env[@]}" DISPLAY="$display" ./corvil) \
    >"$work/corvil.log" 2>&1 &
game_pid=$!
game_window() {
    DISPLAY=$display xdotool search --onlyvisible --pid "$game_pid" --name '^Corvil$' 2>/dev/null |
        head -n 1 | grep .
}
if ! poll game_window >/dev/null; then
    cat "$work/corvil.log" >&2
    fail "no window of the game on weston's X server $display: it did not run through XWayland"
fi
pass "with WAYLAND_DISPLAY and DISPLAY set and no QT_QPA_PLATFORM, the game is an X client"
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || { cat "$work/corvil.log" >&2; fail "the game ended with status $status"; }
xpos=$(sed -n 's/^XPOS=//p' "$game/corvil.ini" 2>/dev/null | tr -d '\r')
ypos=$(sed -n 's/^YPOS=//p' "$game/corvil.ini" 2>/dev/null | tr -d '\r')
[[ $xpos =~ ^-?[0-9]+$ && $ypos =~ ^-?[0-9]+$ ]] ||
    fail "no position in corvil.ini after the end under XWayland: $(cat "$game/corvil.ini" 2>&1)"
pass "under XWayland the game wrote its position when it ended: XPOS=$xpos YPOS=$ypos"
echo "PASS"
