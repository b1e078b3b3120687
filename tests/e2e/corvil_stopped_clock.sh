#!/usr/bin/env bash
# End-to-end test of the attack's clock on the real corvil, read through the accessibility bus: a
# game stopped (SIGSTOP, as Ctrl+Z stops it) while its clock runs and continued three seconds
# later shows those three seconds at its first tick, so that no stop buys time to think.
#
# Usage: corvil_stopped_clock.sh PATH/TO/corvil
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

make_temp_folder stopped-clock
stop_started() {
    [ -z "${XS_GAME_PID:-}" ] || kill -CONT "$XS_GAME_PID" 2>/dev/null || true
    a11y_stop
    xs_stop
}
copy_game "$1"
printf '[Data]\nXPOS=1950\nYPOS=2250\n' >"$game_dir/corvil.ini"
events=$XS_TMP/events

show_logs() {
    [ ! -s "$events" ] || { echo "--- the events seen:" >&2; cat "$events" >&2; }
    [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- corvil's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }
}

xs_start
a11y_start
a11y_watch_start "$events" focus: object:property-change:accessible-name
xs_start_game "$game_dir"
xs_wait_game_window "$XS_GAME_PID" >/dev/null || die "no window of corvil mapped within ${XS_TIMEOUT}s"
xs_poll _event_since_mark "$(focus_on "push button" "チェック")" ||
    die "the game's window did not take the keyboard"

expect_event "Shift+F10 opens the popup on ﾀｲﾑｱﾀｯｸ開始" "$(focus_on "menu item" "ﾀｲﾑｱﾀｯｸ開始")" \
    xdotool key shift+F10
expect_event "Enter starts the attack" "$(renamed_to label "0/3問正解")" xdotool key Return

# The clock's readings, in seconds, as the label is renamed at each tick: all of them, or those
# after the mark.
clock_event=$'^object:property-change:accessible-name\t.*\tlabel\t[0-9]+\\.[0-9]$'
clock_readings() { grep -E "$clock_event" "$A11Y_WATCH_FILE" | awk -F'\t' '{ print $NF }'; }
clock_readings_since_mark() {
    tail -n "+$((event_mark + 1))" "$A11Y_WATCH_FILE" | grep -E "$clock_event" |
        awk -F'\t' '{ print $NF }'
}
_clock_running() { clock_readings | awk '$1 >= 0.5 { found = 1 } END { exit !found }'; }
xs_poll _clock_running || die "the attack's clock did not run"
pass "the clock runs"

# Stopped for three seconds by the machine's own uptime clock, which a stop does not halt.
kill -STOP "$XS_GAME_PID"
stopped_at=$(cut -d' ' -f1 /proc/uptime)
_three_seconds_stopped() { awk -v from="$stopped_at" '{ exit !($1 - from >= 3.0) }' /proc/uptime; }
xs_poll _three_seconds_stopped || die "three seconds did not pass"
# Every reading the game sent before it stopped has reached the watcher by now.
before=$(clock_readings | tail -n 1)
mark_events
kill -CONT "$XS_GAME_PID"
_ticked_again() { [ -n "$(clock_readings_since_mark)" ]; }
xs_poll _ticked_again || die "the clock did not tick after the game went on"
after=$(clock_readings_since_mark | head -n 1)
if awk -v a="$after" -v b="$before" 'BEGIN { exit !(a - b >= 3.0 - 1e-9) }'; then
    pass "the first tick after a stop of 3 s moves the clock from $before to $after"
else
    fail "the first tick after a stop of 3 s moves the clock from $before to $after only"
fi
finish_checks
