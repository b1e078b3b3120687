#!/usr/bin/env bash
# The real corvil under a real X session manager, on a private Xvfb display.
#
# Usage: corvil_session.sh PATH/TO/corvil_session_manager_test PATH/TO/corvil
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil_session_manager_test PATH/TO/corvil" "$@"
session_test=$(realpath "$1")
xs_require_tools

make_temp_folder session
stop_started() { xs_stop; }
# The settings file lies beside the executable: the game runs from a copy of its own.
copy_game "$2"
xs_start
# The sanitizers' settings of a sanitized build reach the test and the game.
env -i "${XS_ENV[@]}" ${ASAN_OPTIONS:+"ASAN_OPTIONS=$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} "${XS_GAME_LOCALE[@]}" "$session_test" \
    "$game_dir/corvil"
