#!/usr/bin/env bash
# Tests of the shared X session helper: the screen layouts it makes, a served display that goes
# with the pipe of whoever asked for it, and the probe's answers where no client answers.
#
# Usage: x_session_test.sh PATH/TO/corvil_x_probe
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 PATH/TO/corvil_x_probe" >&2
    exit 2
fi
XS_PROBE=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
xs_require_tools Xvfb xrandr xdpyinfo xwininfo

failures=0
check() { # what, expected, seen
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: expected '$2', saw '$3'" >&2
        failures=$((failures + 1))
    fi
}

root_size() { xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'; }
# "WxH@X,Y" of each screen a Xinerama client sees, one a line.
heads() {
    xdpyinfo -ext XINERAMA | awk '/^  head #/ { sub(/ @ /, "@"); print $3 }' | tr '\n' ' ' | sed 's/ $//'
}

# XS_SCREENS, the root window's size, the screens seen.
layouts=(
    "1024x768|1024x768|1024x768@0,0"
    "1280x1024|1280x1024|1280x1024@0,0"
    "1024x768 800x600|1824x768|1024x768@0,0 800x600@1024,0"
    "640x480 1024x768 800x600|2464x768|640x480@0,0 1024x768@640,0 800x600@1664,0"
)
for layout in "${layouts[@]}"; do
    IFS='|' read -r screens expected_root expected_heads <<<"$layout"
    XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/corvil-x-test.XXXXXX")
    if XS_SCREENS=$screens xs_start_server; then
        check "'$screens': root window" "$expected_root" "$(root_size)"
        check "'$screens': screens" "$expected_heads" "$(heads)"
        if [ "$screens" = 1024x768 ]; then
            # The probe, with no client to answer: each says no, at once or within its time.
            probe_status() { "$XS_PROBE" "$@" 2>/dev/null && echo 0 || echo $?; }
            check "probe: no one holds the keyboard" 1 "$(probe_status keyboard-grabbed)"
            check "probe: a window that does not exist" 1 "$(probe_status sync 0x7fffff 1)"
            root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
            check "probe: a window whose client does not answer" 1 "$(probe_status sync "$root" 0.2)"
            check "probe: bad usage" 2 "$(probe_status sync)"
            check "probe: bad window" 2 "$(probe_status sync nine)"
        fi
    else
        check "'$screens': a server starts" started "none"
    fi
    xs_stop
    rm -rf "$XS_TMP"
done

for bad in "1024" "1024x" "x768" "0x768" "1024x768x24"; do
    XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/corvil-x-test.XXXXXX")
    if XS_SCREENS=$bad xs_start_server 2>/dev/null; then
        check "'$bad' is refused" refused started
        xs_stop
    else
        check "'$bad' is refused" refused refused
    fi
    rm -rf "$XS_TMP"
done

# Served: the display answers while the pipe is open; its server is gone once the pipe closes.
coproc served { exec "$here/x_session.bash" serve 800x600; }
# shellcheck disable=SC2154 # coproc sets served_PID
served_pid=$served_PID
read -r -t "$XS_TIMEOUT" display <&"${served[0]}" || display=
check "served display" ":N" "$(sed 's/^:[0-9][0-9]*$/:N/' <<<"$display")"
check "served root window" "800x600" "$(DISPLAY=$display root_size 2>/dev/null)"
server_pid=$(pgrep -P "$served_pid" -x Xvfb || true)
check "served by an Xvfb of the helper's own" yes "$([ -n "$server_pid" ] && echo yes || echo no)"
eval "exec ${served[1]}>&-"
if xs_poll xs_ended "$served_pid"; then
    check "the helper ends when its pipe closes" ended ended
else
    check "the helper ends when its pipe closes" ended running
    kill "$served_pid"
fi
if [ -n "$server_pid" ]; then
    check "its Xvfb has ended too" ended "$(xs_ended "$server_pid" && echo ended || echo running)"
fi

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
