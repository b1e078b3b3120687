#!/usr/bin/env bash
# Package test: builds the Debian package from a copy of the source tree (its own tests run in
# the build), checks it with lintian, installs it on this machine with apt-get, starts the
# installed game from its desktop entry under Xvfb as an unprivileged player with a home of its
# own, then purges it and checks that nothing of it is left and the machine is as it was.
#
# Usage: package_test.sh <source dir>
# Needs root, or sudo without a password, for apt-get; the package must not be installed already.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/debian/control" ]; then
    echo "usage: $0 <source dir with debian/>" >&2
    exit 2
fi
source_dir=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=../e2e/x_session.bash
source "$here/../e2e/x_session.bash"
# shellcheck source=../e2e/checks.bash
source "$here/../e2e/checks.bash"
xs_require_tools Xvfb xdotool xprop
for tool in dpkg-buildpackage lintian apt-get appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

package=corvil
app_id=io.github.corvil.Corvil
# The PATH of a player's session on Debian, where the games live in /usr/games.
player_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "FAIL: needs root or sudo without a password" >&2; exit 1; }
    as_root=(sudo -n)
fi
apt() {
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"
}

# Its own failure, with what was expected and what was seen set apart.
fail() {
    echo "FAIL: $1" >&2
    if [ $# -ge 3 ]; then
        echo "  expected: $2" >&2
        echo "  seen:     $3" >&2
    fi
    failures=$((failures + 1))
}
die() {
    fail "$@"
    exit 1
}
expect_equal() { # what, expected, seen
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "$2" "$3"; fi
}

installed_packages() { dpkg-query -W -f='${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | sort; }

# One run at a time on a machine: two would install and remove the same package.
lock=/tmp/corvil-package-test.lock
exec 9>>"$lock"
chmod a+rw "$lock" 2>/dev/null || true
flock -w 1200 9 || die "another package test has held $lock for 20 minutes"

if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    die "$package is installed on this machine already; the test installs and purges it itself"
fi

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/corvil-package-test.XXXXXX")
work=$XS_TMP
chmod 755 "$work"
packages_before=$work/packages.before
installed_packages >"$packages_before"
# Purges every package installed since the test began: the game, and anything apt-get brought.
put_packages_back() {
    local added=()
    mapfile -t added < <(comm -13 "$packages_before" <(installed_packages))
    [ ${#added[@]} -eq 0 ] || apt remove --purge "${added[@]}" >>"$work/apt.log" 2>&1
}
installed_by_test=0
cleanup() {
    local status=$?
    xs_stop
    # Whatever happened, the machine goes back to the packages it had.
    if [ "$installed_by_test" -eq 1 ]; then
        put_packages_back || echo "could not purge what the test installed; see apt-get's log" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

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
# The build runs the project's tests as well (all but those with a display server of their
# own), so that the shipped binary's own build is tested; DEB_BUILD_OPTIONS=nocheck skips them.
if ! (cd "$copy" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    die "dpkg-buildpackage -us -uc -b failed"
fi
pass "dpkg-buildpackage -us -uc -b"
tested=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9][0-9]*\)$/\1/p' "$work/build.log")
[ -n "$tested" ] && [ "$tested" -gt 0 ] ||
    fail "the package build ran the tests" "100% tests passed" \
        "$(grep -E 'tests passed|tests failed' "$work/build.log" || echo "no test run")"
grep -q -- "--label-exclude 'display|package'" "$work/build.log" ||
    fail "the package build leaves out the display and package tests" "--label-exclude" "absent"
left_in=$(grep -oE 'Test +#[0-9]+: (e2e|install|wayland|package)[^ ]*' "$work/build.log" || true)
expect_equal "tests with a display server of their own, or this one, in the package build" "" \
    "$left_in"
pass "the package build ran $tested tests"
version=$(cd "$copy" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=${package}_${version}_${arch}.deb
changes=${package}_${version}_${arch}.changes
[ -f "$work/src/$deb" ] && [ -f "$work/src/$changes" ] ||
    die "no $deb and $changes" "both" "$(ls "$work/src")"

echo "== lintian"
lintian_status=0
(cd "$work/src" && lintian -I --pedantic --show-overrides --fail-on error,warning "$changes" "$deb") \
    >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian.log" || true
expect_equal "lintian's errors and warnings" "" "$(grep -E '^[EW]: ' "$work/lintian.log" || true)"
expect_equal "lintian's exit status" 0 "$lintian_status"
depends=$(dpkg-deb -f "$work/src/$deb" Depends)
expect_equal "development packages among the dependencies ($depends)" "" \
    "$(tr ',' '\n' <<<"$depends" | grep -- '-dev' || true)"

echo "== installing with apt-get"
installed_by_test=1
(cd "$work/src" && apt install "./$deb") >"$work/apt.log" 2>&1 ||
    { tail -n 30 "$work/apt.log" >&2; die "apt-get install ./$deb failed"; }
expect_equal "dpkg's status of $package" "install ok installed" \
    "$(dpkg-query -W -f='${Status}' "$package")"
dpkg -L "$package" | grep -v '^/\.$' | sort >"$work/package.files"

desktop_file=/usr/share/applications/$app_id.desktop
[ -f "$desktop_file" ] || die "no desktop entry $desktop_file"
if ! output=$(desktop-file-validate "$desktop_file" 2>&1) || [ -n "$output" ]; then
    fail "desktop-file-validate $desktop_file" "no complaint" "$output"
fi
# The command as a menu would run it: the Exec line less its field codes, through the player's PATH.
exec_line=$(sed -n 's/^Exec=//p' "$desktop_file" | sed 's/ *%[fFuUick]//g')
read -r -a exec_command <<<"$exec_line"
expect_equal "the desktop entry's command, found on a player's PATH" "/usr/games/corvil" \
    "$(PATH=$player_path command -v "${exec_command[0]}" || echo "not found")"
as_cache=$work/appstream-cache
mkdir -p "$as_cache"
component() { appstreamcli get --no-cache --cachepath "$as_cache" "$app_id" 2>&1; }
found=$(component || true)
expect_equal "appstreamcli finds the installed component" "Identifier: $app_id [desktop-application]" \
    "$(grep '^Identifier:' <<<"$found" || echo "$found")"
for size in 16x16 32x32 48x48 64x64 128x128; do
    [ -f "/usr/share/icons/hicolor/$size/apps/$app_id.png" ] ||
        fail "the component's icon in the theme at $size" "a file" "none"
done
[ -f /usr/share/man/man6/corvil.6.gz ] || fail "the manual page in section 6" "a file" "none"

echo "== the installed game, started by a player"
if [ "$(id -u)" -eq 0 ]; then
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
    player=nobody
    player_group=nogroup
else
    as_player=()
    player=$(id -un)
    player_group=$(id -gn)
fi
home=$work/player  # apart from the X helper's own home under $XS_TMP
mkdir -p "$home/runtime"
chown -R "$player:$player_group" "$home"
chmod 700 "$home" "$home/runtime"
xs_start_server
"${as_player[@]}" env -i PATH="$player_path" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
    DISPLAY="$XS_DISPLAY" LANG=C.UTF-8 "${exec_command[@]}" >"$work/game.log" 2>&1 &
XS_GAME_PID=$!
game_window() { xdotool search --onlyvisible --pid "$XS_GAME_PID" --name '^Corvil$' 2>/dev/null | head -n 1 | grep .; }
if ! window=$(xs_poll game_window); then
    cat "$work/game.log" >&2
    die "no window titled Corvil from the installed game within ${XS_TIMEOUT}s"
fi
pass "the installed game opened its window"
expect_equal "the window's WM_CLASS against StartupWMClass" \
    "WM_CLASS(STRING) = \"corvil\", \"$(sed -n 's/^StartupWMClass=//p' "$desktop_file")\"" \
    "$(xprop -id "$window" WM_CLASS)"
# SIGTERM ends the game as its close box does: it writes its position.
kill -TERM "$XS_GAME_PID"
xs_poll xs_ended "$XS_GAME_PID" || die "the installed game still runs ${XS_TIMEOUT}s after SIGTERM"
status=0
wait "$XS_GAME_PID" || status=$?
XS_GAME_PID=
expect_equal "the installed game's exit status after SIGTERM" 0 "$status"
ini=$home/.config/corvil/corvil.ini
if [ -f "$ini" ]; then
    pass "the settings went to ~/.config/corvil/corvil.ini"
    grep -q '^XPOS=-\?[0-9][0-9]*' "$ini" || fail "XPOS in $ini" "XPOS=<twips>" "$(cat "$ini")"
    expect_equal "owner of the settings file" "$player" "$(stat -c %U "$ini")"
else
    fail "the settings file in the player's home" "$ini" "$(find "$home" -type f)"
fi
expect_equal "files beside the installed game" "corvil" "$(cd /usr/games && compgen -G '*corvil*')"
xs_stop

echo "== apt-get remove --purge"
apt remove --purge "$package" >>"$work/apt.log" 2>&1 ||
    { tail -n 30 "$work/apt.log" >&2; die "apt-get remove --purge $package failed"; }
expect_equal "dpkg's knowledge of $package after the purge" "" \
    "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)"
# A directory may stay when another package owns it too; nothing else may.
left=()
while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg -S "$path" >/dev/null 2>&1 || left+=("$path/")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$work/package.files"
expect_equal "files of the package left after the purge ($(wc -l <"$work/package.files") listed)" "" \
    "${left[*]}"
found=$(component || true)
expect_equal "appstreamcli after the purge" "" "$(grep '^Identifier:' <<<"$found" || true)"
if [ -f "$ini" ]; then
    pass "the player's own settings file stays, as with every program"
else
    fail "the player's settings file after the purge" "$ini" "gone"
fi
brought=$(comm -13 "$packages_before" <(installed_packages) | tr '\n' ' ')
[ -z "$brought" ] || echo "apt-get brought these with the game; they go too: $brought"
put_packages_back || fail "purging what apt-get brought" "done" "see $work/apt.log"
expect_equal "packages on the machine that were not there before the test" "" \
    "$(comm -13 "$packages_before" <(installed_packages) | tr '\n' ' ')"
installed_by_test=0

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "PASS"
