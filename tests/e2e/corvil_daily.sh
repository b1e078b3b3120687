#!/usr/bin/env bash
# End-to-end test of the daily attack: the real corvil on a private Xvfb display, with the
# accessibility bus, driven by the keyboard alone, its wall clock fixed by Debian's faketime.
#
# Usage: corvil_daily.sh PATH/TO/corvil PATH/TO/daily_puzzles_2027.txt
#
# "今日のﾀｲﾑｱﾀｯｸ" is started on 2027-01-03 and the date passes midnight in its countdown: each of
# its three puzzles, read through the bus, is the one the table gives 2027-01-03. Its end's
# message says the day's result with its streak; the copy button puts the result line on the
# clipboard (read back with xclip), whose times add up and which names no puzzle; "MAX" stays as
# it was. A second daily attack then deals 2027-01-04's first puzzle. Without libfaketime it is
# skipped, except in CI.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=a11y_session.bash
source "$here/a11y_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
# shellcheck source=keyboard_play.bash
source "$here/keyboard_play.bash"
[ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: $0 PATH/TO/corvil PATH/TO/daily_puzzles_2027.txt" >&2; exit 2; }
table=$2
expect_executables "PATH/TO/corvil" "$1"
xs_require_tools
a11y_require_tools
faketime_library=$(find /usr/lib -name libfaketime.so.1 -path '*faketime*' 2>/dev/null | head -n 1)
if [ -z "$faketime_library" ] || ! command -v xclip >/dev/null; then
    if [ "${CI:-}" = true ]; then
        echo "FAIL: libfaketime.so.1 (faketime) or xclip is not installed" >&2
        exit 1
    fi
    echo "skipped: needs libfaketime.so.1 (Debian's faketime) and xclip"
    exit 77
fi

make_temp_folder daily
stop_started() {
    a11y_stop
    xs_stop
}
copy_game "$1"
printf '[Data]\nXPOS=1950\nYPOS=2250\nMAX=412\n' >"$game_dir/corvil.ini"
events=$XS_TMP/events
tree=$XS_TMP/tree
plan=$XS_TMP/plan
clock=$XS_TMP/faketime

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ ! -s "$events" ] || { echo "--- the events seen:" >&2; cat "$events" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

# The wall clock the game reads, re-read at every reading; its monotonic clock, which the attack's
# clock follows, runs as ever.
set_clock() { echo "$1" >"$clock"; }
set_clock "2027-01-03 12:00:00"
# A sanitized game takes libfaketime before its AddressSanitizer runtime, which must be let be.
XS_GAME_ENV+=(LD_PRELOAD="$faketime_library" FAKETIME_TIMESTAMP_FILE="$clock" FAKETIME_NO_CACHE=1
    FAKETIME_DONT_FAKE_MONOTONIC=1 TZ=UTC
    ASAN_OPTIONS=verify_asan_link_order=0)

# The equations a puzzle of the table shows, as "＋ 5" or "－ -3", one a line, sorted.
table_equations() { # date, the puzzle's number from 1
    local puzzle
    puzzle=$(awk -v date="$1" -v k="$2" '$1 == date { print $(4 + k) }' "$table")
    [ -n "$puzzle" ] || die "no puzzle $2 of $1 in $table"
    awk -v puzzle="$puzzle" 'BEGIN {
        split(puzzle, parts, ":")
        for (i = 0; i < 5; i++) {
            left = substr(parts[1], i + 1, 1); right = substr(parts[1], i + 6, 1)
            if (substr(parts[2], i + 1, 1) == "+") print "＋ " left + right
            else print "－ " left - right
        } }' | sort
}
# The equations of the board on screen, in the same form.
board_equations() {
    awk -F'\t' '$3 ~ /^式[1-5]: 空き (＋|－) 空き ＝ -?[0-9]+$/ {
        n = split($3, words, " "); print words[3] " " words[n] }' "$tree" | sort
}
expect_puzzle() { # what, date, the puzzle's number from 1
    xs_poll _board_dealt || die "$1: no fresh board"
    expect_eq "$1 is puzzle $3 of $2" "$(table_equations "$2" "$3")" "$(board_equations)"
}
start_daily() { # what
    expect_event "$1: Shift+F10 opens the popup on ﾀｲﾑｱﾀｯｸ開始" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" \
        xdotool key shift+F10
    expect_event "$1: Down reaches 今日のﾀｲﾑｱﾀｯｸ" "$(focus_on "menu item" "今日のﾀｲﾑｱﾀｯｸ")" xdotool key Down
    expect_event "$1: Enter starts it" "$(renamed_to label "0/3問正解")" xdotool key Return
    attack_start=$event_mark
}
wait_for_clock() {
    event_mark=$attack_start
    xs_poll _event_since_mark $'^object:property-change:accessible-name\t.*\tlabel\t[0-9]+\\.[0-9]$' ||
        die "the attack's clock did not start"
}

xs_start
a11y_start
a11y_watch_start "$events" focus: object:property-change:accessible-name
xs_start_game "$game_dir"
xs_wait_game_window "$XS_GAME_PID" >/dev/null || die "no window of corvil mapped within ${XS_TIMEOUT}s"
xs_poll _event_since_mark "$(focus_on "push button" "チェック")" ||
    die "the game's window did not take the keyboard"

# ---- The day's attack, begun on 2027-01-03 and ended on the 4th.
start_daily "2027-01-03"
set_clock "2027-01-04 00:00:30"
wait_for_clock
expect_puzzle "the first puzzle" 2027-01-03 1
solve_with_keys 1 Right
expect_event "Enter checks puzzle 1" "$(renamed_to label "1/3問正解")" xdotool key Return
expect_puzzle "the second puzzle, after midnight" 2027-01-03 2
solve_with_keys 2 "Up Left Left Left Left Left"
expect_event "Enter checks puzzle 2" "$(renamed_to label "2/3問正解")" xdotool key Return
expect_puzzle "the third puzzle" 2027-01-03 3
solve_with_keys 3 "Up Left Left Left Left Left"
mark_events
xdotool key Return
message=
_message_shown() {
    read_tree
    message=$(awk -F'\t' '$3 ~ /^今日のﾀｲﾑｱﾀｯｸ / { print $3; exit }' "$tree")
    [ -n "$message" ]
}
xs_poll _message_shown || die "no message of the daily attack's end"
if [[ $message =~ ^今日のﾀｲﾑｱﾀｯｸ\ 2027-01-03、今回の記録：([0-9]+\.[0-9])秒、1日連続$ ]]; then
    total=${BASH_REMATCH[1]}
    pass "the end's message: $message"
else
    fail "the end's message reads '$message', not the day's result of 2027-01-03 with its streak"
fi
expect_event "Tab reaches the copy button" "$(focus_on "push button" "結果をコピー")" xdotool key Tab
clipboard() { env -i "${XS_ENV[@]}" xclip -o -selection clipboard 2>/dev/null; }
copied=
_copied() {
    copied=$(clipboard) || return 1
    [[ $copied == Corvil* ]]
}
xdotool key space
xs_poll _copied || die "the copy button put nothing on the clipboard"
if [[ $copied =~ ^Corvil\ 今日のﾀｲﾑｱﾀｯｸ\ 2027-01-03\ ([0-9]+\.[0-9])秒\ \(([0-9]+\.[0-9])\ /\ ([0-9]+\.[0-9])\ /\ ([0-9]+\.[0-9])\)\ 1日連続$ ]]; then
    pass "the copied line: $copied"
    expect_eq "the line's time is the message's" "${total:-}" "${BASH_REMATCH[1]}"
    # The puzzles' own times add up to the total, within the rounding of each to a tenth.
    sum=$(awk -v a="${BASH_REMATCH[2]}" -v b="${BASH_REMATCH[3]}" -v c="${BASH_REMATCH[4]}" \
        'BEGIN { printf "%.1f", a + b + c }')
    expect_eq "the puzzles' times add up to the total" "${BASH_REMATCH[1]}" "$sum"
else
    fail "the copied line reads '$copied'"
fi
for code in $(awk '$1 == "2027-01-03" { print $2, $3, $4 }' "$table"); do
    if [[ $copied == *"$code"* ]]; then fail "the line gives away the puzzle $code"; fi
done
_message_gone() { ! _message_shown; }
xdotool key Escape
xs_poll _message_gone || die "Escape did not close the message"
pass "Escape closes the message"
expect_eq "MAX after the daily attack" "MAX=412" "$(grep '^MAX=' "$game_dir/corvil.ini")"

# ---- The next attack reads the date anew: 2027-01-04's puzzles.
start_daily "2027-01-04"
wait_for_clock
expect_puzzle "the next day's first puzzle" 2027-01-04 1

finish_checks
