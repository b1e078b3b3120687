#!/usr/bin/env bash
# End-to-end test of the records window: the real corvil on a private Xvfb display, with the
# accessibility bus, driven by the keyboard alone.
#
# Usage: corvil_records.sh PATH/TO/corvil
#
# A board is solved by hand before a time attack, and Enter in the attack's countdown counts
# nothing. The attack is played with the keyboard (each puzzle read from the equations' accessible
# names and solved by solve_board.py); the message at its end gives its time. Then "記録…" is opened
# from the best-time submenu by keyboard; the new attack's row is read through the bus (its date
# in local time, "クリア", the total of the message, three rising splits); "CSV に書き出す" saves
# through the file dialog, whose texts, the listed folder's kind and date among them, are in
# Japanese whatever the locale, and the file is compared byte for byte with what the row said. A
# second attack, played in the game while the records window stays open, takes the table's
# selection without taking the keyboard from the game.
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
expect_executables "PATH/TO/corvil" "$@"
xs_require_tools
a11y_require_tools

make_temp_folder records
stop_started() {
    a11y_stop
    xs_stop
}
copy_game "$1"
# A best time of 1.1 s, which no attack here beats, so that the end shows "今回の記録".
printf '[Data]\nXPOS=1950\nYPOS=2250\nMAX=11\n' >"$game_dir/corvil.ini"
events=$XS_TMP/events
tree=$XS_TMP/tree
plan=$XS_TMP/plan
csv=$XS_TMP/home/records.csv
# The table shows dates in local time: a zone nine hours from UTC shows that it converts.
zone=Asia/Tokyo

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ ! -s "$events" ] || { echo "--- the events seen:" >&2; cat "$events" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

xs_start
a11y_start
# A folder beside the file to come, so that the file dialog lists a folder's kind and date.
mkdir -p "$XS_TMP/home/書類"
XS_ENV+=(TZ="$zone")
a11y_watch_start "$events" focus: object:state-changed:showing object:property-change:accessible-name
xs_start_game "$game_dir"
xs_wait_game_window "$XS_GAME_PID" >/dev/null || die "no window of corvil mapped within ${XS_TIMEOUT}s"
xs_poll _event_since_mark "$(focus_on "push button" "チェック")" ||
    die "the game's window did not take the keyboard"
# The history waits for the first attack's end: the window shows without SQLite in the game.
records_file=$game_dir/corvil.records.sqlite
sqlite_loaded() { grep -q '/libsqlite3[.]' "/proc/$XS_GAME_PID/maps"; }
if sqlite_loaded || [ -e "$records_file" ]; then
    fail "SQLite was loaded or the records file made before any attack ended"
else
    pass "the window shows with neither SQLite loaded nor the records file made"
fi

# The board's notice of a lock: none before an attack.
read_tree
expect_eq "lock notices before an attack" 0 "$(count_names 'ロック中$')"

# ---- A board solved by hand before the attack, which its countdown does not count.
# The first arrow key shows the cursor on the top-left slot. After the last digit it stays on the
# bottom row's leftmost slot: up, and left until the row ends, for the next board.
solve_with_keys 0 Right

# ---- A time attack by the keyboard: Shift+F10 opens the popup on its first item, Enter starts it.
expect_event "Shift+F10 opens the popup on ﾀｲﾑｱﾀｯｸ開始" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" \
    xdotool key shift+F10
started=$(date +%s)
expect_event "Enter starts the attack" "$(renamed_to label "0/3問正解")" xdotool key Return
attack_start=$event_mark
mark_events
xdotool key Return
_counted() { _event_since_mark "$(renamed_to label "1/3問正解")"; }
if xs_never _counted; then
    pass "Enter in the countdown does not count the board solved before it"
else
    fail "Enter in the countdown counted the board solved before the attack"
fi
# The clock counts once the countdown is over; then the tiles take the keys.
event_mark=$attack_start
xs_poll _event_since_mark $'^object:property-change:accessible-name\t.*\tlabel\t[0-9]+\\.[0-9]$' ||
    die "the attack's clock did not start"
solve_with_keys 1 "Up Left Left Left Left Left"
expect_event "Enter checks puzzle 1" "$(renamed_to label "1/3問正解")" xdotool key Return
solve_with_keys 2 "Up Left Left Left Left Left"
expect_event "Enter checks puzzle 2" "$(renamed_to label "2/3問正解")" xdotool key Return
solve_with_keys 3 "Up Left Left Left Left Left"
mark_events
xdotool key Return
_message_shown() {
    read_tree
    grep -qE $'\t今回の記録：[0-9]+\\.[0-9]秒\t' "$tree"
}
xs_poll _message_shown || die "no message of the attack's time after the third puzzle"
total=$(grep -oE '今回の記録：[0-9]+\.[0-9]秒' "$tree" | head -n 1 | grep -oE '[0-9]+\.[0-9]')
pass "the attack is won in $total s"
if sqlite_loaded && [ -s "$records_file" ]; then
    pass "the attack's end loads SQLite and stores the attack"
else
    fail "the attack ended without SQLite loaded and the records file written"
fi
xdotool key Return
_message_gone() { ! _message_shown; }
xs_poll _message_gone || die "Enter did not close the message"
pass "Enter closes the message"

# ---- The locked board says so on itself: the notice's words, and dark red ink where it stands.
# A screen reader passes over it (not "showing"), as the tiles' names say it.
notice="ﾀｲﾑｱﾀｯｸ終了: 次のﾀｲﾑｱﾀｯｸ開始までロック中"
_notice_read() {
    read_tree
    awk -F'\t' -v n="$notice" '$3 == n && $5 !~ /showing/ { print $8; found = 1 } END { exit !found }' "$tree" \
        >"$XS_TMP/notice_extents"
}
xs_poll _notice_read || die "no lock notice on the board after the won attack"
IFS=, read -r nx ny nw nh <"$XS_TMP/notice_extents"
# Pixels of the notice's colour (192, 0, 0), and those near it where the text is smoothed.
_notice_inked() {
    xs_screenshot "$XS_TMP/locked.png"
    local red
    red=$(convert "$XS_TMP/locked.png" -crop "${nw}x${nh}+${nx}+${ny}" +repage -depth 8 txt:- |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk '$1 > 150 && $2 < 80 && $3 < 80 { n++ } END { print n + 0 }')
    [ "$red" -ge 20 ]
}
xs_poll _notice_inked || die "the lock notice shows no dark red text at ${nx},${ny} ${nw}x${nh}"
pass "the locked board shows \"$notice\" on itself"

# ---- "記録…" by the keyboard: the popup, the best-time submenu, its third line.
expect_event "Shift+F10 opens the popup on its first item" \
    "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" xdotool key shift+F10
expect_event "Down reaches 今日のﾀｲﾑｱﾀｯｸ" "$(focus_on "menu item" "今日のﾀｲﾑｱﾀｯｸ")" xdotool key Down
expect_event "Down reaches the best-time submenu" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ時の最速秒数")" \
    xdotool key Down
expect_event "Right opens it on the best time, read with its meaning" \
    "$(focus_on "menu item" "最速: 1.1秒")" xdotool key Right
expect_event "Down passes the separator to 記録…" "$(focus_on "menu item" "記録…")" xdotool key Down
xdotool key Return
_records_shown() {
    read_tree
    awk -F'\t' '$1 !~ /\./ && $3 == "記録" { found = 1 } END { exit !found }' "$tree"
}
xs_poll _records_shown || die "no window named 記録 on the bus after choosing 記録…"
pass "the records window is on the bus"

# ---- The new row, as a screen reader reads it: the table's cells after its headers.
_row_read() {
    read_tree
    mapfile -t row < <(awk -F'\t' '$2 == "table cell" { print $3 }' "$tree")
    [ "${#row[@]}" -eq 8 ]
}
row=()
xs_poll _row_read || die "the table does not read one row of eight cells: ${row[*]:-none}"
headers=$(awk -F'\t' '$2 == "table column header" { printf "%s|", $3 }' "$tree")
expect_eq "the table's column headers" "回|日時|結果|合計 (秒)|1問目 (秒)|2問目 (秒)|3問目 (秒)|種類|" "$headers"
pass "the row reads: ${row[*]}"
expect_eq "the attack's number" "1" "${row[0]}"
date_cell=${row[1]}
expect_eq "the outcome" "クリア" "${row[2]}"
expect_eq "the kind" "通常" "${row[7]}"
expect_eq "the total is the time the game said" "$total" "${row[3]}"
# Each puzzle's own time: none below zero once the clock runs, and together the total.
if awk -v a="${row[4]}" -v b="${row[5]}" -v c="${row[6]}" -v t="$total" \
    'BEGIN { d = a + b + c - t; exit !(b > 0 && c > 0 && d < 0.05 && d > -0.05) }'; then
    pass "the puzzles' times add up to the total"
else
    fail "the puzzles' times ${row[4]} ${row[5]} ${row[6]} do not add up to $total"
fi
[[ ${date_cell} =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] ||
    die "the date '${date_cell}' is not a local date and time"
utc=$(TZ=UTC date -d "TZ=\"$zone\" ${date_cell}" +%Y-%m-%dT%H:%M:%SZ)
at=$(date -d "$utc" +%s)
if [ "$at" -ge $((started - 2)) ] && [ "$at" -le "$(date +%s)" ]; then
    pass "the date is when the attack started, in $zone's time"
else
    fail "the date ${date_cell} ($utc) is not when the attack started ($(date -u -d "@$started" +%FT%TZ))"
fi
for name in 実行回数 クリア この記録の最速 ﾀｲﾑｱﾀｯｸ時の最速秒数; do
    grep -qE $'\t'"$name: " "$tree" || fail "the summary has no figure '$name'"
done
if grep -qE $'\t'"この記録の最速: $total 秒"$'\t' "$tree"; then
    pass "the summary's best is the attack's time"
else
    fail "the summary does not read 'この記録の最速: $total 秒'"
fi

# ---- The CSV file, through the file dialog.
# The window opened with the focus on the newest row's first cell, and said so.
if a11y_wait_event "$(focus_on "table cell" "${row[0]}")"; then
    pass "the focus on the new row was announced"
else
    fail "no focus event for the new row's first cell"
fi
expect_event "Tab reaches CSV に書き出す" "$(focus_on "push button" "CSV に書き出す")" xdotool key Tab
mark_events
xdotool key space
_dialog_shown() {
    read_tree
    awk -F'\t' '$2 == "dialog" && $3 == "CSV に書き出す" { found = 1 } END { exit !found }' "$tree"
}
xs_poll _dialog_shown || die "no file dialog named CSV に書き出す"
pass "the file dialog opens"
# Qt's own texts in the dialog, read after its name, in Japanese in any locale: the folder's kind
# and its date too, which Qt writes in the system's locale unless told.
_folder_listed() {
    read_tree
    dialog_texts=$(awk -F'\t' '$2 == "dialog" && $3 == "CSV に書き出す" { on = 1 } on { print $3 }' "$tree")
    grep -qx '書類' <<<"$dialog_texts"
}
xs_poll _folder_listed || die "the file dialog does not list the folder 書類"
if grep -qx 'フォルダ' <<<"$dialog_texts"; then
    pass "the file dialog lists the folder's kind in Japanese"
else
    fail "the file dialog lists no kind フォルダ: $(tr '\n' '|' <<<"$dialog_texts")"
fi
if grep -qE '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}$' <<<"$dialog_texts"; then
    pass "the file dialog lists the folder's date as a Japanese player writes it"
else
    fail "the file dialog lists no date in the form 2027/01/03 18:59: $(tr '\n' '|' <<<"$dialog_texts")"
fi
english=$(grep -xE 'Folder|File|Cancel|&?Save|Look in:|File &?name:|Files of type:|[0-9]+ bytes|.*(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4}.*' \
    <<<"$dialog_texts" || true)
expect_eq "no text of the file dialog in English" "" "$english"
xdotool key ctrl+a
xdotool type --delay 20 "$csv"
xdotool key Return
_csv_written() { [ -s "$csv" ]; }
xs_poll _csv_written || die "no CSV file at $csv"
expected=$XS_TMP/expected.csv
# A byte-order mark, each puzzle's time, then the clock at each answer.
second_clock=$(awk -v a="${row[4]}" -v b="${row[5]}" 'BEGIN { printf "%.1f", a + b }')
printf '\xEF\xBB\xBF開始日時 (UTC),結果,合計 (秒),1問目 (秒),2問目 (秒),3問目 (秒),%s\r\n%s\r\n' \
    "1問目正解時の経過 (秒),2問目正解時の経過 (秒),3問目正解時の経過 (秒),種類,日付 (現地),1問目コード,2問目コード,3問目コード" \
    "$utc,クリア,$total,${row[4]},${row[5]},${row[6]},${row[4]},$second_clock,$total,通常" >"$expected"
# The row's last four fields, the local date and the puzzles' codes, are the game's to fill;
# the rest is compared byte for byte, its line end included.
written=$XS_TMP/written.csv
awk 'BEGIN { FS = OFS = "," } NR == 1 { print; next } { sub(/\r$/, ""); NF = 10; print $0 "\r" }' \
    "$csv" >"$written"
if cmp -s "$expected" "$written"; then
    pass "the CSV file holds the row, byte for byte"
else
    fail "the CSV file differs: $(od -c "$csv" | head -n 20)"
fi
_status_read() {
    read_tree
    grep -qF $'\t'"CSV に書き出しました: $csv"$'\t' "$tree"
}
if xs_poll _status_read; then
    pass "the window says where it wrote the file"
else
    fail "the window does not say 'CSV に書き出しました: $csv'"
fi

# ---- A second attack with the records window open: its row takes the table's selection, and
# the keyboard stays in the game throughout.
game=$(xs_wait_game_window "$XS_GAME_PID") || die "the game's window is gone"
xdotool windowactivate --sync "$game"
expect_event "Shift+F10 in the game opens the popup on ﾀｲﾑｱﾀｯｸ開始" \
    "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" xdotool key shift+F10
second_start=$(wc -l <"$A11Y_WATCH_FILE")
expect_event "Enter starts the second attack" "$(renamed_to label "0/3問正解")" xdotool key Return
xs_poll _event_since_mark $'^object:property-change:accessible-name\t.*\tlabel\t[0-9]+\\.[0-9]$' ||
    die "the second attack's clock did not start"
# A cursor hidden since shows where it stands at the first Up, on the bottom row's left end.
solve_with_keys 1 "Up Up Left Left Left Left Left"
expect_event "Enter checks puzzle 1 of the second attack" "$(renamed_to label "1/3問正解")" \
    xdotool key Return
solve_with_keys 2 "Up Left Left Left Left Left"
expect_event "Enter checks puzzle 2 of the second attack" "$(renamed_to label "2/3問正解")" \
    xdotool key Return
solve_with_keys 3 "Up Left Left Left Left Left"
xdotool key Return
xs_poll _message_shown || die "no message of the second attack's time"
xdotool key Return
xs_poll _message_gone || die "Enter did not close the second attack's message"
_selected_row() {
    read_tree
    selected=$(awk -F'\t' '$2 == "table cell" && $5 ~ /(^|,)selected(,|$)/ { print $3; exit }' "$tree")
    [ "$selected" = 2 ]
}
selected=
if xs_poll _selected_row; then
    pass "the second attack's row takes the table's selection"
else
    fail "the table's selected row starts with '${selected:-nothing}', not the second attack's 2"
fi
expect_eq "the active window after the second attack" "$game" "$(xdotool getactivewindow)"
if tail -n "+$((second_start + 1))" "$A11Y_WATCH_FILE" | grep -qE $'^focus:\t.*\ttable cell\t'; then
    fail "a cell of the records table took the focus during the second attack:" \
        "$(tail -n "+$((second_start + 1))" "$A11Y_WATCH_FILE" | grep -E $'^focus:\t' | tr '\n\t' '| ')"
else
    pass "no cell of the records table took the focus during the second attack"
fi

finish_checks
