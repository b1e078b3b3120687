#!/usr/bin/env bash
# The real corvil under a real X session manager, on a private Xvfb display.
#
# Usage: corvil_session.sh PATH/TO/corvil_session_manager_test PATH/TO/corvil
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 PATH/TO/corvil_session_manager_test PATH/TO/corvil" >&2
    exit 2
fi
session_test=$(realpath "$1")
corvil=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
xs_require_tools

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/corvil-session.XXXXXX")
cleanup() {
    xs_stop
    rm -rf "$XS_TMP"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The settings file lies beside the executable: the game runs from a copy of its own.
mkdir "$XS_TMP/game"
cp "$corvil" "$XS_TMP/game/corvil"
xs_start
# The sanitizers' settings of a sanitized build reach the test and the game.
env -i "${XS_ENV[@]}" ${ASAN_OPTIONS:+"ASAN_OPTIONS=$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} "$session_test" "$XS_TMP/game/corvil"
