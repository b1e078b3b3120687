#!/usr/bin/env bash
# Debugger test: the README's recipe, gdb in batch mode on the real game with a breakpoint on
# corvil::NewQuestion, stops in core/board.cpp's NewQuestion with its arguments shown, and no
# frame of the game's own code shows an optimised-out value; as the debug build gives them.
#
# Usage: breakpoint_test.sh <source dir> <corvil>
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$2" ] || [ ! -f "$1/core/board.cpp" ]; then
    echo "usage: $0 <source dir> <corvil>" >&2
    exit 2
fi
source_dir=$(realpath "$1")
corvil=$(realpath "$2")
command -v gdb >/dev/null || { echo "FAIL: gdb is missing (scripts/install-deps test installs it)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvil-debugger.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The game from a copy, with a home of its own: whatever it writes stays in the test's folder.
cp "$corvil" "$work/corvil"
mkdir -m 700 "$work/home" "$work/runtime"
status=0
(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_RUNTIME_DIR="$work/runtime" ${FONTCONFIG_FILE:+FONTCONFIG_FILE="$FONTCONFIG_FILE"} \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    QT_QPA_PLATFORM=offscreen DEBUGINFOD_URLS= \
    timeout 120 gdb -batch -nx -ex 'break corvil::NewQuestion' -ex run -ex bt -ex 'info args' \
    -ex kill --args ./corvil) >"$work/gdb.log" 2>&1 || status=$?
if grep -qE 'ptrace: Operation not permitted|Could not trace the inferior process' "$work/gdb.log"; then
    echo "skipped: gdb may not trace a process here: $(grep -m 1 -E 'ptrace|trace the inferior' "$work/gdb.log")"
    exit 77
fi

failures=0
check() { # what, expected (an extended regular expression), seen
    if grep -qE -- "$2" <<<"$3"; then
        echo "ok: $1"
    else
        echo "FAIL: $1: expected /$2/, saw: $3" >&2
        failures=$((failures + 1))
    fi
}
board_cpp=$source_dir/core/board.cpp
# NewQuestion's body: from its first line to the first closing brace at the start of a line.
first_line=$(grep -n '^void NewQuestion(' "$board_cpp" | cut -d: -f1)
[ -n "$first_line" ] || { echo "FAIL: no NewQuestion in $board_cpp" >&2; exit 1; }
last_line=$(awk -v from="$first_line" 'NR > from && /^}/ { print NR; exit }' "$board_cpp")
stop=$(grep -m 1 '^Breakpoint 1, ' "$work/gdb.log" || echo "no stop at breakpoint 1")
check "where the breakpoint stops" \
    "^Breakpoint 1, corvil::NewQuestion \(board=[^,]+, random=[^)]+\) at ${board_cpp//./[.]}:[0-9]+$" "$stop"
line=${stop##*:}
if [[ $stop == *" at $board_cpp:"* ]] && [ "$line" -gt "$first_line" ] && [ "$line" -lt "$last_line" ]; then
    echo "ok: it stops on line $line of core/board.cpp, in NewQuestion's body (lines $first_line to $last_line)"
else
    echo "FAIL: the stop is not in NewQuestion's body, lines $first_line to $last_line of $board_cpp: $stop" >&2
    failures=$((failures + 1))
fi
check "the first frame of the backtrace" "^#0 +corvil::NewQuestion \(board=" "$(grep -m 1 '^#0 ' "$work/gdb.log" || true)"
check "NewQuestion's arguments, with their values" "^board = @0x[0-9a-f]+: \{tileLeft = " \
    "$(grep -m 1 '^board = ' "$work/gdb.log" || true)"
check "NewQuestion's random source" "^random = @0x[0-9a-f]+: " "$(grep -m 1 '^random = ' "$work/gdb.log" || true)"
# Frames of the game's own sources, which show every value in a build without optimisation.
own_frames=$(grep -E "^#[0-9]+ .* at ${source_dir//./[.]}/" "$work/gdb.log" || true)
check "frames of the game's own code in the backtrace" "core/game_session[.]cpp" "$own_frames"
optimised=$(grep -E '<optimized out>|@entry=' <<<"$own_frames" || true)
if [ -z "$optimised" ]; then
    echo "ok: no frame of the game's own code shows an optimised-out value"
else
    echo "FAIL: frames of the game's own code with optimised-out values: $optimised" >&2
    failures=$((failures + 1))
fi
if [ "$failures" -gt 0 ]; then
    echo "--- gdb's output (status $status):" >&2
    cat "$work/gdb.log" >&2
    exit 1
fi
echo "all checks passed"
