#!/usr/bin/env bash
# End-to-end test of the windows on the screen at every zoom: the real corvil under openbox on
# Xvfb screens of 1280 x 1024 and 1024 x 768.
#
# On each screen the game starts at 100 % with its frame near the screen's right edge; "記録…",
# chosen by keyboard, opens the records window inside the screen and beside the game, on its left.
# Ctrl++ pressed in the records window then zooms both windows step by step to 300 %: after each
# step both frames lie inside the screen (the game's moved left as far as it must). Ctrl+0 brings
# both back to their size at 100 % and to their places: the game where it opened, the records
# window beside it. Moved by the player at 300 %, the game stays where it was put at 100 %.
# Started at 300 %, the records window opens with its whole frame inside the screen, also on a
# 1024 x 700 screen, where it is as tall as the screen holds: the window manager's frame around it
# is not the game's.
#
# Usage: screen_fit_e2e.sh PATH/TO/corvil PATH/TO/corvil_x_probe PATH/TO/corvil_fill_records
set -euo pipefail

here=$(dirname "$(realpath "$0")")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
expect_executables "PATH/TO/corvil PATH/TO/corvil_x_probe PATH/TO/corvil_fill_records" "$@"
corvil=$(realpath "$1")
fill_records=$(realpath "$3")
export XS_PROBE
XS_PROBE=$(realpath "$2") # the helper's xs_sync runs it
xs_require_tools

make_temp_folder screen-fit
stop_started() { xs_stop; }

# Client pixels of twips at 96 dpi and the zoom: the nearest pixel, halves to even.
px() { # twips, zoom
    awk -v t="$1" -v z="$2" 'BEGIN {
        v = t * z / 1500; f = int(v); d = v - f
        if (d > 0.5 || (d == 0.5 && f % 2)) f++
        print f }'
}

client_size() {
    local w h
    read -r _ _ w h < <(xs_geometry "$1")
    echo "${w}x$h"
}
_client_is() { [ "$(client_size "$1")" = "$2" ]; }

# "x y width height" of a window's frame.
frame_of() { xs_geometry "$(xs_frame "$1")"; }

# Whether the frame "x y width height" lies whole inside a screen of `width` x `height`.
inside() { # frame, screen width, screen height
    local x y w h
    read -r x y w h <<<"$1"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ]
}

# The game's window titled 記録 by _NET_WM_NAME, the title window managers show: xdotool's --name
# reads WM_NAME, which Qt writes in the POSIX locale as the UTF-8 bytes taken for Latin-1.
_records_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$XS_GAME_PID" 2>/dev/null); do
        if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qx '_NET_WM_NAME(UTF8_STRING) = "記録"'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
_popup_open() { [ -n "$(xs_popups)" ]; }
_frame_is() { [ "$(frame_of "$1")" = "$2" ]; }
_frame_at() { # window, "x y"
    local x y
    read -r x y _ _ < <(frame_of "$1")
    [ "$x $y" = "$2" ]
}
_frame_moved() { [ "$(frame_of "$1")" != "$2" ]; }

run_screen() { # width, height
    local sw=$1 sh=$2 game records game_frame records_frame opened zoom expected game_opened
    local records_opened
    XS_SCREENS="${sw}x$sh" xs_start
    copy_game "$corvil"
    # The frame's corner 320 pixels from the right edge: the window at 100 % fits there.
    printf '[Data]\nXPOS=%d\nYPOS=%d\n' $(((sw - 320) * 15)) $((100 * 15)) >"$game_dir/corvil.ini"
    xs_start_game "$game_dir"
    game=$(xs_wait_game_window "$XS_GAME_PID") ||
        die "${sw}x$sh: no window of corvil mapped within ${XS_TIMEOUT}s"
    xdotool windowactivate --sync "$game"
    xs_sync "$game" || die "${sw}x$sh: the game did not answer"

    # "記録…" by keyboard: the popup, the best-time submenu, its line below the separator.
    xdotool key shift+F10
    xs_poll _popup_open || die "${sw}x$sh: Shift+F10 opened no popup"
    xdotool key Down Down Right Down Return
    records=$(xs_poll _records_window) || die "${sw}x$sh: no records window after 記録…"
    xs_sync "$records" || die "${sw}x$sh: the records window did not answer"
    game_frame=$(frame_of "$game")
    records_frame=$(frame_of "$records")
    opened=$(client_size "$records")
    game_opened=$game_frame
    records_opened=$records_frame
    if inside "$records_frame" "$sw" "$sh"; then
        pass "${sw}x$sh: the records window opens inside the screen ($records_frame)"
    else
        fail "${sw}x$sh: the records window opens at $records_frame, out of the screen"
    fi
    local gx rx rw
    read -r gx _ _ _ <<<"$game_frame"
    read -r rx _ rw _ <<<"$records_frame"
    if [ $((rx + rw)) -le "$gx" ]; then
        pass "${sw}x$sh: the records window opens beside the game, on its left"
    else
        fail "${sw}x$sh: the records window ($records_frame) is not left of the game ($game_frame)"
    fi

    # The zoom keys in the records window zoom both windows.
    xdotool windowactivate --sync "$records"
    for zoom in 125 150 175 200 250 300; do
        expected="$(px 4425 "$zoom")x$(px 1860 "$zoom")"
        xdotool key ctrl+plus
        xs_poll _client_is "$game" "$expected" ||
            die "${sw}x$sh: Ctrl++ in the records window: the game should be $expected," \
                "it is $(client_size "$game")"
        xs_sync "$records" || die "${sw}x$sh: the records window did not answer at $zoom %"
        game_frame=$(frame_of "$game")
        records_frame=$(frame_of "$records")
        if inside "$game_frame" "$sw" "$sh" && inside "$records_frame" "$sw" "$sh"; then
            pass "${sw}x$sh at $zoom %: the game ($game_frame) and the records window" \
                "($records_frame) inside the screen"
        else
            fail "${sw}x$sh at $zoom %: the game at $game_frame, the records window at" \
                "$records_frame: not both inside the screen"
        fi
    done

    xdotool key ctrl+0
    xs_poll _client_is "$game" "295x124" || fail "${sw}x$sh: Ctrl+0 left the game at" \
        "$(client_size "$game")"
    if xs_poll _client_is "$records" "$opened"; then
        pass "${sw}x$sh: Ctrl+0 brings the records window back to $opened"
    else
        fail "${sw}x$sh: after Ctrl+0 the records window is $(client_size "$records")," \
            "it opened as $opened"
    fi
    # Both back where they stood at 100 %: the game where the player had it, the records window
    # beside it.
    if xs_poll _frame_is "$game" "$game_opened"; then
        pass "${sw}x$sh: after 300 % and back the game stands where it opened ($game_opened)"
    else
        fail "${sw}x$sh: after 300 % and back the game stands at $(frame_of "$game")," \
            "it opened at $game_opened"
    fi
    if xs_poll _frame_is "$records" "$records_opened"; then
        pass "${sw}x$sh: after 300 % and back the records window is beside the game again" \
            "($records_opened)"
    else
        fail "${sw}x$sh: after 300 % and back the records window stands at" \
            "$(frame_of "$records"), it opened beside the game at $records_opened"
    fi

    # Moved by the player at 300 %, the game stays where the player put it.
    local pushed moved moved_x moved_y
    for zoom in 125 150 175 200 250 300; do
        xdotool key ctrl+plus
        xs_poll _client_is "$game" "$(px 4425 "$zoom")x$(px 1860 "$zoom")" ||
            die "${sw}x$sh: the second Ctrl++ to $zoom % did not take"
    done
    xs_sync "$records" || die "${sw}x$sh: the records window did not answer at 300 %"
    pushed=$(frame_of "$game")
    # Near the top-left corner, where the window fits at every step.
    xdotool windowmove "$game" 40 60
    xs_poll _frame_moved "$game" "$pushed" || die "${sw}x$sh: the game did not move from $pushed"
    xs_sync "$game" || die "${sw}x$sh: the game did not answer after its move"
    read -r moved_x moved_y _ _ < <(frame_of "$game")
    moved="$moved_x $moved_y"
    xdotool windowactivate --sync "$records" key ctrl+0
    xs_poll _client_is "$game" "295x124" || die "${sw}x$sh: the second Ctrl+0 did not take"
    xs_sync "$records" || die "${sw}x$sh: the records window did not answer at 100 %"
    if xs_poll _frame_at "$game" "$moved"; then
        pass "${sw}x$sh: moved by the player at 300 %, the game stays there at 100 % ($moved)"
    else
        fail "${sw}x$sh: moved by the player to $moved at 300 %, the game stands at" \
            "$(frame_of "$game") at 100 %"
    fi

    xdotool windowactivate --sync "$game" key alt+F4
    xs_poll xs_ended "$XS_GAME_PID" || die "${sw}x$sh: corvil still runs after Alt+F4"
    wait "$XS_GAME_PID" 2>/dev/null || true
    XS_GAME_PID=
    xs_stop
}

# The game started at 300 % with its frame at the screen's top-left corner, and the records window
# opened there.
run_opened_at_300() { # width, height
    local sw=$1 sh=$2 game records records_frame
    XS_SCREENS="${sw}x$sh" xs_start
    copy_game "$corvil"
    printf '[Data]\nZOOM=300\n' >"$game_dir/corvil.ini"
    "$fill_records" "$game_dir/corvil.records.sqlite" 40 7
    xs_start_game "$game_dir"
    game=$(xs_wait_game_window "$XS_GAME_PID") ||
        die "${sw}x$sh at 300 %: no window of corvil mapped within ${XS_TIMEOUT}s"
    xdotool windowactivate --sync "$game"
    xs_sync "$game" || die "${sw}x$sh at 300 %: the game did not answer"
    xdotool key shift+F10
    xs_poll _popup_open || die "${sw}x$sh at 300 %: Shift+F10 opened no popup"
    xdotool key Down Down Right Down Return
    records=$(xs_poll _records_window) || die "${sw}x$sh at 300 %: no records window"
    xs_sync "$records" || die "${sw}x$sh at 300 %: the records window did not answer"
    records_frame=$(frame_of "$records")
    if inside "$records_frame" "$sw" "$sh"; then
        pass "${sw}x$sh: opened at 300 %, the records window's frame is inside the screen" \
            "($records_frame)"
    else
        fail "${sw}x$sh: opened at 300 %, the records window's frame is at $records_frame," \
            "out of the screen"
    fi
    xdotool windowactivate --sync "$game" key alt+F4
    xs_poll xs_ended "$XS_GAME_PID" || die "${sw}x$sh at 300 %: corvil still runs after Alt+F4"
    wait "$XS_GAME_PID" 2>/dev/null || true
    XS_GAME_PID=
    xs_stop
}

run_screen 1280 1024
run_screen 1024 768
run_opened_at_300 1280 1024
run_opened_at_300 1024 768
run_opened_at_300 1024 700
finish_checks
