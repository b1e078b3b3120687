#!/usr/bin/env bash
# Install test: installs Corvil into a temporary prefix, checks and validates what lands there, then
# runs the installed copy and a build-tree copy under a private Xvfb and checks where each keeps its
# settings and the window's place.
#
# Usage: install_test.sh <build dir> <build-tree corvil> <data/corvil.xpm> <application id>
#                        <corvil_x_probe>
set -euo pipefail

if [ $# -ne 5 ]; then
    echo "usage: $0 <build dir> <build-tree corvil> <data/corvil.xpm> <application id>" \
        "<corvil_x_probe>" >&2
    exit 2
fi
build_dir=$1
built_game=$2
picture=$3
app_id=$4
XS_PROBE=$(realpath "$5")
# shellcheck source=../e2e/x_session.bash
source "$(dirname "$(realpath "$0")")/../e2e/x_session.bash"
XS_TIMEOUT=20

umask 022

fail() {
    echo "FAIL: $1" >&2
    if [ $# -ge 3 ]; then
        echo "  expected: $2" >&2
        echo "  seen:     $3" >&2
    fi
    exit 1
}

expect_equal() {  # what, expected, seen
    [ "$2" = "$3" ] || fail "$1" "$2" "$3"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/corvil-install-test.XXXXXX")
game_pid=""
cleanup() {
    local status=$?
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill -KILL "$game_pid" 2>/dev/null || true
    fi
    xs_stop
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The game runs as a player who cannot write the installed bin directory. Root writes anywhere, so
# as root the player is nobody; any other user plays as themselves with the directory read-only.
if [ "$(id -u)" -eq 0 ]; then
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
    player=nobody:nogroup
else
    as_player=()
    player=$(id -u):$(id -g)
fi
chmod 755 "$work"
"${as_player[@]}" test -x "$work" ||
    fail "the player cannot reach the test's folder $work (set TMPDIR to a folder all can enter)"

# A folder the player owns.
player_dir() {
    mkdir -p "$1"
    chown "$player" "$1"
    chmod 700 "$1"
}

echo "== installing into a temporary prefix"
prefix=$work/prefix
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install $build_dir failed (is the build complete?)"
fi

echo "== checking the installed layout"
desktop_file=$prefix/share/applications/$app_id.desktop
metainfo_file=$prefix/share/metainfo/$app_id.metainfo.xml
icons=$prefix/share/icons/hicolor
[ -x "$prefix/bin/corvil" ] || fail "no executable bin/corvil" "$prefix/bin/corvil" \
    "$(ls -l "$prefix/bin" 2>&1)"
manual_page=$prefix/share/man/man6/corvil.6
for file in "$desktop_file" "$metainfo_file" "$icons/scalable/apps/$app_id.svg" "$manual_page"; do
    [ -f "$file" ] || fail "missing ${file#"$prefix"/}" "a file" "$(find "$prefix" -type f)"
done
for size in 16 32 48 64 128; do
    png=$icons/${size}x${size}/apps/$app_id.png
    [ -f "$png" ] || fail "missing ${png#"$prefix"/}" "a file" "$(find "$prefix" -type f)"
    expect_equal "pixel size of ${png#"$prefix"/}" "PNG ${size}x${size}" \
        "$(identify -format '%m %wx%h' "$png")"
done

# The icons show the program's own picture: the 32-pixel one pixel for pixel, the larger ones as
# sharp blow-ups, the SVG as exactly the picture's opaque pixels.
expect_equal "pixels differing between the 32x32 icon and $picture" 0 \
    "$(compare -metric AE "$picture" "$icons/32x32/apps/$app_id.png" null: 2>&1 || true)"
expect_equal "pixels differing between the 128x128 icon and a nearest-neighbour blow-up" 0 \
    "$(convert "$picture" -filter point -resize 128x128 png:- |
        compare -metric AE - "$icons/128x128/apps/$app_id.png" null: 2>&1 || true)"
convert "$picture" -alpha on txt:- |
    awk '!/^#/ && $3 ~ /FF$/ { sub(":", "", $1); print $1, substr($3, 1, 7) }' |
    sort >"$work/picture.pixels"
awk '/<rect / {
        delete value
        line = $0
        while (match(line, /[a-z-]+="[^"]*"/)) {
            attribute = substr(line, RSTART, RLENGTH)
            equals = index(attribute, "=")
            value[substr(attribute, 1, equals - 1)] = substr(attribute, equals + 2, RLENGTH - equals - 2)
            line = substr(line, RSTART + RLENGTH)
        }
        if ("fill-opacity" in value) { next }
        for (dx = 0; dx < value["width"] + 0; ++dx)
            for (dy = 0; dy < value["height"] + 0; ++dy)
                print value["x"] + dx "," value["y"] + dy, value["fill"]
    }' "$icons/scalable/apps/$app_id.svg" | sort >"$work/svg.pixels"
[ -s "$work/picture.pixels" ] || fail "no opaque pixels read from $picture"
if ! cmp -s "$work/picture.pixels" "$work/svg.pixels"; then
    { diff "$work/picture.pixels" "$work/svg.pixels" || true; } | head -n 20 >&2
    fail "the SVG's rectangles do not cover exactly the picture's opaque pixels" \
        "$(wc -l <"$work/picture.pixels") pixels" "$(wc -l <"$work/svg.pixels") pixels"
fi

# The entry starts the installed program and names the installed icon.
desktop_key() { sed -n "s/^$1=//p" "$desktop_file"; }
expect_equal "Exec in the desktop entry" corvil "$(desktop_key Exec)"
expect_equal "Icon in the desktop entry" "$app_id" "$(desktop_key Icon)"
expect_equal "Categories in the desktop entry" "Game;LogicGame;" "$(desktop_key Categories)"
[ -n "$(desktop_key 'Name\[ja\]')" ] || fail "no Name[ja] in the desktop entry"
[ -n "$(desktop_key 'Comment\[ja\]')" ] || fail "no Comment[ja] in the desktop entry"
expect_equal "id in the metainfo" "<id>$app_id</id>" "$(grep -o '<id>[^<]*</id>' "$metainfo_file")"
expect_equal "launchable in the metainfo" \
    "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$(grep -o '<launchable[^>]*>[^<]*</launchable>' "$metainfo_file")"

echo "== validating the installed manual page, desktop entry and metainfo"
if ! output=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$manual_page" 2>&1 >/dev/null) ||
    [ -n "$output" ]; then
    fail "man --warnings on ${manual_page#"$prefix"/}" "no complaint" "$output"
fi
if ! output=$(desktop-file-validate "$desktop_file" 2>&1) || [ -n "$output" ]; then
    fail "desktop-file-validate ${desktop_file#"$prefix"/}" "no complaint" "$output"
fi
if ! output=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo_file" 2>&1); then
    fail "appstreamcli validate --pedantic --no-net ${metainfo_file#"$prefix"/}" "success" "$output"
fi
echo "$output"
if ! output=$(appstreamcli validate-tree --pedantic --no-net --no-color "$prefix" 2>&1); then
    fail "appstreamcli validate-tree --pedantic --no-net on the prefix" "success" "$output"
fi
# What the additions to the component give: brand colours for both schemes, and keywords.
expect_equal "the metainfo's brand colours, by scheme" "dark light" \
    "$(grep -o '<color type="primary" scheme_preference="[a-z]*">#[0-9a-f]\{6\}</color>' "$metainfo_file" |
        sed 's/.*scheme_preference="\([a-z]*\)".*/\1/' | LC_ALL=C sort | paste -sd ' ')"
grep -q '<keyword>puzzle</keyword>' "$metainfo_file" || fail "no keyword 'puzzle' in the metainfo"

echo "== checking the documentation that the manual page points at"
# The files named in the page's SEE ALSO, as a reader sees them (a Debian package's .gz aside),
# are the installed documentation, no more and no fewer.
see_also=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manual_page" 2>/dev/null |
    sed -n '/^SEE ALSO/,/^[^ ]/p')
grep -q 'share/doc/corvil/' <<<"$see_also" ||
    fail "the manual page's SEE ALSO names no share/doc/corvil/" "share/doc/corvil/" "$see_also"
named=$(grep -o '[A-Za-z0-9_.-]*[.]md' <<<"$see_also" | LC_ALL=C sort -u)
[ -n "$named" ] || fail "the manual page's SEE ALSO names no document" "README.md…" "$see_also"
expect_equal "files in share/doc/corvil against the documents the manual page names" \
    "$named" "$(LC_ALL=C ls -A "$prefix/share/doc/corvil" 2>&1)"

echo "== starting a private X server"
XS_TMP=$work/x
mkdir "$XS_TMP"
XS_SCREENS=1280x1024 xs_start_server || fail "no X server started"

# start_game <executable> <home>: starts the game as the player with <home>/config as its
# configuration directory, and sets game_pid and window.
start_game() {
    local home=$2
    player_dir "$home"
    player_dir "$home/config"
    player_dir "$home/runtime"
    "${as_player[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" FONTCONFIG_FILE="$XS_FONTCONFIG_FILE" \
        QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 LANG=C.UTF-8 "$1" >"$home/game.log" 2>&1 &
    game_pid=$!
    window=""
    if ! xs_poll _shown_or_ended; then
        cat "$home/game.log" >&2
        fail "no visible window titled Corvil from $1 within ${XS_TIMEOUT}s"
    fi
    if [ -z "$window" ]; then
        cat "$home/game.log" >&2
        fail "$1 ended before showing its window"
    fi
}
_shown_or_ended() {
    window=$(xdotool search --onlyvisible --pid "$game_pid" --name '^Corvil$' 2>/dev/null |
        head -n 1 || true)
    [ -n "$window" ] || xs_ended "$game_pid"
}

# The window's top-left corner on the screen, as "x,y".
window_place() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$window" 2>&1) || true
    echo "$(sed -n "s/^X=//p" <<<"$geometry"),$(sed -n "s/^Y=//p" <<<"$geometry")"
}

# close_game: sends SIGTERM, which the game takes like its close box, and waits for a clean end.
close_game() {
    kill -TERM "$game_pid" 2>/dev/null || true
    xs_poll xs_ended "$game_pid" || fail "the game did not end within ${XS_TIMEOUT}s of SIGTERM"
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    expect_equal "exit status after SIGTERM" 0 "$status"
}

ini_value() {  # file key
    sed -n "s/^$2=//p" "$1" | tr -d '\r'
}

echo "== the installed copy keeps its settings in the player's configuration directory"
"${as_player[@]}" test -w "$prefix/bin" && chmod a-w "$prefix/bin"
"${as_player[@]}" test -w "$prefix/bin" && fail "the player can still write $prefix/bin"
home=$work/home
start_game "$prefix/bin/corvil" "$home"
# The desktop ties the window to the entry by its class on X11.
expect_equal "the window's WM_CLASS against StartupWMClass in the desktop entry" \
    "WM_CLASS(STRING) = \"corvil\", \"$(desktop_key StartupWMClass)\"" \
    "$(xprop -id "$window" WM_CLASS)"
# The screen the metainfo requires: one whose shorter side holds the window's shorter side at
# 100 %, in logical pixels (the server's 96 dpi are Qt's logical pixels).
read -r _ _ window_width window_height <<<"$(xs_geometry "$window")"
expect_equal "the metainfo's display_length against the window's shorter side (${window_width}x${window_height})" \
    "$((window_width < window_height ? window_width : window_height))" \
    "$(sed -n 's|.*<display_length compare="ge">\([0-9]*\)</display_length>.*|\1|p' "$metainfo_file")"
target_x=211
target_y=137
first_place=$(window_place)
[ "$first_place" != "$target_x,$target_y" ] ||
    fail "the first window already stands where the test moves it" "elsewhere" "$first_place"
xdotool windowmove "$window" "$target_x" "$target_y"
_moved() { [ "$(window_place)" = "$target_x,$target_y" ]; }
xs_poll _moved || true
expect_equal "window place after xdotool windowmove" "$target_x,$target_y" "$(window_place)"
xs_sync "$window" || fail "the game did not answer after its window moved"
close_game

ini=$home/config/corvil/corvil.ini
[ -f "$ini" ] || fail "no settings file after the installed copy ended" "$ini" \
    "$(find "$home/config" 2>&1)"
# 96 dpi: 15 twips to the pixel.
expect_equal "XPOS in $ini" $((target_x * 15)) "$(ini_value "$ini" XPOS)"
expect_equal "YPOS in $ini" $((target_y * 15)) "$(ini_value "$ini" YPOS)"
expect_equal "files in the installed bin directory" corvil "$(ls -A "$prefix/bin")"

start_game "$prefix/bin/corvil" "$home"
expect_equal "place of the installed copy's window when started again" \
    "$target_x,$target_y" "$(window_place)"
close_game
expect_equal "files in the installed bin directory after the second run" corvil \
    "$(ls -A "$prefix/bin")"

echo "== a copy run from its own writable folder keeps its settings beside itself"
portable=$work/portable
player_dir "$portable"
cp "$built_game" "$portable/corvil"
chown "$player" "$portable/corvil"
home=$work/portable-home
start_game "$portable/corvil" "$home"
close_game
[ -f "$portable/corvil.ini" ] || fail "no corvil.ini beside the build-tree copy" \
    "$portable/corvil.ini" "$(ls -A "$portable")"
[ -n "$(ini_value "$portable/corvil.ini" XPOS)" ] || fail "no XPOS in $portable/corvil.ini" \
    "XPOS=<twips>" "$(cat "$portable/corvil.ini")"
expect_equal "files in the configuration directory of the build-tree copy's player" "" \
    "$(ls -A "$home/config")"

echo "PASS"
