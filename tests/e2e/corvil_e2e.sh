#!/usr/bin/env bash
# End-to-end test: the real corvil on a private Xvfb display, driven by xdotool through the X server.
#
# Usage: corvil_e2e.sh PATH/TO/corvil PATH/TO/corvil_x_probe PATH/TO/corvil_layout_table
#
# Four runs of the game share one settings file beside a copy of the executable:
#   1. fresh start: window, caption, size; tiles dragged into slots; the popup; moved, then closed
#      with Alt+F4 (openbox sends WM_DELETE_WINDOW).
#   2. opens where run 1 was closed; moved left of the screen's edge, then ended by SIGTERM.
#   3. opens there; moved, then "終了" chosen in the popup with the keyboard.
#   4. opens there; moved, then "終了" clicked with the pointer.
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

make_temp_folder e2e
stop_started() { xs_stop; }
copy_game "$1"
ini=$game_dir/corvil.ini
shot=$XS_TMP/screen.png

# The client area at 96 dpi, in pixels, and the tiles' colours.
client_width=295
client_height=124
tile_colours=(255,192,192 255,224,192 255,255,192 192,255,192 192,255,255
    192,192,255 255,192,255 255,128,128 128,255,128 128,128,255)
white=255,255,255
tile_x() { echo "${tile_corners[$1]% *}"; }
tile_y=${tile_corners[0]#* }
background_point="150 40" # between the tile row and the first equation row: no control there
label1_point="150 8"      # on the instruction line, which opens no popup
# Places inside a 17-pixel tile that no digit touches: the inner corners of its 2-pixel sunken
# border and a point near its top right. The first two pin a snapped tile to the exact pixel.
tile_samples=("2 2" "14 14" "13 3")
# A press is reported from the corner of the tile's drawing area, inside that border, and the drop
# point is the tile's outer corner plus that: it lies 2 px up and left of the pixel grabbed.
border=2

game_window=
ox=0 # the client area's corner on the screen
oy=0

# Screen points "x,y" of the sample places of a tile whose corner is at client (x, y).
tile_points() {
    local s dx dy
    for s in "${tile_samples[@]}"; do
        read -r dx dy <<<"$s"
        echo "$((ox + $1 + dx)),$((oy + $2 + dy))"
    done
}

expect_tile_at() { # what, client x, client y, colour
    local p
    for p in $(tile_points "$2" "$3"); do expectations+=("$p=$4 $1"); done
}

# Starts the game and waits for its window; sets game_window, ox, oy.
start_game() {
    xs_start_game "$game_dir"
    game_window=$(xs_wait_game_window "$XS_GAME_PID") ||
        die "run $1: no window of corvil mapped within ${XS_TIMEOUT}s"
    read -r ox oy _ _ < <(xs_geometry "$game_window")
}

frame_corner() {
    local x y
    read -r x y _ _ < <(xs_geometry "$(xs_frame "$game_window")")
    echo "$x $y"
}

# Moves the window's frame to (x, y) as a user would drag its title bar, and waits until the game
# has taken in its new place.
move_window() {
    xdotool windowmove "$game_window" "$1" "$2"
    _moved() { [ "$(frame_corner)" = "$1 $2" ]; }
    xs_poll _moved "$1" "$2" || die "the window did not move to $1 $2: its frame is at $(frame_corner)"
    xs_sync "$game_window" || die "the game did not answer after its window moved to $1 $2"
    read -r ox oy _ _ < <(xs_geometry "$game_window")
}

# The value of a key of section [Data] of the settings file, and how often the key occurs there.
ini_value() {
    awk -v key="$1" -F= '
        /^\[/ { data = ($0 == "[Data]") }
        data && $1 == key { sub(/^[^=]*=/, ""); value = $0; n++ }
        END { printf "%s (%d times)", value, n }' "$ini" 2>/dev/null || echo "no settings file"
}

# The game must end by itself, and leave the frame's corner in twips in the settings file.
expect_end_with_position() { # road, frame x, frame y
    if ! xs_poll xs_ended "$XS_GAME_PID"; then
        die "$1: corvil still runs ${XS_TIMEOUT}s later"
    fi
    wait "$XS_GAME_PID" 2>/dev/null || true
    XS_GAME_PID=
    pass "$1: corvil ended"
    expect_eq "$1: XPOS in [Data] (frame left $2 px)" "$(($2 * 15)) (1 times)" "$(ini_value XPOS)"
    expect_eq "$1: YPOS in [Data] (frame top $3 px)" "$(($3 * 15)) (1 times)" "$(ini_value YPOS)"
    expect_eq "$1: no best time written" " (0 times)" "$(ini_value MAX)"
}

# Sends a pointer action, then waits until the game has handled it.
pointer() {
    xdotool "$@"
    xs_sync "$game_window" || die "the game did not answer after xdotool $*"
}

# Drags with the left button from one screen point to another in small steps, as a hand would,
# each handled by the game before the next.
drag() { # from-x from-y to-x to-y [command to run before the release]
    local i steps=8
    pointer mousemove "$1" "$2"
    pointer mousedown 1
    for ((i = 1; i <= steps; i++)); do
        pointer mousemove $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
    done
    [ $# -lt 5 ] || "${@:5}"
    xdotool mouseup 1
}

# Where a frame of the given size stands when centred on the 1024 x 768 screen: the difference in
# twips halved toward zero, then rounded to a pixel, halves to even.
centred_corner() { # width height
    awk -v w="$1" -v h="$2" '
        function start(outer, inner) { return int((outer - inner) * 15 / 2) / 15 }
        function pixel(t) { r = int(t + 0.5); return (t + 0.5 == r && r % 2) ? r - 1 : r }
        BEGIN { print pixel(start(1024, w)), pixel(start(768, h)) }'
}

right_click() { # client x, client y
    pointer mousemove $((ox + $1)) $((oy + $2)) click 3
}

popup=() # id x y width height of the open popup
_popup_open() {
    local list
    list=$(xs_popups)
    [ "$(wc -l <<<"$list")" -eq 1 ] && [ -n "$list" ] || return 1
    read -r -a popup <<<"$list"
}
_no_popup() { [ -z "$(xs_popups)" ]; }
_any_popup() { [ -n "$(xs_popups)" ]; }

# Opens the popup on the background, checks that it is the game's menu, at the pointer, and waits
# until it holds the keyboard.
open_popup() {
    local px=$((ox + ${background_point% *})) py=$((oy + ${background_point#* }))
    right_click $background_point
    xs_poll _popup_open || die "$1: no popup menu appeared after a right-click on the background"
    pass "$1: a right-click on the background opens a popup"
    expect_eq "$1: the popup belongs to corvil" "$XS_GAME_PID" \
        "$(xprop -id "${popup[0]}" _NET_WM_PID | awk '{ print $3 }')"
    expect_eq "$1: the popup's corner is at the pointer" "$px $py" "${popup[1]} ${popup[2]}"
    xs_wait_keyboard_grab "$game_window" || die "$1: the popup menu did not take the keyboard"
}

xs_start

# ---- Run 1: a fresh start, no settings file.
start_game 1
read -r _ _ width height < <(xs_geometry "$game_window")
expect_eq "the window is viewable" "IsViewable" \
    "$(xwininfo -id "$game_window" | awk '/Map State:/ { print $3 }')"
expect_eq "caption (WM_NAME)" '"Corvil"' "$(xprop -id "$game_window" WM_NAME | sed 's/^[^=]*= //')"
expect_eq "caption (_NET_WM_NAME)" '"Corvil"' \
    "$(xprop -id "$game_window" _NET_WM_NAME | sed 's/^[^=]*= //')"
expect_eq "client size (4425 x 1860 twips)" "${client_width}x$client_height" "${width}x$height"
hints=$(xprop -id "$game_window" WM_NORMAL_HINTS)
expect_eq "fixed size: minimum" "${client_width} by $client_height" \
    "$(awk '/minimum size:/ { print $(NF-2), $(NF-1), $NF }' <<<"$hints")"
expect_eq "fixed size: maximum" "${client_width} by $client_height" \
    "$(awk '/maximum size:/ { print $(NF-2), $(NF-1), $NF }' <<<"$hints")"
[ "$(frame_corner)" != "$ox $oy" ] || fail "openbox put no frame around the window"
# A first start centres the window by its outer size, frame included, dropping a half of a twip.
read -r _ _ frame_width frame_height < <(xs_geometry "$(xs_frame "$game_window")")
expect_eq "a first start centres the frame on the screen" \
    "$(centred_corner "$frame_width" "$frame_height")" "$(frame_corner)"

# Leaves room on the screen for the popup, and makes run 2's position one that run 1 chose.
move_window 130 170

# The starting board: every tile at home in its colour, every slot an empty white frame.
for d in {0..9}; do expect_tile_at "tile $d at home" "$(tile_x "$d")" $tile_y "${tile_colours[$d]}"; done
for s in {0..9}; do expect_tile_at "empty slot $s" ${slot_corners[$s]} $white; done
check_screen
read -r bx by <<<"$background_point"
background=$(xs_pixels "$shot" "$((ox + bx)),$((oy + by))")

# Tile 7, grabbed 3 px inside its corner, released with the drop point 12, 13 px into slot 3: the
# tile then lies mostly below and right of the slot, but the grabbed point is in it, so it snaps.
read -r sx sy <<<"${slot_corners[3]}"
tx=$(tile_x 7)
mid_drag_check() {
    # While the button is down the tile follows the pointer, keeping its grab offset.
    expect_tile_at "tile 7 following the pointer" $((sx + 11)) $((sy + 12)) "${tile_colours[7]}"
    check_screen
}
drag $((ox + tx + 3)) $((oy + tile_y + 3)) $((ox + sx + 12 + border)) $((oy + sy + 13 + border)) \
    mid_drag_check
expect_tile_at "tile 7 snapped into slot 3" "$sx" "$sy" "${tile_colours[7]}"
expect_tile_at "tile 7's home, empty" "$tx" $tile_y "$background"
check_screen

# Tile 2, grabbed at its lower right, released with the drop point just inside slot 5's corner:
# the tile lies mostly up and left of the slot, and snaps into slot 5.
read -r sx sy <<<"${slot_corners[5]}"
tx=$(tile_x 2)
drag $((ox + tx + 14)) $((oy + tile_y + 14)) $((ox + sx + 1 + border)) $((oy + sy + 1 + border))
expect_tile_at "tile 2 snapped into slot 5" "$sx" "$sy" "${tile_colours[2]}"
expect_tile_at "tile 2's home, empty" "$tx" $tile_y "$background"
check_screen

# Tile 9 dropped into slot 3 sends tile 7 home.
read -r sx sy <<<"${slot_corners[3]}"
tx=$(tile_x 9)
drag $((ox + tx + 8)) $((oy + tile_y + 8)) $((ox + sx + 8)) $((oy + sy + 8))
expect_tile_at "tile 9 in slot 3" "$sx" "$sy" "${tile_colours[9]}"
expect_tile_at "tile 7 sent home" "$(tile_x 7)" $tile_y "${tile_colours[7]}"
expect_tile_at "tile 9's home, empty" "$tx" $tile_y "$background"
check_screen

# Tile 5 released with the grabbed point between slots 0 and 5, the tile over both: it goes home.
tx=$(tile_x 5)
mid_drag_check() {
    expect_tile_at "tile 5 following the pointer" 24 48 "${tile_colours[5]}"
    check_screen
}
drag $((ox + tx + 8)) $((oy + tile_y + 8)) $((ox + 32)) $((oy + 56)) mid_drag_check
expect_tile_at "tile 5 back at home" "$tx" $tile_y "${tile_colours[5]}"
expect_tile_at "slot 0 still empty" ${slot_corners[0]} $white
expect_tile_at "tile 2 still in slot 5" ${slot_corners[5]} "${tile_colours[2]}"
check_screen

# The popup: not on the instruction line; on the background, at the pointer; Escape closes it.
right_click $label1_point
if xs_never _any_popup; then
    pass "a right-click on the instruction line opens nothing"
else
    fail "a right-click on the instruction line opened a popup: $(xs_popups)"
fi
open_popup "run 1"
xdotool key Escape
if xs_poll _no_popup; then pass "Escape closes the popup"; else fail "the popup is still open after Escape: $(xs_popups)"; fi
xs_running "$XS_GAME_PID" || die "corvil ended after Escape closed its popup"

# The About box: centred on the screen by its frame once the window manager has framed it; Enter
# closes it and the game goes on.
_about_box() {
    about=$(xdotool search --all --onlyvisible --pid "$XS_GAME_PID" 2>/dev/null |
        grep -v -x "$game_window" | head -n 1)
    [ -n "$about" ]
}
# The frame's size is read with its place each time: a box not yet framed has the client's size.
_about_centred() {
    local x y width height
    read -r x y width height < <(frame_of "$about")
    about_centred=$(centred_corner "$width" "$height")
    [ "$x $y" = "$about_centred" ]
}
_about_gone() { ! _about_box; }
frame_of() { xs_geometry "$(xs_frame "$1")"; }
open_popup "run 1, the About box"
# The items from the top: ﾀｲﾑｱﾀｯｸ開始, 今日のﾀｲﾑｱﾀｯｸ, ﾀｲﾑｱﾀｯｸ時の最速秒数, バージョン情報, 終了.
xdotool key Down Down Down Down Return
xs_poll _about_box || die "no About box opened after choosing バージョン情報"
if xs_poll _about_centred; then
    pass "the About box is centred on the screen"
else
    fail "the About box's frame should stand at $about_centred, it is at $(frame_of "$about")"
fi
xdotool key Return
xs_poll _about_gone || fail "Enter did not close the About box"
xs_running "$XS_GAME_PID" || die "corvil ended after the About box closed"

# The close box's road: openbox's Alt+F4 sends WM_DELETE_WINDOW to the focused window.
read -r fx fy < <(frame_corner)
xdotool windowactivate --sync "$game_window"
xdotool key alt+F4
expect_end_with_position "run 1, closed by the window manager" "$fx" "$fy"
client_at_close="$ox $oy"

# ---- Run 2: opens where run 1 was closed, frame and client alike.
start_game 2
expect_eq "run 2 opens with the frame where run 1 closed" "$fx $fy" "$(frame_corner)"
expect_eq "run 2 opens with the client where run 1 closed" "$client_at_close" "$ox $oy"
# Left of the screen's edge: a negative Left must travel too.
move_window -40 300
kill -TERM "$XS_GAME_PID"
expect_end_with_position "run 2, SIGTERM" -40 300

# ---- Run 3: opens left of the screen's edge; "終了" chosen with the keyboard.
start_game 3
expect_eq "run 3 opens where run 2 was when SIGTERM came" "-40 300" "$(frame_corner)"
move_window 200 250
open_popup "run 3"
# The items from the top: ﾀｲﾑｱﾀｯｸ開始, 今日のﾀｲﾑｱﾀｯｸ, ﾀｲﾑｱﾀｯｸ時の最速秒数, バージョン情報, 終了.
xdotool key Down Down Down Down Down Return
expect_end_with_position "run 3, 終了 by keyboard" 200 250

# ---- Run 4: opens there; "終了", the popup's last item, clicked with the pointer.
start_game 4
expect_eq "run 4 opens where run 3 chose 終了" "200 250" "$(frame_corner)"
move_window 60 90
open_popup "run 4"
pointer mousemove $((popup[1] + popup[3] / 2)) $((popup[2] + popup[4] - 8))
xdotool click 1
expect_end_with_position "run 4, 終了 by pointer" 60 90

finish_checks
