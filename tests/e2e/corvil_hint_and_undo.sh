#!/usr/bin/env bash
# End-to-end test of the hint, undo and redo: the real corvil on a private Xvfb display, with the
# accessibility bus.
#
# Usage: corvil_hint_and_undo.sh PATH/TO/corvil
#
#   1. H alone solves a fresh puzzle outside an attack: each press fills one more slot, the tenth
#      the last, and Enter then checks it: "1問正解", a new puzzle.
#   2. Moves by keys (a digit, a second digit that sends the first tile home, Delete, the hint),
#      then Ctrl+Z four times: the window is the same as before them, pixel for pixel, and every
#      slot reads empty again; Ctrl+Y and Ctrl+Shift+Z four times in turn: the window as after
#      them; one more Ctrl+Y changes nothing.
#   3. A drag of a tile into a slot: Ctrl+Z gives the window as before it, Ctrl+Y as after it.
#   4. A board solved by H before a time attack counts for nothing in its countdown: Enter there
#      leaves the score at "0/3問正解" and the board as it stood, until the clock's start deals a
#      new puzzle; during the attack H fills no slot.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=a11y_session.bash
source "$here/a11y_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil" "$@"
xs_require_tools
a11y_require_tools

make_temp_folder hint
stop_started() {
    a11y_stop
    xs_stop
}
copy_game "$1"
printf '[Data]\nXPOS=1950\nYPOS=2250\n' >"$game_dir/corvil.ini"
events=$XS_TMP/events
tree=$XS_TMP/tree

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ ! -s "$events" ] || { echo "--- the events seen:" >&2; cat "$events" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

# ---- The accessible tree. Its columns: path role name description states text value extents.
read_tree() { a11y_read tree >"$tree" || die "the accessible tree could not be read"; }
count_names() { awk -F'\t' -v re="$1" '$3 ~ re { n++ } END { print n + 0 }' "$tree"; }
# Screen point "x y" in the middle of the one object of the last tree read with this exact name.
centre_of() {
    local x y w h
    IFS=, read -r x y w h <<<"$(awk -F'\t' -v name="$1" '$3 == name { print $8 }' "$tree")"
    [ -n "$h" ] || die "no object named '$1' in the tree"
    echo "$((x + w / 2)) $((y + h / 2))"
}
filled=0
_slots_filled() { # count
    read_tree
    filled=$(count_names '^式[1-5]の(左|右): 数字 [0-9]$')
    [ "$filled" -eq "$1" ]
}
expect_filled() { # what, count
    if xs_poll _slots_filled "$2"; then pass "$1: $2 slots filled"; else fail "$1: $filled slots filled, expected $2"; fi
}
# The slots and tiles as the tree names them, one a line, sorted: the board read back.
board_names() { awk -F'\t' '$3 ~ /^(式[1-5]の(左|右)|数字 [0-9]): / { print $3 }' "$tree" | sort; }

# ---- The window's picture.
window_shot() { # file
    local x y w h
    read -r x y w h < <(xs_geometry "$game_window")
    xs_screenshot "$XS_TMP/screen.png"
    convert "$XS_TMP/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
# A picture of the window once two in a row agree: a repaint after the last event has landed.
_settled() { # file
    window_shot "$XS_TMP/next.png"
    local same=1
    if compare -metric AE "$1" "$XS_TMP/next.png" null: 2>/dev/null; then same=0; fi
    mv "$XS_TMP/next.png" "$1"
    [ "$same" -eq 0 ]
}
settled_shot() { # file
    window_shot "$1"
    xs_poll _settled "$1" || die "the window kept changing"
}
# The two pictures differ: a comparison of them could fail.
expect_different() { # what, file, file
    local pixels
    pixels=$(compare -metric AE "$2" "$3" null: 2>&1) || true
    if [ "$pixels" != 0 ]; then pass "$1 ($pixels pixels)"; else fail "$1: the pictures are the same"; fi
}
differing=
_same_picture() { # file
    window_shot "$XS_TMP/now.png"
    differing=$(compare -metric AE "$1" "$XS_TMP/now.png" null: 2>&1) || true
    [ "$differing" = 0 ]
}
# Takes pictures until the window shows exactly what the file shows (a repaint takes a moment).
expect_picture() { # what, file
    if xs_poll _same_picture "$2"; then
        pass "$1: the window is the same, pixel for pixel"
    else
        cp "$XS_TMP/now.png" "$XS_TMP/differing.png"
        fail "$1: $differing pixels differ"
    fi
}

xs_start
a11y_start
a11y_watch_start "$events" focus: object:property-change:accessible-name
xs_start_game "$game_dir"
game_window=$(xs_wait_game_window "$XS_GAME_PID") ||
    die "no window of corvil mapped within ${XS_TIMEOUT}s"
xs_poll _event_since_mark "$(focus_on "push button" "チェック")" ||
    die "the game's window did not take the keyboard"
expect_filled "a fresh puzzle" 0

# ---- 1. H alone solves the puzzle.
for press in {1..10}; do
    xdotool key h
    expect_filled "H pressed $press times" "$press"
done
expect_event "Enter checks the board that H filled" "$(renamed_to label "1問正解")" xdotool key Return
expect_filled "the next puzzle" 0

# ---- 2. Moves by keys, undone and redone.
expect_event "the first arrow key shows the cursor on the top-left slot" \
    $'^focus:\t.*\tfiller\t式1の左: 空き$' xdotool key Right
read_tree
empty_board=$(board_names)
settled_shot "$XS_TMP/before.png"
expect_event "1 puts tile 1 there" "$(renamed_to filler "式1の左: 数字 1")" xdotool key 1
expect_event "2 puts tile 2 there and sends 1 home" "$(renamed_to filler "式1の左: 数字 2")" xdotool key 2
expect_event "Delete sends the cursor's tile home" "$(renamed_to filler "式1の左: 空き")" xdotool key Delete
expect_event "H puts a tile into a slot" \
    $'^object:property-change:accessible-name\t.*\tfiller\t式[1-5]の(左|右): 数字 [0-9]$' xdotool key h
read_tree
moved_board=$(board_names)
settled_shot "$XS_TMP/after.png"
expect_different "the moves changed the window" "$XS_TMP/before.png" "$XS_TMP/after.png"
xdotool key ctrl+z ctrl+z ctrl+z ctrl+z
expect_picture "four moves undone" "$XS_TMP/before.png"
read_tree
expect_eq "four moves undone: every slot empty, every tile home" "$empty_board" "$(board_names)"
for redo in ctrl+y ctrl+shift+z ctrl+y ctrl+shift+z; do xdotool key "$redo"; done
expect_picture "four moves redone by Ctrl+Y and Ctrl+Shift+Z" "$XS_TMP/after.png"
read_tree
expect_eq "four moves redone: the board read back as it stood" "$moved_board" "$(board_names)"
mark_events
xdotool key ctrl+y
_renamed() { _event_since_mark $'^object:property-change:accessible-name\t.*\tfiller\t'; }
if xs_never _renamed; then pass "Ctrl+Y with nothing to redo changes nothing"; else fail "Ctrl+Y with nothing to redo moved a tile"; fi

# ---- 3. A drag, undone and redone.
# A click on the instruction line hides the cursor, so that only the drag changes the picture:
# the 2-pixel band around the slot's 17 x 17 frame loses its black.
read_tree
IFS=, read -r cx cy _ _ <<<"$(awk -F'\t' '$3 ~ /^式1の左: / { print $8 }' "$tree")"
black=
_cursor_hidden() {
    xs_screenshot "$XS_TMP/screen.png"
    black=$(convert "$XS_TMP/screen.png" -crop "21x21+$((cx - 2))+$((cy - 2))" +repage txt:- |
        awk -F'[,: ]+' 'NR > 1 && !($1 >= 2 && $1 <= 18 && $2 >= 2 && $2 <= 18) && /#000000/ { n++ }
            END { print n + 0 }')
    [ "$black" -eq 0 ]
}
read -r ox oy _ _ < <(xs_geometry "$game_window")
xdotool mousemove $((ox + 150)) $((oy + 8)) click 1
xs_poll _cursor_hidden || fail "the click left the cursor shown: $black black pixels around it"
tile=$(awk -F'\t' '$3 ~ /^数字 [0-9]: 元の位置$/ { print substr($3, length("数字 ") + 1, 1); exit }' "$tree")
[ -n "$tile" ] || die "no tile at home to drag"
read -r tx ty <<<"$(centre_of "数字 $tile: 元の位置")"
target=$(awk -F'\t' '$3 ~ /^式[1-5]の(左|右): 空き$/ { sub(/: .*/, "", $3); print $3; exit }' "$tree")
[ -n "$target" ] || die "no empty slot to drag into"
read -r sx sy <<<"$(centre_of "$target: 空き")"
settled_shot "$XS_TMP/drag-before.png"
drag() {
    xdotool mousemove "$tx" "$ty" mousedown 1
    xdotool mousemove $((tx + 5)) $((ty + 5))
    xdotool mousemove "$sx" "$sy"
    xdotool mouseup 1
}
expect_event "tile $tile dragged into $target" "$(renamed_to filler "$target: 数字 $tile")" drag
settled_shot "$XS_TMP/drag-after.png"
expect_different "the drag changed the window" "$XS_TMP/drag-before.png" "$XS_TMP/drag-after.png"
xdotool key ctrl+z
expect_picture "the drag undone" "$XS_TMP/drag-before.png"
xdotool key ctrl+y
expect_picture "the drag redone" "$XS_TMP/drag-after.png"

# ---- 4. A board solved before the start counts for nothing; no hint during a time attack.
# Each hint fills a slot or sends a wrong tile home; a full board after a hint is solved.
for press in {1..30}; do
    read_tree
    [ "$(count_names '^式[1-5]の(左|右): 数字 [0-9]$')" -lt 10 ] || break
    expect_event "H pressed before the attack ($press)" $'^object:property-change:accessible-name\t.*\tfiller\t' \
        xdotool key h
done
expect_filled "the board H solved before the attack" 10
expect_event "the Menu key opens the popup on ﾀｲﾑｱﾀｯｸ開始" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" \
    xdotool key Menu
expect_event "Enter starts a time attack" "$(renamed_to label "0/3問正解")" xdotool key Return
attack_start=$event_mark
mark_events
xdotool key Return
_counted() { _event_since_mark "$(renamed_to label "1/3問正解")"; }
if xs_never _counted; then pass "Enter in the countdown counts nothing"; else fail "Enter in the countdown counted the board H solved"; fi
mark_events
xdotool key h
if xs_never _renamed; then pass "H during the attack fills no slot"; else fail "H during the attack moved a tile"; fi
event_mark=$attack_start
xs_poll _event_since_mark $'^object:property-change:accessible-name\t.*\tlabel\t0\.[0-9]$' ||
    die "the attack's clock did not start"
expect_filled "the clock's start deals a new puzzle" 0
# The solved board stood through the countdown: no slot of it was emptied before its last
# second, "1", showed (the new puzzle's slots come with the clock's start, a second later).
emptied_in_countdown=$(tail -n "+$((attack_start + 1))" "$events" |
    awk -F'\t' '$1 ~ /accessible-name/ && $6 == "label" && $NF == "1" { exit }
        $1 ~ /accessible-name/ && $NF ~ /^式[1-5]の(左|右): 空き$/ { n++ } END { print n + 0 }')
expect_eq "slots emptied in the countdown" 0 "$emptied_in_countdown"
read_tree
expect_eq "the score once the clock runs" 1 "$(count_names '^0/3問正解$')"

finish_checks
