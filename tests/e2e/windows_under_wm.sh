#!/usr/bin/env bash
# End-to-end test of what the zoom does to the records window, the popup menu and the dialogs,
# measured in the widgets themselves: window test functions run on the real X platform under
# openbox, on Xvfb screens of 1280 x 1024 and 1024 x 768, in the caller's locale.
#
# At every zoom step the screen holds: the chart's key whole (each entry's text as wide as it is
# written, inside the chart), the "記録を消す" question with no line broken, the popup's submenu
# arrow at the zoom, every menu and dialog inside the screen, and the file dialog's texts (its
# list's kinds and dates among them) in Japanese.
#
# Usage: windows_under_wm.sh PATH/TO/screen_fit_test
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/screen_fit_test" "$@"
test_program=$(realpath "$1")
xs_require_tools Xvfb openbox xprop

make_temp_folder windows-under-wm
stop_started() { xs_stop; }

functions=(theChartsKeyIsWholeAtEveryStep everyMenuAndDialogIsDrawnAtTheZoom
    qtsOwnTextsAreJapaneseAndTheGamesOwnStay)

for screen in 1280x1024 1024x768; do
    XS_SCREENS=$screen xs_start
    log=$XS_TMP/$screen.log
    # The window test in the game's environment and locale, at 96 dpi, with the sanitizers'
    # settings of a sanitized build; a modal loop that never ends fails it at the timeout rather
    # than stalling the run.
    if env -i "${XS_ENV[@]}" ${ASAN_OPTIONS:+"ASAN_OPTIONS=$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} "${XS_GAME_LOCALE[@]}" QT_FONT_DPI=96 \
        QT_SCALE_FACTOR=1 timeout 60 "$test_program" "${functions[@]}" >"$log" 2>&1; then
        pass "$screen: $(grep -E '^Totals:' "$log")"
    else
        grep -E '^(FAIL|   (Loc|Actual|Expected))' "$log" >&2 || tail -n 20 "$log" >&2
        fail "$screen: the window test failed under openbox"
    fi
    xs_stop
done
finish_checks
