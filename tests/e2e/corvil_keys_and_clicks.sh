#!/usr/bin/env bash
# End-to-end test of play without a drag: the real corvil on a private Xvfb display, with the
# accessibility bus, played with the keyboard alone and then with single clicks alone.
#
# Usage: corvil_keys_and_clicks.sh PATH/TO/corvil
#
# The game deals its puzzles at random: the test reads each one as a screen reader does, from the
# equations' accessible names, and solves it (solve_board.py). Then:
#   1. the keyboard: the first arrow key shows the slot cursor on the top-left slot (a solid black
#      frame in a screenshot) and gives it the focus; digits fill the cursor's slot, Delete and
#      BackSpace empty it, the arrows walk the two rows; a mouse press hides the cursor and the
#      next arrow key shows it where it stood; Enter while tile 0 is held in a real pointer drag
#      checks nothing, and the tile dropped back is in its slot; Enter checks: "1問正解", every
#      tile home.
#   2. single clicks: a click on a tile chooses it (a dashed frame) and hides the cursor; a second
#      click lets it go; a click on a slot, or on a tile standing in one, puts the chosen tile
#      there; "チェック" clicked: "2問正解", every tile home.
#   3. the popup by keyboard alone: Shift+F10 opens it at the focused control, on its first
#      item; the best-time
#      submenu shows the stored time; the About box opens and Enter closes it; Escape closes the
#      popup; the Menu key starts a time attack and, with Up and Enter, "終了" ends the game.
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

make_temp_folder keys
stop_started() {
    a11y_stop
    xs_stop
}
copy_game "$1"
# The window's frame at 130, 150 px, which leaves room for the popup and its submenu, and a best
# time of 41.2 s for the submenu to show.
printf '[Data]\nXPOS=1950\nYPOS=2250\nMAX=412\n' >"$game_dir/corvil.ini"
best_time=41.2
events=$XS_TMP/events
tree=$XS_TMP/tree
plan=$XS_TMP/plan
shot=$XS_TMP/screen.png

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ ! -s "$events" ] || { echo "--- the events seen:" >&2; cat "$events" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

# ---- The accessible tree. Its columns: path role name description states text value extents.
read_tree() { a11y_read tree >"$tree" || die "the accessible tree could not be read"; }
# The extents "x,y,width,height" of the one object of the last tree read with this exact name.
extents_of() { awk -F'\t' -v name="$1" '$3 == name { print $8 }' "$tree"; }
# Screen point "x y" in the middle of an object of the last tree read.
centre_of() {
    local x y w h
    IFS=, read -r x y w h <<<"$(extents_of "$1")"
    [ -n "$h" ] || die "no object named '$1' in the tree"
    echo "$((x + w / 2)) $((y + h / 2))"
}
count_names() { awk -F'\t' -v re="$1" '$3 ~ re { n++ } END { print n + 0 }' "$tree"; }
_board_dealt() {
    read_tree
    [ "$(count_names '^数字 [0-9]: 元の位置$')" -eq 10 ] &&
        [ "$(count_names '^式[1-5]の(左|右): 空き$')" -eq 10 ] &&
        [ "$(count_names '^式[1-5]: 空き (＋|－) 空き ＝ -?[0-9]+$')" -eq 5 ]
}
# Waits for a fresh board: every tile at home, every slot empty, five equations to solve.
expect_new_board() {
    if xs_poll _board_dealt; then pass "$1: every tile is home, a new puzzle stands"; else fail "$1: no fresh board"; fi
}

# The board solved from its names: places[i], digits[i] and the slot frames' corners slot_x[i],
# slot_y[i] in screen order, the six slots of the top row first, left to right.
read_puzzle() {
    read_tree
    "$A11Y_PYTHON" "$here/solve_board.py" <"$tree" >"$plan" || die "the board's names cannot be solved"
    places=() digits=() slot_x=() slot_y=()
    local place digit x y
    while IFS=$'\t' read -r place digit x y _ _; do
        places+=("$place") digits+=("$digit") slot_x+=("$x") slot_y+=("$y")
    done <"$plan"
    pass "$1: the puzzle read from the equations' names is solved:$(awk -F'\t' '{ printf " %s=%s", $1, $2 }' "$plan")"
}

# ---- Pictures. The marks are 2 px of black just outside a 17 x 17 px control, on a white rim.
mark_band=152 # pixels in that band: 21 x 21 less the 17 x 17 inside
# The black pixels of the band around the control whose screen corner is (x, y).
black_in_band() { # file, x, y
    convert "$1" -crop "21x21+$(($2 - 2))+$(($3 - 2))" +repage txt:- | awk -F'[,: ]+' '
        NR > 1 && !($1 >= 2 && $1 <= 18 && $2 >= 2 && $2 <= 18) && /#000000/ { n++ }
        END { print n + 0 }'
}
band_black=
_band_within() { # x, y, least, most
    xs_screenshot "$shot"
    band_black=$(black_in_band "$shot" "$1" "$2")
    [ "$band_black" -ge "$3" ] && [ "$band_black" -le "$4" ]
}
# Takes screenshots until the band holds between least and most black pixels (a repaint takes a
# moment).
expect_band() { # what, x, y, least, most
    if xs_poll _band_within "$2" "$3" "$4" "$5"; then
        pass "$1 ($band_black of $mark_band pixels black)"
    else
        fail "$1: $band_black of $mark_band pixels around $2, $3 are black, expected $4 to $5"
    fi
}
expect_no_mark() { expect_band "$1: no mark" "$2" "$3" 0 0; }
expect_solid_mark() { expect_band "$1: a solid black frame" "$2" "$3" "$mark_band" "$mark_band"; }
# Dashes: more than half of the band, never all of it.
expect_dashed_mark() { expect_band "$1: a dashed frame" "$2" "$3" $((mark_band / 2 + 1)) $((mark_band - 1)); }

click_at() { # "x y" on the screen, as one word or two
    local x y
    read -r x y <<<"$*"
    xdotool mousemove "$x" "$y" click 1
}

xs_start
a11y_start
# Registered before the game starts, so the game sends these from its first window on.
a11y_watch_start "$events" focus: object:state-changed:showing object:property-change:accessible-name
xs_start_game "$game_dir"
game_window=$(xs_wait_game_window "$XS_GAME_PID") ||
    die "no window of corvil mapped within ${XS_TIMEOUT}s"
# The window takes the keyboard once it is active: then チェック has the focus.
xs_poll _event_since_mark "$(focus_on "push button" "チェック")" ||
    die "the game's window did not take the keyboard"
a11y_read find --role "push button" --name "次>" >/dev/null ||
    die "the game's controls did not come onto the accessibility bus"

# ---- 1. The keyboard alone.
read_puzzle "keyboard"
if [ "${slot_y[5]}" != "${slot_y[0]}" ] || [ "${slot_y[6]}" = "${slot_y[0]}" ]; then
    die "the slots do not stand in a row of six above a row of four: $(cat "$plan")"
fi
expect_no_mark "before any key, the top-left slot" "${slot_x[0]}" "${slot_y[0]}"
expect_event "the first arrow key gives the top-left slot the focus" \
    "$(focus_on filler "${places[0]}: 空き")" xdotool key Right
expect_solid_mark "the cursor on the top-left slot" "${slot_x[0]}" "${slot_y[0]}"
for key in Delete BackSpace; do
    expect_event "0 puts tile 0 into the cursor's slot" \
        "$(renamed_to filler "${places[0]}: 数字 0")" xdotool key 0
    expect_event "$key sends it home" "$(renamed_to filler "数字 0: 元の位置")" xdotool key "$key"
    xs_poll _event_since_mark "$(renamed_to filler "${places[0]}: 空き")" || fail "$key left ${places[0]} filled"
done
# Along the top row, down to the nearest slot of the bottom row (its rightmost), back along it.
walk=(0 1 2 3 4 5 9 8 7 6)
moves=(Right Right Right Right Right Down Left Left Left)
for step in "${!walk[@]}"; do
    i=${walk[$step]}
    if [ "$step" -gt 0 ]; then
        expect_event "${moves[$((step - 1))]} moves the cursor to ${places[$i]}" \
            "$(focus_on filler "${places[$i]}: 空き")" xdotool key "${moves[$((step - 1))]}"
    fi
    expect_event "${digits[$i]} puts tile ${digits[$i]} into ${places[$i]}" \
        "$(renamed_to filler "${places[$i]}: 数字 ${digits[$i]}")" xdotool key "${digits[$i]}"
done
expect_solid_mark "the cursor on the last slot filled" "${slot_x[6]}" "${slot_y[6]}"
read_tree
for i in "${!places[@]}"; do
    expect_eq "the tile in ${places[$i]} names its slot" "${slot_x[$i]},${slot_y[$i]},17,17" \
        "$(extents_of "数字 ${digits[$i]}: ${places[$i]}")"
done
# Any mouse press hides the cursor, a right one on the instruction line too (which opens nothing);
# the next arrow key only shows it again where it stood.
read -r ox oy _ _ < <(xs_geometry "$game_window")
xdotool mousemove $((ox + 150)) $((oy + 8)) click 3
expect_no_mark "a right press on the instruction line hid the cursor" "${slot_x[6]}" "${slot_y[6]}"
xdotool key Right
expect_solid_mark "the next arrow key shows the cursor where it stood" "${slot_x[6]}" "${slot_y[6]}"
# Enter while a tile is held in a drag checks nothing: with tile 0 lifted out of the solved board
# its empty slot would read as 0 and pass. The tile dropped where it was picked up is back.
for i in "${!digits[@]}"; do [ "${digits[$i]}" != 0 ] || zero=$i; done
xdotool mousemove $((slot_x[zero] + 8)) $((slot_y[zero] + 8)) mousedown 1
xdotool mousemove $((slot_x[zero] + 40)) $((slot_y[zero] + 30))
mark_events
xdotool key Return
_checked() { _event_since_mark "$(renamed_to label "1問正解")"; }
if xs_never _checked; then pass "Enter during a drag checks nothing"; else fail "Enter during a drag checked the board"; fi
expect_event "the held tile dropped where it was picked up is back in ${places[$zero]}" \
    "$(renamed_to filler "${places[$zero]}: 数字 0")" \
    xdotool mousemove $((slot_x[zero] + 8)) $((slot_y[zero] + 8)) mouseup 1
expect_event "Enter checks the board" "$(renamed_to label "1問正解")" xdotool key Return
expect_new_board "keyboard"

# ---- 2. Single clicks alone.
read_puzzle "clicks"
last_cursor_x=${slot_x[6]} last_cursor_y=${slot_y[6]}
# Tile d stands at home until it is placed: its place is read from the first tree.
declare -A tile_home
for d in {0..9}; do tile_home[$d]=$(centre_of "数字 $d: 元の位置"); done
tile_corner() { # the screen corner "x y" of tile d's home
    local x y
    read -r x y <<<"${tile_home[$1]}"
    echo "$((x - 8)) $((y - 8))"
}
first=${digits[0]}
read -r x y <<<"$(tile_corner "$first")"
expect_no_mark "tile $first before any click" "$x" "$y"
expect_event "a click on tile $first chooses it" "$(renamed_to filler "数字 $first: 元の位置, 選択中")" \
    click_at "${tile_home[$first]}"
if xs_poll _event_since_mark $'^focus:\t.*\tfiller\t'"数字 $first: 元の位置(, 選択中)?\$"; then
    pass "the chosen tile has the focus"
else
    fail "no focus event for the chosen tile $first"
fi
expect_dashed_mark "the chosen tile $first" "$x" "$y"
expect_no_mark "the mouse press hid the cursor" "$last_cursor_x" "$last_cursor_y"
expect_event "a second click on tile $first lets it go" "$(renamed_to filler "数字 $first: 元の位置")" \
    click_at "${tile_home[$first]}"
expect_no_mark "tile $first let go" "$x" "$y"

# A tile put into a slot by a click, then a second one put there by a click on the first: the
# first goes home.
other=${digits[9]}
read -r sx sy <<<"$((slot_x[0] + 8)) $((slot_y[0] + 8))"
expect_event "a click chooses tile $other" "$(renamed_to filler "数字 $other: 元の位置, 選択中")" \
    click_at "${tile_home[$other]}"
expect_event "a click on ${places[0]} puts tile $other there" \
    "$(renamed_to filler "${places[0]}: 数字 $other")" click_at "$sx" "$sy"
expect_event "a click chooses tile $first" "$(renamed_to filler "数字 $first: 元の位置, 選択中")" \
    click_at "${tile_home[$first]}"
expect_event "a click on tile $other in ${places[0]} puts tile $first there" \
    "$(renamed_to filler "${places[0]}: 数字 $first")" click_at "$sx" "$sy"
if xs_poll _event_since_mark "$(renamed_to filler "数字 $other: 元の位置")"; then
    pass "tile $other went home"
else
    fail "tile $other did not go home when tile $first took its slot"
fi
for i in "${!places[@]}"; do
    [ "$i" -gt 0 ] || continue # tile $first stands there already
    d=${digits[$i]}
    expect_event "a click chooses tile $d" "$(renamed_to filler "数字 $d: 元の位置, 選択中")" \
        click_at "${tile_home[$d]}"
    expect_event "a click on ${places[$i]} puts tile $d there" \
        "$(renamed_to filler "${places[$i]}: 数字 $d")" click_at $((slot_x[i] + 8)) $((slot_y[i] + 8))
done
expect_event "a click on チェック checks the board" "$(renamed_to label "2問正解")" \
    click_at "$(centre_of "チェック")"
expect_new_board "clicks"

# ---- 3. The popup by keyboard alone.
popups=()
_popups_open() { # count
    mapfile -t popups < <(xs_popups)
    [ "${#popups[@]}" -eq "$1" ]
}
IFS=, read -r bx by bw bh <<<"$(extents_of "チェック")"
# Qt's middle of a rectangle rounds down from its last pixel.
anchor="$((bx + (bw - 1) / 2)) $((by + (bh - 1) / 2))"
expect_event "Shift+F10 opens the popup" $'^object:state-changed:showing\t1\t.*\tpopup menu\t' \
    xdotool key shift+F10
xs_poll _popups_open 1 || die "no popup window after Shift+F10: ${popups[*]}"
read -r _ px py _ _ <<<"${popups[0]}"
expect_eq "the popup opens at the focused チェック" "$anchor" "$px $py"
# Opened by a key, the popup opens on its first item.
if xs_poll _event_since_mark "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")"; then
    pass "the popup opens on ﾀｲﾑｱﾀｯｸ開始"
else
    fail "the popup opened by Shift+F10 gave no item the focus"
fi
expect_event "Down reaches 今日のﾀｲﾑｱﾀｯｸ" "$(focus_on "menu item" "今日のﾀｲﾑｱﾀｯｸ")" xdotool key Down
expect_event "Down reaches ﾀｲﾑｱﾀｯｸ時の最速秒数" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ時の最速秒数")" \
    xdotool key Down
expect_event "Right opens the submenu on the best time, read with its meaning" \
    "$(focus_on "menu item" "最速: ${best_time}秒")" \
    xdotool key Right
xs_poll _popups_open 2 || fail "the submenu is not open beside the popup: ${popups[*]}"
xdotool key Escape
if xs_poll _popups_open 1; then pass "Escape closes the submenu only"; else fail "Escape left ${#popups[@]} popups open"; fi
expect_event "Down reaches バージョン情報" "$(focus_on "menu item" "バージョン情報")" xdotool key Down
expect_event "Enter opens the About box with the focus on its button" \
    "$(focus_on "push button" "OK")" xdotool key Return
_other_windows() {
    xdotool search --all --onlyvisible --pid "$XS_GAME_PID" 2>/dev/null | grep -v -x "$game_window"
}
_about_gone() { ! _other_windows >/dev/null; }
expect_event "Enter closes the About box and gives the keyboard back to チェック" \
    "$(focus_on "push button" "チェック")" xdotool key Return
xs_poll _about_gone || fail "the About box is still open: $(_other_windows)"

expect_event "the Menu key opens the popup" $'^object:state-changed:showing\t1\t.*\tpopup menu\t' \
    xdotool key Menu
xs_poll _popups_open 1 || die "no popup window after the Menu key"
xdotool key Escape
if xs_poll _popups_open 0; then pass "Escape closes the popup"; else fail "the popup is still open after Escape"; fi
xs_running "$XS_GAME_PID" || die "corvil ended when its popup closed"

expect_event "the Menu key opens the popup again, on ﾀｲﾑｱﾀｯｸ開始" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" \
    xdotool key Menu
expect_event "Enter starts a time attack" "$(renamed_to label "0/3問正解")" xdotool key Return
expect_event "the Menu key opens the popup during the attack" \
    $'^object:state-changed:showing\t1\t.*\tpopup menu\t' xdotool key Menu
expect_event "Up reaches 終了, the last item" "$(focus_on "menu item" "終了")" xdotool key Up
xdotool key Return
if xs_poll xs_ended "$XS_GAME_PID"; then pass "Enter on 終了 ends the game"; else fail "corvil still runs after 終了"; fi

finish_checks
