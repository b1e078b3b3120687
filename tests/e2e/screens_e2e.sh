#!/usr/bin/env bash
# End-to-end test of a stored window place against the screens attached now: the real corvil
# under openbox on Xvfb servers of other layouts than the one that stored the place.
#
# A place that leaves some of the title bar on a screen opens exactly as stored; one that leaves
# none (a screen unplugged, a smaller screen) opens centred on the primary screen, as a first start
# does. Either way start-up leaves the file alone, and the close writes the place the window had.
#
# Usage: screens_e2e.sh PATH/TO/corvil PATH/TO/corvil_x_probe
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil PATH/TO/corvil_x_probe" "$@"
corvil=$(realpath "$1")
export XS_PROBE
XS_PROBE=$(realpath "$2") # the helper's xs_sync runs it
xs_require_tools


# The frame's corner where a first start puts it on a primary screen of `width` x `height` at the
# origin: the screen less the frame, halved in whole twips, in pixels (15 twips each, halves to
# even), as the game centres.
centred_corner() { # screen width, screen height, frame width, frame height
    awk -v sw="$1" -v sh="$2" -v w="$3" -v h="$4" '
        function start(outer, inner) { return int((outer - inner) * 15 / 2) / 15 }
        function pixel(t) { r = int(t + 0.5); return (t + 0.5 == r && r % 2) ? r - 1 : r }
        BEGIN { print pixel(start(sw, w)), pixel(start(sh, h)) }'
}

# One start and end of the game; `stored` is "x y" in pixels of the frame's corner, or "none".
# `expect` is "kept" or "centred" on the primary screen, which every layout here has at the origin.
run_case() { # what, stored, expect, primary width, primary height
    local what=$1 stored=$2 expect=$3 ini before window frame corner
    local x y w h expected
    copy_game "$corvil"
    ini=$game_dir/corvil.ini
    if [ "$stored" != none ]; then
        read -r x y <<<"$stored"
        printf '[Data]\nXPOS=%d\nYPOS=%d\nMAX=123\n' $((x * 15)) $((y * 15)) >"$ini"
    fi
    before=$(cat "$ini" 2>/dev/null || echo "no file")

    xs_start_game "$game_dir"
    if ! window=$(xs_wait_game_window "$XS_GAME_PID"); then
        fail "$what: no window of corvil mapped within ${XS_TIMEOUT}s"
        cat "$XS_TMP/corvil.log" >&2
        return
    fi
    frame=$(xs_frame "$window")
    read -r _ _ w h < <(xs_geometry "$frame")
    if [ "$expect" = kept ]; then
        expected=$stored
    else
        expected=$(centred_corner "$4" "$5" "$w" "$h")
    fi
    _at_expected() { corner=$(xs_geometry "$frame" | awk '{ print $1, $2 }'); [ "$corner" = "$expected" ]; }
    if xs_poll _at_expected; then
        pass "$what: the frame opens at $expected ($expect)"
    else
        fail "$what: the frame should open at $expected ($expect), it stands at $corner"
    fi
    xs_sync "$window" || fail "$what: the game did not answer"
    expect_eq "$what: start-up leaves the settings file alone" "$before" \
        "$(cat "$ini" 2>/dev/null || echo "no file")"

    # SIGTERM closes the window as its close box does, position and all.
    kill -TERM "$XS_GAME_PID"
    xs_poll xs_ended "$XS_GAME_PID" || fail "$what: corvil still runs ${XS_TIMEOUT}s after SIGTERM"
    wait "$XS_GAME_PID" 2>/dev/null || true
    XS_GAME_PID=
    read -r x y <<<"$corner"
    expect_eq "$what: the close writes where the window stood" \
        "XPOS=$((x * 15)) YPOS=$((y * 15))" \
        "$(tr -d '\r' <"$ini" | awk -F= '$1 == "XPOS" || $1 == "YPOS" { printf "%s%s=%s", sep, $1, $2; sep = " " }')"
}

# Layouts, and per layout the cases: "what|stored frame corner or none|kept or centred".
# The stored places come from a 1920 x 1080 screen or from a second screen that has gone.
declare -A cases
layouts=("800x600" "1024x768 800x600")
cases["800x600"]="first start|none|centred
lower right of a larger screen|1500 900|centred
title bar reaching onto the right edge|700 500|kept
left of the screen's edge, negative|-100 200|kept
near the bottom edge|300 560|kept
just below the screen|300 600|centred"
cases["1024x768 800x600"]="first start|none|centred
on the second screen|1300 200|kept
across both screens|900 300|kept
below the smaller second screen|1300 650|centred
beyond the second screen|1900 200|centred"

stop_started() { xs_stop; }
for layout in "${layouts[@]}"; do
    make_temp_folder screens
    echo "== screens: $layout"
    XS_SCREENS=$layout xs_start || { fail "no X server with screens $layout"; continue; }
    primary=${layout%% *}
    while IFS='|' read -r what stored expect; do
        run_case "$layout, $what" "$stored" "$expect" "${primary%x*}" "${primary#*x}"
    done <<<"${cases[$layout]}"
    xs_stop
    rm -rf "$XS_TMP"
done
trap - EXIT

finish_checks
