# The checks of the end-to-end scripts; sourced, not run.
#
# A failed check is counted and the script goes on; `die` ends it at once, for a failure that
# leaves nothing sensible to test afterwards. Both show what `show_logs` shows: the game's output,
# unless the script defines `show_logs` anew after sourcing this file.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pass() { echo "ok: $*"; }

expect_eq() { # what, expected, seen
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected '$2', saw '$3'"; fi
}

show_logs() {
    local log=${XS_TMP:-}/corvil.log
    [ -z "${XS_TMP:-}" ] || [ ! -s "$log" ] || { echo "--- corvil's output:" >&2; cat "$log" >&2; }
}

die() {
    echo "FAIL: $*" >&2
    show_logs
    exit 1
}

# Ends the script: with status 0 when every check passed.
finish_checks() {
    if [ "$failures" -gt 0 ]; then
        show_logs
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
