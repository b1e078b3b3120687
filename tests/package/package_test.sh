#!/usr/bin/env bash
# Package test: builds the Debian package from a copy of the source tree (its own tests run in
# the build), builds it again from a second copy at another path and a day apart and compares
# the two byte for byte, and checks it with lintian; then installs it with apt-get into a
# throwaway Debian system, starts the installed game there from its desktop entry under Xvfb as
# an unprivileged player, purges it and checks that nothing of it is left. This machine's own
# packages and /usr are never touched, and the test checks that they are as they were.
#
# The throwaway system is a chroot of this machine's Debian release, made once with mmdebstrap
# from the machine's own apt sources and kept in CORVIL_TEST_CACHE (by default
# /var/cache/corvil-tests). Each run works on an overlay of it, its changes held in memory, in
# private mount and process namespaces: when the run ends, however it ends (a kill included), its
# processes, mounts and changes go with it, and the next run removes what it left on disk (the
# package build).
#
# Usage: package_test.sh <source dir>
#   CORVIL_TEST_CACHE           where the throwaway system is kept
#   CMAKE_BUILD_PARALLEL_LEVEL  the package build's jobs (default: the number of processors)
# Needs root, or sudo without a password (the test then runs itself through sudo), for the
# mounts and the chroot; without either it exits with 77, which CTest reports as skipped.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/debian/control" ]; then
    echo "usage: $0 <source dir with debian/>" >&2
    exit 2
fi
skip() {
    echo "skipped: $*"
    exit 77
}
# Runs a command with standard input, output and error only. A descriptor left open, this test's
# locks or one of its caller's, pushes the pipes a tool opens to numbers above 9, which dash cannot
# name in the shell hooks that mmdebstrap and apt run ("Bad fd number").
only_standard_fds() {
    (
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            [ "$fd" -le 2 ] || exec {fd}>&-
        done
        exec "$@"
    )
}
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null ||
        skip "needs root or sudo without a password, to mount and enter a throwaway Debian system"
    exec sudo -n -- env ${CORVIL_TEST_CACHE:+CORVIL_TEST_CACHE="$CORVIL_TEST_CACHE"} \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
        bash "$(realpath "$0")" "$(realpath "$1")"
fi
# A private mount and process namespace: every mount and process of the run ends with it.
if [ -z "${CORVIL_PACKAGE_TEST_ISOLATED:-}" ]; then
    if ! why=$(unshare --mount --pid --fork true 2>&1); then
        skip "needs to make private mount and process namespaces (root with CAP_SYS_ADMIN): $why"
    fi
    export CORVIL_PACKAGE_TEST_ISOLATED=1
    status=0
    only_standard_fds unshare --mount --propagation private --pid --fork --kill-child \
        --mount-proc bash "$(realpath "$0")" "$(realpath "$1")" || status=$?
    exit "$status"
fi

source_dir=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=../e2e/x_session.bash
source "$here/../e2e/x_session.bash"
# shellcheck source=../e2e/checks.bash
source "$here/../e2e/checks.bash"
xs_require_tools Xvfb xdotool xprop
for tool in dpkg-buildpackage lintian mmdebstrap flock chroot faketime; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps test installs it)"
done
# It reads the installed manual page as a reader would.
command -v man >/dev/null || die "man is missing (scripts/install-deps test installs it)"

package=corvil
app_id=io.github.corvil.Corvil
player=player
# The PATH of a player's session on Debian, where the games live in /usr/games.
player_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# What the test compares at its end: this machine's packages and the folder of its games.
machine_packages() { dpkg -l; }
machine_games() { ls -la --time-style=full-iso /usr/games 2>&1; }
packages_before=$(machine_packages)
games_before=$(machine_games)

cache=${CORVIL_TEST_CACHE:-/var/cache/corvil-tests}
mkdir -p "$cache/runs" "$cache/archives/partial"
chmod 755 "$cache"
# Runs hold this lock shared while they use a system of the cache; making one holds it alone.
exec 8>>"$cache/lock"
flock -s -w 1200 8 || die "the cache $cache has been locked for 20 minutes"

# Each run's files live in a folder of its own, locked while the run lives; a folder whose lock is
# free belongs to a run that has ended without cleaning up.
for stale_lock in "$cache"/runs/run.*.lock; do
    [ -e "$stale_lock" ] || continue
    flock -n "$stale_lock" rm -rf "${stale_lock%.lock}" "$stale_lock" || true
done
run_lock=$(mktemp --suffix=.lock "$cache/runs/run.XXXXXX")
exec 7>>"$run_lock"
flock -n 7 || die "could not lock $run_lock"
work=${run_lock%.lock}
mkdir -m 755 "$work"
XS_TMP=$work/x
mkdir "$XS_TMP"

system_mounted=0
cleanup() {
    local status=$?
    xs_stop
    # The mounts would go with the namespace anyway; unmounted here, the folder can be removed.
    if [ "$system_mounted" -eq 1 ]; then
        umount -R "$work/system" 2>/dev/null || true
        umount "$work/layer" 2>/dev/null || true
    fi
    rm -rf "$work" "$run_lock"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The throwaway system, named after everything it is made from, so that a change of any of it
# makes a new one: the machine's Debian release and apt sources, and the recipe below.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=()
[ -n "$(grep -v -E '^[[:space:]]*(#|$)' /etc/apt/sources.list 2>/dev/null)" ] &&
    sources+=(/etc/apt/sources.list)
for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || die "no apt sources in /etc/apt to make the throwaway system from"
# A Debian system as installed (priority important), with the tools the checks use there, and a
# player without privileges.
recipe=(--variant=important --include=appstream,desktop-file-utils
    "--customize-hook=chroot \"\$1\" useradd --create-home --shell /bin/bash $player")
key=$( (echo "$suite" "${recipe[@]}"; cat "${sources[@]}") | sha256sum | cut -c1-16)
base=$cache/$suite-$key
if [ ! -d "$base" ]; then
    echo "== making the throwaway $suite system once, in $base"
    flock -x -w 1200 8 || die "the cache $cache has been locked for 20 minutes"
    if [ ! -d "$base" ]; then
        # Made aside and renamed into place, so that a half-made system is never used; what a
        # killed making left is removed by the next.
        rm -rf "$cache"/making.*
        making=$(mktemp -d "$cache/making.XXXXXX")
        making_started=$SECONDS
        if ! only_standard_fds mmdebstrap "${recipe[@]}" "$suite" "$making/root" "${sources[@]}" \
            >"$work/mmdebstrap.log" 2>&1; then
            tail -n 40 "$work/mmdebstrap.log" >&2
            rm -rf "$making"
            die "mmdebstrap could not make the throwaway system"
        fi
        mv "$making/root" "$base"
        rm -rf "$making"
        # What CI prints after the run, since CTest shows nothing of a test that passes.
        echo "made $base with mmdebstrap in $((SECONDS - making_started)) s" >"$cache/made.log"
        # Systems of older recipes or sources go.
        for old in "$cache/$suite"-*; do
            [ "$old" = "$base" ] || rm -rf "$old"
        done
    fi
    flock -s 8
fi

echo "== building the package from a copy of the source tree"
# The files of the tree as git would commit them, or all but the builds without git.
copy=$work/src/$package
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null --no-recursion --ignore-failed-read -T - -cf - 2>/dev/null |
        tar -C "$copy" -xf -
else
    tar -C "$source_dir" --exclude=./build --exclude='./obj-*' -cf - . | tar -C "$copy" -xf -
fi
# The second build's copy, taken from the first before it builds: the two copies are the same
# sources even where the tree changes meanwhile.
again=$work/again/a-second/clone
mkdir -p "$again"
cp -a "$copy" "$again/$package"
# The build runs the project's tests as well (all but those with a display server of their
# own), so that the shipped binary's own build is tested; DEB_BUILD_OPTIONS=nocheck skips them.
# CMAKE_BUILD_PARALLEL_LEVEL, as for the other builds, limits its jobs.
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if ! (cd "$copy" && DEB_BUILD_OPTIONS="parallel=$build_jobs" only_standard_fds dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    die "dpkg-buildpackage -us -uc -b failed"
fi
pass "dpkg-buildpackage -us -uc -b"
tested=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9][0-9]*\)$/\1/p' "$work/build.log")
[ -n "$tested" ] && [ "$tested" -gt 0 ] ||
    fail "the package build ran the tests: $(grep -E 'tests passed|tests failed' "$work/build.log" ||
        echo "no test run")"
grep -q -- "--label-exclude 'display|package'" "$work/build.log" ||
    fail "the package build does not leave out the display and package tests"
left_in=$(grep -oE 'Test +#[0-9]+: (e2e|install|wayland|package)[^ ]*' "$work/build.log" || true)
expect_eq "tests with a display server of their own, or this one, in the package build" "" \
    "$left_in"
pass "the package build ran $tested tests"
version=$(cd "$copy" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=${package}_${version}_${arch}.deb
changes=${package}_${version}_${arch}.changes
[ -f "$work/src/$deb" ] && [ -f "$work/src/$changes" ] ||
    die "no $deb and $changes, only: $(ls "$work/src")"

echo "== building it again, from a second copy at another path and a day apart"
# The same sources give the same package byte for byte: dpkg takes the build's date from
# debian/changelog (SOURCE_DATE_EPOCH), and nothing of the build's place, time or user may leak
# in. The second copy lies deeper, under a longer path, its files a day older, and is built a day
# later by the clock (faketime), in another time zone and umask, and without the tests, which
# change nothing that is packaged.
find "$again/$package" -exec touch -h -d "@$(($(date +%s) - 86400))" {} +
again_started=$SECONDS
if ! (cd "$again/$package" && umask 002 && TZ=Asia/Tokyo DEB_BUILD_OPTIONS="nocheck parallel=$build_jobs" \
    only_standard_fds faketime -f +1d dpkg-buildpackage -us -uc -b) >"$work/build-again.log" 2>&1; then
    tail -n 60 "$work/build-again.log" >&2
    die "the second dpkg-buildpackage -us -uc -b failed"
fi
echo "the second build took $((SECONDS - again_started)) s, by a clock at $(faketime -f +1d date -u +%FT%TZ)"
if comparison=$(bash "$here/compare_debs.sh" "$work/src/$deb" "$again/$deb" 2>&1); then
    pass "the two builds' packages are the same byte for byte: $comparison"
else
    fail "the two builds' packages differ: $comparison"
fi

echo "== lintian"
lintian_status=0
(cd "$work/src" && only_standard_fds lintian -I --pedantic --show-overrides --fail-on error,warning "$changes" "$deb") \
    >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian.log" || true
expect_eq "lintian's errors and warnings" "" "$(grep -E '^[EW]: ' "$work/lintian.log" || true)"
expect_eq "lintian's exit status" 0 "$lintian_status"
depends=$(dpkg-deb -f "$work/src/$deb" Depends)
expect_eq "development packages among the dependencies ($depends)" "" \
    "$(tr ',' '\n' <<<"$depends" | grep -- '-dev' || true)"
# SQLite is loaded at run time, where dpkg-shlibdeps cannot see it: the package names it itself.
grep -qE '(^|, )libsqlite3-0( |,|$)' <<<"$depends" || fail "libsqlite3-0 is not among the dependencies ($depends)"

echo "== the throwaway system: an overlay of $base"
system=$work/system
layer=$work/layer
mkdir -p "$layer" "$system"
# The run's changes to the system live in memory, and go with the namespace: an overlay's upper
# folder cannot lie on an overlay, as the cache does in a container.
mount -t tmpfs -o mode=755 tmpfs "$layer"
system_mounted=1
mkdir "$layer/upper" "$layer/work"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$layer/upper,workdir=$layer/work" "$system"
mount -t proc proc "$system/proc"
mount --rbind /dev "$system/dev"
cp /etc/resolv.conf "$system/etc/resolv.conf"
# Commands in the system, as its root or as the player, with a clean environment of their own.
in_system() { only_standard_fds chroot "$system" /usr/bin/env -i PATH="$root_path" LANG=C.UTF-8 "$@"; }
as_player=(chroot "$system" /usr/bin/setpriv --reuid="$player" --regid="$player" --init-groups
    --inh-caps=-all /usr/bin/env -i PATH="$player_path" HOME="/home/$player" LANG=C.UTF-8)
# From /tmp, where the package is copied to, so that it installs as ./corvil_*.deb would.
apt_in_system() {
    in_system DEBIAN_FRONTEND=noninteractive sh -c 'cd /tmp && exec "$@"' sh \
        apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"
}
apt_in_system update >"$work/apt.log" 2>&1 ||
    { tail -n 30 "$work/apt.log" >&2; die "apt-get update in the throwaway system failed"; }

echo "== installing with apt-get"
cp "$work/src/$deb" "$system/tmp/$deb"
# apt's downloads are kept between runs, and used by one run at a time: apt locks them itself
# only within one system.
exec 6>>"$cache/archives.lock"
flock -w 1200 6 || die "the downloads in $cache/archives have been locked for 20 minutes"
mount --bind "$cache/archives" "$system/var/cache/apt/archives"
apt_in_system install "./$deb" >>"$work/apt.log" 2>&1 ||
    { tail -n 30 "$work/apt.log" >&2; die "apt-get install ./$deb failed"; }
# The downloads that the mirror no longer offers go, so that the kept ones do not pile up.
apt_in_system autoclean >>"$work/apt.log" 2>&1 || true
umount "$system/var/cache/apt/archives"
flock -u 6
expect_eq "dpkg's status of $package" "install ok installed" \
    "$(in_system dpkg-query -W -f='${Status}' "$package")"
in_system dpkg -L "$package" | grep -v '^/\.$' | sort >"$work/package.files"
# The game loads SQLite itself when it first records an attack; the package brings it all the same.
# The whole listing is read before it is searched: grep -q would stop at the first match, and
# ldconfig, written to a closed pipe, would fail the pipeline under pipefail.
if grep -q 'libsqlite3[.]so[.]0 ' <<<"$(in_system /sbin/ldconfig -p)"; then
    pass "the library the records load is installed with the game"
else
    fail "no libsqlite3.so.0 in the system after installing $package"
fi

desktop_file=/usr/share/applications/$app_id.desktop
[ -f "$system$desktop_file" ] || die "no desktop entry $desktop_file"
if ! output=$(in_system desktop-file-validate "$desktop_file" 2>&1) || [ -n "$output" ]; then
    fail "desktop-file-validate $desktop_file: $output"
fi
# The command as a menu would run it: the Exec line less its field codes, through the player's PATH.
exec_line=$(sed -n 's/^Exec=//p' "$system$desktop_file" | sed 's/ *%[fFuUick]//g')
read -r -a exec_command <<<"$exec_line"
expect_eq "the desktop entry's command, found on a player's PATH" "/usr/games/corvil" \
    "$("${as_player[@]}" sh -c 'command -v "$1"' sh "${exec_command[0]}" || echo "not found")"
# Each look-up with a cache folder of its own, so that nothing the first one cached can answer the
# one after the purge: with one folder for both, the purged component was once still found.
component() { # cache folder
    in_system appstreamcli get --no-cache --cachepath "/tmp/appstream-cache-$1" "$app_id" 2>&1
}
found=$(component installed || true)
expect_eq "appstreamcli finds the installed component" "Identifier: $app_id [desktop-application]" \
    "$(grep '^Identifier:' <<<"$found" || echo "$found")"
for size in 16x16 32x32 48x48 64x64 128x128; do
    [ -f "$system/usr/share/icons/hicolor/$size/apps/$app_id.png" ] ||
        fail "no icon of the component in the theme at $size"
done
[ -f "$system/usr/share/man/man6/corvil.6.gz" ] || fail "no manual page in section 6"
# Each document the page's SEE ALSO names is installed, as it stands or compressed (.gz); one it
# names with .gz is installed so.
see_also=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$system/usr/share/man/man6/corvil.6.gz" 2>/dev/null |
    sed -n '/^SEE ALSO/,/^[^ ]/p')
doc_dir=/usr/share/doc/$package
grep -q "$doc_dir/" <<<"$see_also" || fail "the manual page's SEE ALSO names no $doc_dir/: $see_also"
named=$(grep -o '[A-Za-z0-9_.-]*[.]md' <<<"$see_also" | sort -u || true)
named_compressed=$(grep -o '[A-Za-z0-9_.-]*[.]md[.]gz' <<<"$see_also" | sort -u || true)
missing=()
for name in $named; do
    [ -f "$system$doc_dir/$name" ] || [ -f "$system$doc_dir/$name.gz" ] || missing+=("$name")
done
for name in $named_compressed; do
    [ -f "$system$doc_dir/$name" ] || missing+=("$name")
done
if [ -z "$named" ]; then
    fail "the manual page's SEE ALSO names no document: $see_also"
elif [ ${#missing[@]} -gt 0 ]; then
    fail "not in $doc_dir, though the manual page's SEE ALSO names them: ${missing[*]}"
else
    pass "the documents the manual page names are in $doc_dir: ${named//$'\n'/ }"
fi

echo "== the installed game, started by a player"
xs_start_server 6>&- 7>&- 8>&-
# The server's socket, seen in the system where it is on this machine.
mkdir -p "$system/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$system/tmp/.X11-unix"
game_log=$work/game.log
show_logs() { [ ! -s "$game_log" ] || { echo "--- the game's output:" >&2; cat "$game_log" >&2; }; }
in_system install -d -m 700 -o "$player" -g "$player" "/tmp/runtime-$player"
"${as_player[@]}" XDG_RUNTIME_DIR="/tmp/runtime-$player" DISPLAY="$XS_DISPLAY" "${exec_command[@]}" \
    >"$game_log" 2>&1 6>&- 7>&- 8>&- &
XS_GAME_PID=$!
game_window() { xdotool search --onlyvisible --pid "$XS_GAME_PID" --name '^Corvil$' 2>/dev/null | head -n 1 | grep .; }
window=$(xs_poll game_window) || die "no window titled Corvil from the installed game within ${XS_TIMEOUT}s"
pass "the installed game opened its window"
expect_eq "the window's WM_CLASS against StartupWMClass" \
    "WM_CLASS(STRING) = \"corvil\", \"$(sed -n 's/^StartupWMClass=//p' "$system$desktop_file")\"" \
    "$(xprop -id "$window" WM_CLASS)"
# SIGTERM ends the game as its close box does: it writes its position.
kill -TERM "$XS_GAME_PID"
xs_poll xs_ended "$XS_GAME_PID" || die "the installed game still runs ${XS_TIMEOUT}s after SIGTERM"
status=0
wait "$XS_GAME_PID" || status=$?
XS_GAME_PID=
expect_eq "the installed game's exit status after SIGTERM" 0 "$status"
ini=/home/$player/.config/corvil/corvil.ini
if [ -f "$system$ini" ]; then
    pass "the settings went to ~/.config/corvil/corvil.ini"
    grep -q '^XPOS=-\?[0-9][0-9]*' "$system$ini" || fail "no XPOS=<twips> in $ini: $(cat "$system$ini")"
    expect_eq "owner of the settings file" "$player" "$(in_system stat -c %U "$ini")"
else
    fail "no settings file $ini in the player's home, only: $(find "$system/home/$player" -type f)"
fi
expect_eq "files beside the installed game" "corvil" "$(cd "$system/usr/games" && compgen -G '*corvil*')"
xs_stop

echo "== apt-get remove --purge"
apt_in_system remove --purge "$package" >>"$work/apt.log" 2>&1 ||
    { tail -n 30 "$work/apt.log" >&2; die "apt-get remove --purge $package failed"; }
expect_eq "dpkg's knowledge of $package after the purge" "" \
    "$(in_system dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)"
# A directory may stay when another package owns it too; nothing else may.
left=()
while read -r path; do
    if [ -d "$system$path" ] && [ ! -L "$system$path" ]; then
        in_system dpkg -S "$path" >/dev/null 2>&1 || left+=("$path/")
    elif [ -e "$system$path" ] || [ -L "$system$path" ]; then
        left+=("$path")
    fi
done <"$work/package.files"
expect_eq "files of the package left after the purge ($(wc -l <"$work/package.files") listed)" "" \
    "${left[*]}"
found=$(component purged || true)
expect_eq "appstreamcli after the purge" "" "$(grep '^Identifier:' <<<"$found" || true)"
if [ -f "$system$ini" ]; then
    pass "the player's own settings file stays, as with every program"
else
    fail "the player's settings file $ini is gone after the purge"
fi

echo "== this machine, untouched"
if [ "$(machine_packages)" = "$packages_before" ]; then
    pass "dpkg -l on this machine is as it was"
else
    fail "dpkg -l on this machine changed: $(diff <(echo "$packages_before") <(machine_packages))"
fi
if [ "$(machine_games)" = "$games_before" ]; then
    pass "/usr/games on this machine is as it was"
else
    fail "/usr/games on this machine changed: $(diff <(echo "$games_before") <(machine_games))"
fi

finish_checks
