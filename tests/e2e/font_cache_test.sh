#!/usr/bin/env bash
# Font cache test: a player who cannot read the system's font cache (/var/cache/fontconfig) still
# gets the game's window on the tests' X session with no program scanning the fonts anew, with a
# session's own font cache and with a run's, and scripts/screenshot still makes its picture.
#
# The system's cache is never touched: the test runs in a mount namespace of its own, over whose
# /var/cache/fontconfig it mounts a copy that the player cannot read. As root the player is
# "nobody" and the copy's files have mode 0600; otherwise the player is the caller, root of a user
# namespace without capabilities, and the copy's files have mode 0000; the copy is read-only.
#
# Usage: font_cache_test.sh <source dir> <corvil>
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$2" ] || [ ! -x "$1/scripts/screenshot" ]; then
    echo "usage: $0 <source dir> <corvil>" >&2
    exit 2
fi
source_dir=$(realpath "$1")
corvil=$(realpath "$2")
system_cache=/var/cache/fontconfig
self=$(realpath "$0")

# Stage one, as the caller: the unreadable copy, and the namespace in which it hides the cache.
if [ -z "${CORVIL_HIDDEN_FONT_CACHE:-}" ]; then
    if ! compgen -G "$system_cache/*.cache-*" >/dev/null; then
        echo "skipped: no system font cache in $system_cache to hide"
        exit 77
    fi
    # Where the caller cannot read the system's cache already, that is the state to test.
    for file in "$system_cache"/*.cache-*; do
        if ! head -c 1 "$file" >/dev/null 2>&1; then
            echo "$file is unreadable already: no copy is needed to hide the cache"
            CORVIL_HIDDEN_FONT_CACHE=1 exec bash "$self" "$source_dir" "$corvil"
        fi
    done
    copy=$(mktemp -d "${TMPDIR:-/tmp}/corvil-hidden-fonts.XXXXXX")
    trap 'chmod -R u+rwX "$copy" && rm -rf "$copy"' EXIT
    cp -a "$system_cache/." "$copy/"
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0600 "$copy"/*
        namespace=(unshare --mount --propagation private)
        player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    else
        chmod 0000 "$copy"/*
        namespace=(unshare --user --map-root-user --mount --propagation private)
        # Root of the user namespace with no capability at all: its files' modes hold for it.
        player=(setpriv --inh-caps=-all --bounding-set=-all)
    fi
    chmod 0555 "$copy"
    if ! why=$("${namespace[@]}" true 2>&1); then
        echo "skipped: needs a mount namespace (${namespace[*]}) to hide the system's font cache: $why"
        exit 77
    fi
    status=0
    # Read-only, as the system's folder is to a player: fontconfig makes a folder of the player's
    # own writable to write its cache there.
    "${namespace[@]}" bash -c 'mount --bind "$1" "$2" && mount -o remount,bind,ro "$2" &&
        shift 2 && exec "$@"' bash \
        "$copy" "$system_cache" "${player[@]}" env -i PATH=/usr/bin:/bin TMPDIR=/tmp \
        CORVIL_HIDDEN_FONT_CACHE=1 bash "$self" "$source_dir" "$corvil" || status=$?
    exit "$status"
fi

# Stage two, as the player, with the system's cache hidden.
here=$(dirname "$self")
# shellcheck source=x_session.bash
source "$here/x_session.bash"
# shellcheck source=checks.bash
source "$here/checks.bash"
# shellcheck source=font_cache.bash
source "$here/font_cache.bash"
xs_require_tools
make_temp_folder font-cache
stop_started() { xs_stop; }
show_logs() { [ ! -s "$XS_TMP/corvil.log" ] || { echo "--- the game's output:" >&2; cat "$XS_TMP/corvil.log" >&2; }; }

# Cache files a folder holds (fontconfig's names end in -<arch>.cache-<version>).
cache_files() { find "$1" -name '*.cache-*' 2>/dev/null | wc -l; }

echo "== the condition: the system's cache is unreadable, and a program without a cache of its own scans"
for file in "$system_cache"/*.cache-*; do
    ! head -c 1 "$file" >/dev/null 2>&1 || die "$file is readable to the player"
done
mkdir "$XS_TMP/plain"
env -i PATH=/usr/bin:/bin HOME="$XS_TMP/plain" XDG_CACHE_HOME="$XS_TMP/plain/cache" fc-list >/dev/null
[ "$(cache_files "$XS_TMP/plain/cache")" -gt 0 ] ||
    die "fc-list wrote no cache of its own, so it found a usable one: the condition does not hold"
pass "fc-list with a fresh XDG_CACHE_HOME scanned the fonts ($(cache_files "$XS_TMP/plain/cache") caches)"

# The game's window on a session, with the font cache that the session makes itself (a test run
# alone) or the run's (scripts/test). A program that scans the fonts writes what it found into
# the first cache folder it may write: neither the window manager nor the game may write any
# after the session has begun.
mkdir "$XS_TMP/run"
run_cache=$(make_font_cache "$XS_TMP/run/fonts") || die "no font cache for the run"
for case in "the session's own:" "the run's:$run_cache"; do
    what=${case%%:*}
    CORVIL_FONTCONFIG_FILE=${case#*:}
    xs_start || die "no X session with $what font cache"
    touch "$XS_TMP/session-began"
    copy_game "$corvil"
    xs_start_game "$game_dir"
    window=$(xs_wait_game_window "$XS_GAME_PID") ||
        die "no window of corvil mapped within ${XS_TIMEOUT}s with $what font cache"
    pass "the game's window $window mapped with $what font cache"
    written=$(find "$XS_TMP/home" "$(dirname "$XS_FONTCONFIG_FILE")" -name '*.cache-*' \
        -newer "$XS_TMP/session-began" 2>/dev/null)
    expect_eq "caches written by the window manager and the game with $what font cache" "" \
        "$written"
    xs_stop
    rm -rf "$XS_TMP/home" "$XS_TMP/fontconfig"
done
unset CORVIL_FONTCONFIG_FILE

echo "== scripts/screenshot"
shot=$XS_TMP/shot.png
if output=$("$source_dir/scripts/screenshot" "$corvil" "$shot" 2>&1) && [ -s "$shot" ]; then
    pass "scripts/screenshot: $output"
else
    fail "scripts/screenshot made no picture: $output"
fi

finish_checks
