#!/usr/bin/env bash
# Screen reader test: the real corvil played by keyboard alone while Debian's Orca listens, on a
# private Xvfb display, D-Bus session and accessibility bus; every step is checked against what
# Orca says (its debug log's "SPEECH OUTPUT" lines).
#
# Usage: corvil_orca.sh PATH/TO/corvil
#
# Plays a whole board (the slot cursor's arrival reads the slot and its equation; each digit,
# Delete and displaced tile, the board's edge, E, A and T, a wrong and a right チェック), opens the
# menu by keyboard (the best time, the About box), then a whole time attack (the countdown, each
# answer with its time, the end and the locked tiles), a daily attack (its start with its date, its
# end with the streak, the copy of its result line), and ends the game from the menu. Without
# Orca and speech-dispatcher it is skipped, except in CI, where `scripts/install-deps test` has
# put them in place.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=a11y_session.bash
source "$here/a11y_session.bash"
# shellcheck source=orca_session.bash
source "$here/orca_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil" "$@"
skip_status=77
if ! absent=$({ xs_require_tools && a11y_require_tools && orca_require_tools; } 2>&1); then
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $absent" >&2
        exit 1
    fi
    echo "skipped: $absent"
    exit "$skip_status"
fi

make_temp_folder orca
stop_started() {
    orca_stop
    a11y_stop
    xs_stop
}
copy_game "$1"
# A best time of 41.2 s, which a quick attack beats.
printf '[Data]\nXPOS=1950\nYPOS=2250\nMAX=412\n' >"$game_dir/corvil.ini"
tree=$XS_TMP/tree
plan=$XS_TMP/plan

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ -z "${ORCA_DEBUG_FILE:-}" ] || [ ! -s "$ORCA_DEBUG_FILE" ] ||
        { echo "--- what Orca said:" >&2; _orca_utterances >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

# What the game announces, as Orca speaks it.
notice() { echo "notification $1"; }
locked_until_next="タイルはロックされています。メニューから次のタイムアタックを始めると解除されます"

read_tree() { a11y_read tree >"$tree" || die "the accessible tree could not be read"; }
# The board solved from its names, as solve_board.py gives it: places[i], digits[i] in screen
# order, the six slots of the top row first; equations[n] the n-th equation's name.
read_puzzle() {
    read_tree
    "$A11Y_PYTHON" "$here/solve_board.py" <"$tree" >"$plan" || die "the board's names cannot be solved"
    places=() digits=()
    local place digit
    while IFS=$'\t' read -r place digit _; do
        places+=("$place") digits+=("$digit")
    done <"$plan"
    equations=()
    local n
    for n in 1 2 3 4 5; do
        equations[n]=$(awk -F'\t' -v n="$n" '$2 == "label" && index($3, "式" n ": ") == 1 { print $3 }' "$tree")
    done
}
# The new puzzle in brief, as the game announces it: "式1 足して 11、式2 引いて -3、…".
brief_puzzle() {
    local n brief='' op result
    for n in 1 2 3 4 5; do
        [[ ${equations[n]} =~ ^式$n:\ 空き\ (＋|－)\ 空き\ ＝\ (-?[0-9]+)$ ]] ||
            die "equation $n reads '${equations[n]}', not as a new puzzle"
        op=足して
        [ "${BASH_REMATCH[1]}" = "＋" ] || op=引いて
        result=${BASH_REMATCH[2]}
        brief+="${brief:+、}式$n $op $result"
    done
    echo "$brief"
}
# Equation n with the given operands: "式1: 数字 3 ＋ 空き ＝ 7".
equation_with() { # n, left, right
    local name=${equations[$1]}
    name=${name/空き/$2}
    echo "${name/ 空き / $3 }"
}
# The equation's number in a place's name ("式1の左"), found as the one ASCII digit in it: an
# offset into the name would count bytes in the POSIX locale and characters in others.
place_number() { [[ ${places[$1]} =~ [0-9] ]] && echo "${BASH_REMATCH[0]}"; }

# Fills the board by keyboard in screen order: the top row left to right, Down to the bottom
# row's rightmost slot, back along it. Each arrival reads the slot and its equation, each digit
# the tile it put in. The walk starts where the cursor stands, or with the key given: Up brings
# it back from the bottom row's first slot, where the last walk ended. It stops before step
# `stop`.
walk=(0 1 2 3 4 5 9 8 7 6)
moves=(Right Right Right Right Right Down Left Left Left)
fill_board() { # first key or "", first step, stop
    local step i key
    for ((step = $2; step < $3; step++)); do
        i=${walk[$step]}
        key=$1
        [ "$step" -eq "$2" ] || key=${moves[$((step - 1))]}
        if [ -n "$key" ]; then
            orca_expect "$key reaches ${places[$i]}" "${places[$i]}: 空き" xdotool key "$key"
        fi
        orca_expect "${digits[$i]} into ${places[$i]}" "$(notice "${places[$i]}に ${digits[$i]}")" \
            xdotool key "${digits[$i]}"
    done
}

xs_start
a11y_start
orca_start
xs_start_game "$game_dir"
xs_wait_game_window "$XS_GAME_PID" >/dev/null || die "no window of corvil mapped within ${XS_TIMEOUT}s"
if xs_poll _orca_said_line "Corvil frame" && xs_poll _orca_said_line "チェック push button"; then
    pass "Orca reads the window as a frame with its title, then the focused チェック"
else
    fail "Orca did not read 'Corvil frame' and 'チェック push button'; it said: $(orca_said | paste -sd '|')"
fi

# ---- 1. A whole board.
read_puzzle
first=$(place_number 0)
orca_expect "the first arrow's slot reads its equation too" "${equations[$first]}" xdotool key Right
orca_expect "an arrow at the board's edge" "$(notice "端です")" xdotool key Left
other=${digits[1]}
orca_expect "a digit into an empty slot" "$(notice "${places[0]}に $other")" xdotool key "$other"
orca_expect "a digit displacing a tile" \
    "$(notice "${digits[0]} を${places[0]}へ、$other を元の位置へ")" xdotool key "${digits[0]}"
orca_expect "E reads the cursor's equation" \
    "$(notice "$(equation_with "$first" "数字 ${digits[0]}" 空き)")" xdotool key e
orca_expect "Delete sends the tile home" "$(notice "${digits[0]} を元の位置へ")" xdotool key Delete
# H puts one tile into its slot, said as what changed; Ctrl+Z takes it back, said the same way.
orca_expect_match "H gives a hint" "$(notice "ヒント: 式[1-5]の[左右]に [0-9]")" xdotool key h
hint_tile=$(orca_said | grep -xE "$(notice "ヒント: .*")" | head -n 1 | sed 's/.* //')
orca_expect "Ctrl+Z takes the hint back" "$(notice "元に戻す: $hint_tile を元の位置へ")" \
    xdotool key ctrl+z
orca_expect "A reads the five equations" \
    "$(notice "${equations[1]}、${equations[2]}、${equations[3]}、${equations[4]}、${equations[5]}")" \
    xdotool key a
# The cursor stands on the first slot. Half the board filled cannot hold, even with 0 left out.
fill_board "" 0 5
orca_expect "チェック on an incomplete board" "$(notice "まだ成立していません")" xdotool key Return
orca_expect "T reads the score" "$(notice "0問正解")" xdotool key t
fill_board Right 5 10
orca_mark
xdotool key Return
xs_poll _orca_said_match "$(notice "正解！ 1問正解、次の問題: .*")" ||
    die "no announcement of the correct board; Orca said: $(orca_said | paste -sd '|')"
read_puzzle
expect_eq "チェック on the solved board: the score and the new puzzle" \
    "$(notice "正解！ 1問正解、次の問題: $(brief_puzzle)")" \
    "$(orca_said | grep -xE "$(notice "正解！ .*")" | head -n 1)"

# ---- 2. The menu by keyboard.
menu_opened_at=$(_orca_utterances | wc -l)
orca_expect "Shift+F10 opens the menu on its first item" "ﾀｲﾑｱﾀｯｸ開始" xdotool key shift+F10
orca_expect_match "Down reaches the daily attack" "今日のﾀｲﾑｱﾀｯｸ.*" xdotool key Down
orca_expect_joined "Down reaches the best-time submenu, with its cue" \
    "ﾀｲﾑｱﾀｯｸ時の最速秒数 サブメニュー、右矢印で開きます" xdotool key Down
orca_expect_match "Right opens it on the best time with its meaning" "最速: 41\.2秒.*" xdotool key Right
xdotool key Escape
orca_expect_match "Down reaches the About item" "バージョン情報.*" xdotool key Down
# The window beneath the open menu is not announced again: the menu's own words only.
_frame_said_in_menu() { _orca_utterances | tail -n "+$((menu_opened_at + 1))" | grep -qx "Corvil frame"; }
if xs_never _frame_said_in_menu; then
    pass "the open menu says only its own words"
else
    fail "Orca announced the window again in the open menu: $(_orca_utterances |
        tail -n "+$((menu_opened_at + 1))" | paste -sd '|')"
fi
orca_expect_joined "Enter opens the About box, read whole" \
    "バージョン情報 dialog © 2026 Corvil developers Corvil Version 1\.0\.0 OK push button" xdotool key Return
orca_expect_match "Enter closes it, and the focus is back on the cursor's slot" "式[1-5]の[左右]: 空き" \
    xdotool key Return

# ---- 3. A whole time attack.
orca_expect "the Menu key opens the menu on its first item" "ﾀｲﾑｱﾀｯｸ開始" xdotool key Menu
orca_mark
xdotool key Return
for count in 3 2 1; do
    if xs_poll _orca_said_line "$(notice "$count")"; then pass "the countdown's $count"; else fail "no countdown $count; Orca said: $(orca_said | paste -sd '|')"; fi
done
_xs_poll_for $((XS_TIMEOUT + 5)) _orca_said_match "$(notice "開始、問題: .*")" ||
    die "no start of the attack; Orca said: $(orca_said | paste -sd '|')"
read_puzzle
expect_eq "the start reads the attack's first puzzle" "$(notice "開始、問題: $(brief_puzzle)")" \
    "$(orca_said | grep -xE "$(notice "開始、.*")" | head -n 1)"
for answer in 1 2 3; do
    fill_board Up 0 10
    orca_expect_match "T reads the clock and the score" "$(notice "[0-9]+\.[0-9]秒、$((answer - 1))/3問正解")" \
        xdotool key t
    orca_mark
    xdotool key Return
    if [ "$answer" -lt 3 ]; then
        xs_poll _orca_said_match "$(notice "正解！ $answer/3問正解、[0-9]+\.[0-9]秒、次の問題: .*")" ||
            die "no announcement of answer $answer; Orca said: $(orca_said | paste -sd '|')"
        said=$(orca_said | grep -xE "$(notice "正解！ .*")" | head -n 1)
        read_puzzle
        if [[ $said == *"次の問題: $(brief_puzzle)" ]]; then
            pass "answer $answer: Orca says '$said'"
        else
            fail "answer $answer: '$said' does not end with the new puzzle '$(brief_puzzle)'"
        fi
    fi
done
# The third answer ends the attack: the record's message box, then, once it is closed, the end.
xs_poll _orca_said_match "新記録！：[0-9]+\.[0-9]秒.*" ||
    die "the new record's message was not read; Orca said: $(orca_said | paste -sd '|')"
pass "the new record's message is read: $(orca_said | grep -E '新記録' | head -n 1)"
orca_expect_match "closing it tells the end of the attack and how the tiles unlock" \
    "$(notice "正解！ [0-9]+\.[0-9]秒、タイムアタック終了、$locked_until_next")" xdotool key Return
# Said after the window's own return, which would otherwise cut the words short.
frame_at=$(orca_said | grep -nx "Corvil frame" | head -n 1 | cut -d: -f1)
end_at=$(orca_said | grep -nE "^$(notice "正解！")" | head -n 1 | cut -d: -f1)
if [ -z "$frame_at" ] || [ "$frame_at" -lt "${end_at:-0}" ]; then
    pass "the end is said once the window is back"
else
    fail "the end was said before the window's return: $(orca_said | paste -sd '|')"
fi
orca_expect "a digit on the locked board says why nothing moved" "$(notice "$locked_until_next")" \
    xdotool key 5
read_tree
locked_tiles=$(awk -F'\t' '$2 == "filler" && $3 ~ /^数字 [0-9]: .*、ロック中$/ { n++ } END { print n + 0 }' "$tree")
expect_eq "every tile's name says it is locked" 10 "$locked_tiles"

# ---- 4. A daily attack: its start with its date, its end with the streak, and the copy.
orca_expect "the Menu key opens the menu on its first item" "ﾀｲﾑｱﾀｯｸ開始" xdotool key Menu
orca_expect_match "Down reaches the daily attack" "今日のﾀｲﾑｱﾀｯｸ.*" xdotool key Down
day_before=$(date +%F)
orca_mark
xdotool key Return
xs_poll _orca_said_match "$(notice "今日のタイムアタック [0-9]{4}-[0-9]{2}-[0-9]{2}、3")" ||
    die "the daily attack's start was not said with its date; Orca said: $(orca_said | paste -sd '|')"
daily_date=$(orca_said | grep -oE "今日のタイムアタック [0-9]{4}-[0-9]{2}-[0-9]{2}" | head -n 1)
daily_date=${daily_date##* }
if [ "$daily_date" = "$day_before" ] || [ "$daily_date" = "$(date +%F)" ]; then
    pass "the daily attack's start is said with today's date, $daily_date"
else
    fail "the daily attack's start says $daily_date, not today's date $day_before"
fi
_xs_poll_for $((XS_TIMEOUT + 5)) _orca_said_match "$(notice "開始、問題: .*")" ||
    die "no start of the daily attack; Orca said: $(orca_said | paste -sd '|')"
read_puzzle
for answer in 1 2 3; do
    fill_board Up 0 10
    orca_mark
    if [ "$answer" -lt 3 ]; then
        xdotool key Return
        xs_poll _orca_said_match "$(notice "正解！ $answer/3問正解、[0-9]+\.[0-9]秒、次の問題: .*")" ||
            die "no announcement of daily answer $answer; Orca said: $(orca_said | paste -sd '|')"
        read_puzzle
    fi
done
# The end's message box, read whole: the date, the time and the day's streak.
orca_expect_joined "the daily attack's end is read with its date, time and streak" \
    "今日のﾀｲﾑｱﾀｯｸ $daily_date.*今回の記録：[0-9]+\.[0-9]秒.*1日連続" xdotool key Return
orca_expect_match "Tab reaches the copy button" "結果をコピー.*" xdotool key Tab
orca_expect "Space copies the result line, and says so" \
    "$(notice "結果をクリップボードにコピーしました")" xdotool key space
orca_expect_match "Escape closes the box; the end of the attack follows" \
    "$(notice "正解！ [0-9]+\.[0-9]秒、タイムアタック終了、$locked_until_next")" xdotool key Escape

orca_expect "the Menu key opens the menu" "ﾀｲﾑｱﾀｯｸ開始" xdotool key Menu
orca_expect_match "Up reaches 終了" "終了.*" xdotool key Up
xdotool key Return
if xs_poll xs_ended "$XS_GAME_PID"; then pass "Enter on 終了 ends the game"; else fail "corvil still runs after 終了"; fi

finish_checks
