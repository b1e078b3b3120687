#!/usr/bin/env bash
# End-to-end test of the zoom: the real corvil on a private Xvfb display with openbox, zoomed with
# the keyboard and the wheel through the X server.
#
# Usage: zoom_e2e.sh PATH/TO/corvil PATH/TO/corvil_x_probe PATH/TO/corvil_layout_table
#
#   1. a start at 100 %: Ctrl++ three times makes the client 175 % of 4425 x 1860 twips with the
#      frame's corner where it was; a screenshot shows every tile and slot frame at its zoomed
#      place and size, in its colours, with its sunken border grown; Alt+F4 writes ZOOM=175 and
#      the place in the screen's twips.
#   2. the next start opens at 175 % where run 1 ended; Ctrl+wheel up and down step once each way;
#      Ctrl+0 goes back to 100 %, which the close writes.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil PATH/TO/corvil_x_probe PATH/TO/corvil_layout_table" "$@"
XS_PROBE=$(realpath "$2")
xs_require_tools
read_layout "$3"

make_temp_folder zoom
stop_started() { xs_stop; }
copy_game "$1"
ini=$game_dir/corvil.ini
shot=$XS_TMP/screen.png
# The frame at 60, 90 px: room on the 1024 x 768 screen for the window at 300 %.
printf '[Data]\nXPOS=900\nYPOS=1350\n' >"$ini"

tile_colours=(255,192,192 255,224,192 255,255,192 192,255,192 192,255,255
    192,192,255 255,192,255 255,128,128 128,255,128 128,128,255)
white=255,255,255
# Fusion's palette, which draws the sunken borders: dark above and left, light below and right.
dark=159,159,159
light=255,255,255
shadow=118,118,118 # the inner ring, above and left

# Client pixels of twips at 96 dpi and the zoom: the nearest pixel, halves to even.
px() { # twips, zoom
    awk -v t="$1" -v z="$2" 'BEGIN {
        v = t * z / 1500; f = int(v); d = v - f
        if (d > 0.5 || (d == 0.5 && f % 2)) f++
        print f }'
}

game_window=
ox=0
oy=0
start_game() {
    xs_start_game "$game_dir"
    game_window=$(xs_wait_game_window "$XS_GAME_PID") ||
        die "run $1: no window of corvil mapped within ${XS_TIMEOUT}s"
    read -r ox oy _ _ < <(xs_geometry "$game_window")
    xdotool windowactivate --sync "$game_window"
}
frame_corner() {
    local x y
    read -r x y _ _ < <(xs_geometry "$(xs_frame "$game_window")")
    echo "$x $y"
}
client_size() {
    local w h
    read -r _ _ w h < <(xs_geometry "$game_window")
    echo "${w}x$h"
}
ini_value() {
    awk -v key="$1" -F= '
        /^\[/ { data = ($0 == "[Data]") }
        data && $1 == key { sub(/^[^=]*=/, ""); value = $0; n++ }
        END { printf "%s (%d times)", value, n }' "$ini" 2>/dev/null || echo "no settings file"
}
_client_is() { [ "$(client_size)" = "$1" ]; }
# Sends a zoom input and waits until the client has the size of the zoom it leads to.
zoom_by() { # what, zoom expected, xdotool arguments...
    local expected
    expected="$(px 4425 "$2")x$(px 1860 "$2")"
    xdotool "${@:3}"
    if xs_poll _client_is "$expected"; then
        pass "$1: the client is $expected ($2 % of 4425 x 1860 twips)"
    else
        die "$1: the client should be $expected, it is $(client_size)"
    fi
    xs_sync "$game_window" || die "the game did not answer after $1"
    read -r ox oy _ _ < <(xs_geometry "$game_window")
}

# Screen points and the colour expected at each: inside the border, on both rings' outer pixels
# and just outside the box, for a box of 255 x 255 twips at (left, top) twips.
expect_box() { # what, left twips, top twips, colour, zoom
    local l t r b inset
    l=$(px "$2" "$5")
    t=$(px "$3" "$5")
    r=$(px $(($2 + 255)) "$5")
    b=$(px $(($3 + 255)) "$5")
    inset=$(px 30 "$5")
    expectations+=("$((ox + l + inset)),$((oy + t + inset))=$4 $1: inside, at its corner"
        "$((ox + r - 1 - inset)),$((oy + b - 1 - inset))=$4 $1: inside, at its far corner"
        "$((ox + l)),$((oy + t + inset))=$dark $1: its border's dark left edge"
        "$((ox + r - 1)),$((oy + t + inset))=$light $1: its border's light right edge"
        "$((ox + l + inset - 1)),$((oy + t + inset))=$shadow $1: its border's inner ring"
        "$((ox + r)),$((oy + t + inset))=$background $1: nothing just right of it")
}

xs_start

# ---- Run 1: 100 %, then Ctrl++ three times.
start_game 1
corner=$(frame_corner)
expect_eq "run 1 opens where the settings put the frame" "60 90" "$corner"
expect_eq "run 1 opens at 100 %" "295x124" "$(client_size)"
zoom_by "Ctrl++" 125 key ctrl+plus
zoom_by "Ctrl++ again" 150 key ctrl+plus
zoom_by "Ctrl++ a third time" 175 key ctrl+plus
expect_eq "the frame's corner stays where it was" "$corner" "$(frame_corner)"
hints=$(xprop -id "$game_window" WM_NORMAL_HINTS)
expect_eq "still a fixed size: minimum" "$(px 4425 175) by $(px 1860 175)" \
    "$(awk '/minimum size:/ { print $(NF-2), $(NF-1), $NF }' <<<"$hints")"
expect_eq "still a fixed size: maximum" "$(px 4425 175) by $(px 1860 175)" \
    "$(awk '/maximum size:/ { print $(NF-2), $(NF-1), $NF }' <<<"$hints")"
xs_screenshot "$shot"
# Between the tile row and the first equation row there is no control.
background=$(xs_pixels "$shot" "$((ox + $(px 2250 175))),$((oy + $(px 600 175)))")
for d in {0..9}; do
    read -r tx ty <<<"${tile_twips[$d]}"
    expect_box "tile $d at 175 %" "$tx" "$ty" "${tile_colours[$d]}" 175
done
for s in {0..9}; do
    read -r sx sy <<<"${slot_twips[$s]}"
    expect_box "slot frame $s at 175 %" "$sx" "$sy" $white 175
done
check_screen
cp "$shot" "$XS_TMP/zoom-175.png"
xdotool key alt+F4
xs_poll xs_ended "$XS_GAME_PID" || die "run 1: corvil still runs ${XS_TIMEOUT}s after Alt+F4"
wait "$XS_GAME_PID" 2>/dev/null || true
XS_GAME_PID=
expect_eq "run 1 writes ZOOM" "175 (1 times)" "$(ini_value ZOOM)"
expect_eq "run 1 writes XPOS in the screen's twips" "900 (1 times)" "$(ini_value XPOS)"
expect_eq "run 1 writes YPOS in the screen's twips" "1350 (1 times)" "$(ini_value YPOS)"

# ---- Run 2: opens zoomed; the wheel with Ctrl steps; Ctrl+0 goes back to 100 %.
start_game 2
expect_eq "run 2 opens at 175 %" "$(px 4425 175)x$(px 1860 175)" "$(client_size)"
expect_eq "run 2 opens where run 1 ended" "$corner" "$(frame_corner)"
xdotool mousemove $((ox + $(px 2250 175))) $((oy + $(px 600 175)))
zoom_by "Ctrl+wheel up" 200 keydown ctrl click 4 keyup ctrl
zoom_by "Ctrl+wheel down" 175 keydown ctrl click 5 keyup ctrl
zoom_by "Ctrl+0" 100 key ctrl+0
expect_eq "the frame's corner stays where it was" "$corner" "$(frame_corner)"
xdotool key alt+F4
xs_poll xs_ended "$XS_GAME_PID" || die "run 2: corvil still runs ${XS_TIMEOUT}s after Alt+F4"
wait "$XS_GAME_PID" 2>/dev/null || true
XS_GAME_PID=
expect_eq "run 2 writes ZOOM" "100 (1 times)" "$(ini_value ZOOM)"

finish_checks
