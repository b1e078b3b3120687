#!/usr/bin/env bash
# Accessibility test: the real corvil on a private Xvfb display, read through the AT-SPI bus.
#
# Usage: corvil_a11y.sh PATH/TO/corvil PATH/TO/corvil_layout_table
#
# What a screen reader learns: the instruction line's text; each tile's name with where it rests,
# and each slot frame's with its equation, its side and what stands in it, where that control
# stands on the screen; each equation read whole; the keyboard focus on "チェック". Then, after
# an arrow key and a digit, the slot cursor's focus and the new names of the slot, the tile and
# the equation; a click's choice of a tile and Escape letting it go; and, once a time attack has
# been started from the popup, the score's and the clock's changes as events; last, the window
# "操作方法" that F1 and Ctrl+? open, as a table of the keys, which Escape closes.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=a11y_session.bash
source "$here/a11y_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil PATH/TO/corvil_layout_table" "$@"
xs_require_tools
a11y_require_tools
read_layout "$2"

make_temp_folder a11y
stop_started() {
    a11y_stop
    xs_stop
}
copy_game "$1"
events=$XS_TMP/events
tree=$XS_TMP/tree

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ ! -s "$events" ] || { echo "--- the events seen:" >&2; cat "$events" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

# The reader's columns (read_accessible.py): path role name description states text value extents.
# Prints "role|states|extents" of each object of the last tree read with the exact name given.
read_named() {
    awk -F'\t' -v name="$1" '$3 == name { print $2 "|" $5 "|" $8 }' "$tree"
}
has_state() { [[ ",$1," == *",$2,"* ]]; }

# Tile d's corner at home, from the layout table.
tile_corner() { echo "${tile_corners[$1]}"; }
# Equations are counted as they are read on the screen: equation i (slots i and i + 5) is the
# equation_numbers[i]-th, and its slots are its left and right operands.
equation_numbers=(1 2 4 3 5)
slot_place() { # "式1の左"
    local s=$1
    if [ "$s" -lt 5 ]; then echo "式${equation_numbers[$s]}の左"; else echo "式${equation_numbers[$((s - 5))]}の右"; fi
}
tile_size=17
instruction="0～9の全ての数字を使って計算を成立させてください"
background_point="150 40" # between the tile row and the first equation row: no control there

# Checks that one object has the name, the role, the screen place and is showing.
expect_control() { # name, role, "client-x client-y"
    local found role states extents x y
    read -r x y <<<"$3"
    found=$(read_named "$1")
    if [ -z "$found" ] || [ "$(wc -l <<<"$found")" -ne 1 ]; then
        fail "'$1': expected one object of that name, found ${found:-none}"
        return
    fi
    IFS='|' read -r role states extents <<<"$found"
    expect_eq "'$1' is a $2" "$2" "$role"
    has_state "$states" showing || fail "'$1' is not showing: $states"
    expect_eq "'$1' stands at client $x, $y" \
        "$((ox + x)),$((oy + y)),$tile_size,$tile_size" "$extents"
}

xs_start
a11y_start
# Registered before the game starts, so the game sends these from its first window on.
a11y_watch_start "$events" focus: object:state-changed:focused object:state-changed:showing \
    object:property-change:accessible-name
xs_start_game "$game_dir"
game_window=$(xs_wait_game_window "$XS_GAME_PID") ||
    die "no window of corvil mapped within ${XS_TIMEOUT}s"
read -r ox oy _ _ < <(xs_geometry "$game_window")

# ---- The board as a screen reader reads it.
# The last control that start-up makes is "次>": once it is on the bus, the window is complete.
a11y_read find --role "push button" --name "次>" >/dev/null ||
    die "the game's controls did not come onto the accessibility bus"
a11y_read tree >"$tree" || die "the accessible tree could not be read"
pass "corvil is on the accessibility bus with $(wc -l <"$tree") objects"

expect_eq "the window's name" "Corvil" "$(awk -F'\t' '$1 == "0" { print $3 }' "$tree")"
found=$(read_named "$instruction")
expect_eq "the instruction line is a label with its text as its name" "label" "${found%%|*}"
for d in {0..9}; do
    expect_control "数字 $d: 元の位置" filler "$(tile_corner "$d")"
done
for s in {0..9}; do
    expect_control "$(slot_place "$s"): 空き" filler "${slot_corners[$s]}"
done
# Each equation's result label reads the whole equation, and stands right of its operands.
for i in {0..4}; do
    n=${equation_numbers[$i]}
    found=$(awk -F'\t' -v n="$n" '$2 == "label" && index($3, "式" n ": ") == 1 { print $3 "|" $8 }' "$tree")
    if [ "$(wc -l <<<"$found")" -ne 1 ] || ! [[ ${found%|*} =~ ^式$n:\ 空き\ (＋|－)\ 空き\ ＝\ -?[0-9]+$ ]]; then
        fail "equation $n: expected one label named '式$n: 空き ＋ 空き ＝ result', found '${found:-none}'"
        continue
    fi
    IFS=, read -r x y _ _ <<<"${found#*|}"
    read -r sx sy <<<"${slot_corners[$((i + 5))]}"
    if [ "$x" -gt $((ox + sx)) ] && [ "$y" -ge $((oy + sy)) ] && [ "$y" -lt $((oy + sy + tile_size)) ]; then
        pass "'${found%|*}' stands right of its operands"
    else
        fail "'${found%|*}' stands at $x, $y, not right of its right operand at client $sx, $sy"
    fi
done
found=$(read_named "0問正解")
expect_eq "the score is a label with its text as its name" "label" "${found%%|*}"
IFS='|' read -r role states _ <<<"$(read_named "チェック")"
expect_eq "チェック is a push button" "push button" "$role"
if has_state "$states" focused; then pass "チェック has the focus"; else fail "チェック has no focus: $states"; fi
if a11y_wait_event $'^object:state-changed:focused\t1\t.*\tpush button\tチェック$'; then
    pass "the focus on チェック was announced"
else
    fail "no focus event for チェック"
fi

# ---- A tile placed by the keyboard: the first arrow key puts the slot cursor on slot 0, the
# top-left slot, and gives it the focus; a digit puts that tile there.
slot0="$(slot_place 0)"
xdotool key Right
if a11y_wait_event $'^focus:\t.*\tfiller\t'"$slot0: 空き"'$'; then
    pass "the slot cursor's focus on $slot0 was announced"
else
    fail "no focus event for $slot0 after an arrow key"
fi
xdotool key 3
a11y_wait_event $'^object:property-change:accessible-name\t.*\tfiller\t'"数字 3: $slot0"'$' ||
    die "no name change of tile 3 after the key 3"
pass "the tile's new name is announced"
a11y_read tree >"$tree" || die "the accessible tree could not be read"
expect_control "$slot0: 数字 3" filler "${slot_corners[0]}"
IFS='|' read -r _ states _ <<<"$(read_named "$slot0: 数字 3")"
if has_state "$states" focused; then pass "$slot0 has the focus"; else fail "$slot0 has no focus: $states"; fi
expect_control "数字 3: $slot0" filler "${slot_corners[0]}"
expect_eq "tile 3 is no longer named at home" "" "$(read_named "数字 3: 元の位置")"
found=$(awk -F'\t' '$2 == "label" && index($3, "式1: ") == 1 { print $3 }' "$tree")
if [[ $found =~ ^式1:\ 数字\ 3\ (＋|－)\ 空き\ ＝\ -?[0-9]+$ ]]; then
    pass "the equation reads '$found'"
else
    fail "equation 1 should read '式1: 数字 3 ＋ 空き ＝ result', it reads '$found'"
fi

# ---- A tile chosen by a click is named so and has the focus; Escape lets it go.
read -r tx ty <<<"$(tile_corner 5)"
xdotool mousemove $((ox + tx + 8)) $((oy + ty + 8)) click 1
if a11y_read find --role filler --name "数字 5: 元の位置, 選択中" --state focused >/dev/null; then
    pass "a click on tile 5 names it chosen and gives it the focus"
else
    fail "tile 5 is not named chosen with the focus after a click"
fi
xdotool key Escape
if a11y_read find --role filler --name "数字 5: 元の位置" >/dev/null; then
    pass "Escape lets the chosen tile go"
else
    fail "tile 5 is still named chosen after Escape"
fi

# ---- A time attack: the score and the clock announce every change of their texts.
read -r bx by <<<"$background_point"
xdotool mousemove $((ox + bx)) $((oy + by)) click 3
# A popup is no child of the application on the bus: a screen reader learns of it by its events.
a11y_wait_event $'^object:state-changed:showing\t1\t.*\tpopup menu\t' ||
    die "no popup menu was announced after a right-click on the background"
pass "the popup announces that it shows"
# A popup takes every key of its program, whichever window the key was sent to; the first item
# is the one that Down makes current.
xdotool key Down
a11y_wait_event $'^focus:\t.*\tmenu item\tﾀｲﾑｱﾀｯｸ開始$' ||
    die "Down in the popup did not move the focus to ﾀｲﾑｱﾀｯｸ開始"
pass "the popup's current item is announced as the focus"
xdotool key Return
if a11y_wait_event $'^object:property-change:accessible-name\t.*\tlabel\t0/3問正解$'; then
    pass "the score's new text is announced"
else
    fail "no name change to 0/3問正解"
fi
# The countdown shows 3, 2, 1; then the clock counts tenths of a second.
if a11y_wait_event $'^object:property-change:accessible-name\t.*\tlabel\t2$'; then
    pass "the countdown's change is announced"
else
    fail "no name change to the countdown's 2"
fi
if a11y_wait_event $'^object:property-change:accessible-name\t.*\tlabel\t[0-9]+\\.[0-9]$'; then
    pass "the clock's change is announced"
else
    fail "no name change to a clock's reading"
fi

# ---- F1 opens the window "操作方法": to a screen reader a table of two columns, a key's names
# and what it does in each row. Escape closes it. Each key goes to the game once its window has
# the keyboard again.
_game_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$game_window" ]; }
xs_poll _game_active || die "the game's window did not take the keyboard back"
xdotool key F1
_help_read() {
    a11y_read tree >"$tree" || return 1
    awk -F'\t' '$2 == "dialog" && $3 == "操作方法" { d = 1 }
        $2 == "table" && $3 == "操作方法" { t = 1 } END { exit !(d && t) }' "$tree"
}
xs_poll _help_read || die "F1 opened no window 操作方法 with a table on the bus"
pass "F1 opens the window 操作方法, a table to a screen reader"
headers=$(awk -F'\t' '$2 == "table column header" { printf "%s|", $3 }' "$tree")
expect_eq "the table's headers" "キー・操作|すること|" "$headers"
expect_eq "the first row's cells" "←、→、↑、↓|カーソルを枠から枠へ動かす (最初の一押しはカーソルを出すだけ)|" \
    "$(awk -F'\t' '$2 == "table cell" { printf "%s|", $3; if (++n == 2) exit }' "$tree")"
if awk -F'\t' '$2 == "table cell" && $3 == "F1、Ctrl+?" { found = 1 } END { exit !found }' "$tree"; then
    pass "the table names F1 and Ctrl+? on a row of their own"
else
    fail "no cell names F1 and Ctrl+?"
fi
xdotool key Escape
_help_gone() {
    a11y_read tree >"$tree" || return 1
    ! awk -F'\t' '$2 == "dialog" && $3 == "操作方法" { found = 1 } END { exit !found }' "$tree"
}
xs_poll _help_gone || fail "Escape did not close the window 操作方法"
# Ctrl+? too, as xdotool types it: Ctrl, Shift and the key of "?".
xs_poll _game_active || die "the game's window did not take the keyboard back from 操作方法"
xdotool key ctrl+question
xs_poll _help_read || die "Ctrl+? opened no window 操作方法"
pass "Ctrl+? opens the window 操作方法"
xdotool key Escape
xs_poll _help_gone || fail "Escape did not close the window 操作方法 opened by Ctrl+?"

finish_checks
