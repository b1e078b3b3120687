# The checks of the end-to-end scripts and the set-up they share; sourced, not run.
#
# A failed check is counted and the script goes on; `die` ends it at once, for a failure that
# leaves nothing sensible to test afterwards. Both show what `show_logs` shows: the game's output,
# unless the script defines `show_logs` anew after sourcing this file.

# ---- Set-up.

# Ends the script with its usage unless it was given one executable for each word of the usage.
expect_executables() { # usage, arguments...
    local usage=$1 argument words
    shift
    read -ra words <<<"$usage"
    if [ $# -ne ${#words[@]} ]; then
        echo "usage: $0 $usage" >&2
        exit 2
    fi
    for argument; do
        [ -x "$argument" ] || { echo "usage: $0 $usage" >&2; exit 2; }
    done
}

# Makes the script's temporary folder, XS_TMP, and removes it when the script ends, after
# `stop_started` has stopped what the script started, when the script defines one.
make_temp_folder() { # name
    XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/corvil-$1.XXXXXX")
    trap _remove_temp_folder EXIT
    trap 'exit 130' INT TERM HUP
}
_remove_temp_folder() {
    if declare -F stop_started >/dev/null; then stop_started; fi
    rm -rf "$XS_TMP"
}

# A fresh copy of the game in a folder of its own, game_dir, under XS_TMP: the settings file lies
# beside the executable.
copy_game() { # PATH/TO/corvil
    game_dir=$XS_TMP/game
    rm -rf "$game_dir"
    mkdir "$game_dir"
    cp "$1" "$game_dir/corvil"
}

# The board's places from the game's own layout table, in client pixels at 96 dpi (15 twips to
# a pixel): tile_corners[d], the corner of tile d at home, and slot_corners[s], each "x y"; and
# the same in twips, tile_twips[d] and slot_twips[s], for a window drawn at another zoom.
read_layout() { # PATH/TO/corvil_layout_table
    local kind index x y
    tile_corners=() slot_corners=() tile_twips=() slot_twips=()
    while read -r kind index x y; do
        case $kind in
            tile) tile_corners[index]="$((x / 15)) $((y / 15))" tile_twips[index]="$x $y" ;;
            slot) slot_corners[index]="$((x / 15)) $((y / 15))" slot_twips[index]="$x $y" ;;
        esac
    done < <("$1")
    [ ${#tile_corners[@]} -eq 10 ] && [ ${#slot_corners[@]} -eq 10 ] ||
        { echo "FAIL: $1 gave no layout table" >&2; exit 1; }
}

# ---- Checks.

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

# Expectations on the screen, filled by the script: "screen-x,screen-y=r,g,b what". The screenshot
# goes to $shot, through the X session helper.
expectations=()
# Takes screenshots until every expectation holds, for up to XS_TIMEOUT seconds (a repaint takes
# a moment), then reports each that does not hold and clears the list.
check_screen() {
    local deadline=$((SECONDS + XS_TIMEOUT)) e points=() seen bad
    for e in "${expectations[@]}"; do points+=("${e%%=*}"); done
    while :; do
        xs_screenshot "$shot"
        mapfile -t seen < <(xs_pixels "$shot" "${points[@]}")
        bad=()
        for i in "${!expectations[@]}"; do
            e=${expectations[$i]#*=}
            [ "${seen[$i]}" = "${e%% *}" ] || bad+=("$i")
        done
        [ ${#bad[@]} -gt 0 ] && [ $SECONDS -lt $deadline ] || break
        sleep 0.1
    done
    for i in "${!expectations[@]}"; do
        e=${expectations[$i]#*=}
        if [[ " ${bad[*]} " == *" $i "* ]]; then
            fail "${e#* } at screen ${points[$i]}: expected rgb ${e%% *}, saw ${seen[$i]}"
        fi
    done
    if [ ${#bad[@]} -eq 0 ]; then
        for e in "${expectations[@]}"; do echo "${e#* }"; done | uniq | while read -r e; do pass "$e"; done
    fi
    expectations=()
}
