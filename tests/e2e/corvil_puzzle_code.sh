#!/usr/bin/env bash
# End-to-end test of `corvil --puzzle CODE` on the real program: a bad or missing code is one line
# on standard error and exit status 2, before any display is needed, and --help describes the
# option; a good code starts the game on the board it names, read through the accessibility bus
# as a screen reader reads it.
#
# Usage: corvil_puzzle_code.sh PATH/TO/corvil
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

make_temp_folder puzzle-code
stop_started() {
    a11y_stop
    xs_stop
}
copy_game "$1"
tree=$XS_TMP/tree

show_logs() {
    [ ! -s "$tree" ] || { echo "--- the last tree read:" >&2; cat "$tree" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

# ---- Without a display: what the command line refuses, and the usage.
# Runs the copy with no display and a home of its own; prints "status<TAB>stderr's lines".
run_without_display() {
    local status=0
    (cd "$game_dir" && env -i HOME="$XS_TMP" "${XS_GAME_LOCALE[@]}" ./corvil "$@") \
        >"$XS_TMP/out" 2>"$XS_TMP/err" || status=$?
    printf '%s\t%s\n' "$status" "$(wc -l <"$XS_TMP/err")"
}
while IFS='|' read -r what code first_line; do
    expect_eq "$what: status 2 and two lines on stderr" "$(printf '2\t2')" \
        "$(run_without_display --puzzle "$code")"
    expect_eq "$what: says why" "$first_line" "$(head -n 1 "$XS_TMP/err")"
    expect_eq "$what: nothing on stdout" "" "$(cat "$XS_TMP/out")"
done <<'EOF_CODES'
a changed character|5F7T-6CBP|corvil: --puzzle: the code is mistyped: a character is wrong or two are swapped
two neighbours swapped|5F7T-6CNB|corvil: --puzzle: the code is mistyped: a character is wrong or two are swapped
a look-alike character|5F7T-6C8O|corvil: --puzzle: a code holds only 2 to 9 and the letters A to Y but I, L, O and U
too short|5F7T-6CB|corvil: --puzzle: a code has eight characters, such as 5F7T-6CBN
EOF_CODES
expect_eq "--puzzle without a code: status 2" "$(printf '2\t2')" "$(run_without_display --puzzle)"
expect_eq "--help: status 0, nothing on stderr" "$(printf '0\t0')" "$(run_without_display --help)"
if grep -q '^  --puzzle CODE  start with the puzzle that CODE names' "$XS_TMP/out"; then
    pass "--help describes --puzzle"
else
    fail "--help does not describe --puzzle: $(cat "$XS_TMP/out")"
fi
expect_eq "a refused start writes no settings file" "" "$(ls "$game_dir" | grep -v '^corvil$' || true)"

# ---- The board a good code names: 6 － 7 ＝ -1, 0 － 1 ＝ -1, 9 ＋ 4 ＝ 13, 3 ＋ 2 ＝ 5,
# 8 － 5 ＝ 3, read in screen order (equations 0, 1 and 3 in the first row, 2 and 4 below).
expected_equations='式1: 空き － 空き ＝ -1
式2: 空き － 空き ＝ -1
式3: 空き ＋ 空き ＝ 5
式4: 空き ＋ 空き ＝ 13
式5: 空き － 空き ＝ 3'
equations_read() {
    awk -F'\t' '$3 ~ /^式[1-5]: / { print $3 }' "$tree" | sort -u
}
_board_named() {
    a11y_read tree >"$tree" || return 1
    [ "$(equations_read)" = "$expected_equations" ]
}
xs_start
a11y_start
# Lower case and a space, as a player may type it.
xs_start_game "$game_dir" --puzzle '5f7t 6cbn'
xs_wait_game_window "$XS_GAME_PID" >/dev/null || die "no window of corvil mapped within ${XS_TIMEOUT}s"
if xs_poll _board_named; then
    pass "--puzzle 5f7t 6cbn starts on the board it names"
else
    fail "--puzzle 5f7t 6cbn: the equations read were: $(equations_read | tr '\n' ';')"
fi
finish_checks
