#!/usr/bin/env bash
# Tests of compare_debs.sh on small packages built here: identical packages pass, and each kind of
# difference fails the comparison and is named: a file's contents, its mode, a control field, the
# build's time.
#
# Usage: compare_debs_test.sh
set -euo pipefail
here=$(dirname "$(realpath "$0")")
compare=$here/compare_debs.sh
command -v dpkg-deb >/dev/null || { echo "FAIL: dpkg-deb is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvil-compare-debs-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
epoch=1767225600

# A package tree: a control file and two files.
make_tree() { # folder
    mkdir -p "$1/DEBIAN" "$1/usr/share/sample"
    printf 'Package: sample\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@example.org>\nDescription: a sample\n' \
        >"$1/DEBIAN/control"
    echo first >"$1/usr/share/sample/first"
    echo second >"$1/usr/share/sample/second"
    chmod 644 "$1/usr/share/sample/first" "$1/usr/share/sample/second"
}
build() { # tree, package, epoch
    SOURCE_DATE_EPOCH=$3 dpkg-deb --root-owner-group -Zxz --build "$1" "$2" >/dev/null
}
make_tree "$work/base"
build "$work/base" "$work/base.deb" "$epoch"

failures=0
# Each case: its name; what it changes in a copy of the tree (a command run in it); the epoch of
# the second build; the comparison's exit status; a pattern its output holds; one it must not.
cases=(
    "the same tree, built again|true|$epoch|0|^identical: |differ"
    "a file's contents|echo changed >usr/share/sample/second|$epoch|1|^    > [0-9a-f]{32}  \./usr/share/sample/second$|differing member: control"
    "a file's mode|chmod 755 usr/share/sample/first|$epoch|1|^    > -rwxr-xr-x 0/0 .* \./usr/share/sample/first$|files whose contents differ"
    "a control field|sed -i s/^Version:.*/Version:\\ 1.1/ DEBIAN/control|$epoch|1|^differing member: control\.tar\.xz$|differing member: data"
    "the build's time|true|$((epoch + 86400))|1|^  > .* data\.tar\.xz$|files whose contents differ"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name change case_epoch expected_status present absent <<<"$case"
    rm -rf "$work/changed" "$work/changed.deb"
    cp -a "$work/base" "$work/changed"
    (cd "$work/changed" && eval "$change")
    build "$work/changed" "$work/changed.deb" "$case_epoch"
    status=0
    output=$("$compare" "$work/base.deb" "$work/changed.deb" 2>&1) || status=$?
    problems=()
    [ "$status" -eq "$expected_status" ] || problems+=("exit status $status, not $expected_status")
    grep -qE -- "$present" <<<"$output" || problems+=("no line matching /$present/")
    ! grep -qE -- "$absent" <<<"$output" || problems+=("a line matching /$absent/")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name: ${problems[*]}; the output:" >&2
        sed 's/^/  /' <<<"$output" >&2
        failures=$((failures + 1))
    fi
done
# A member that one package lacks is named too.
ar t "$work/base.deb" | grep -q '^data\.tar\.xz$' || { echo "FAIL: no data.tar.xz in the sample" >&2; exit 1; }
cp "$work/base.deb" "$work/short.deb"
ar d "$work/short.deb" data.tar.xz
status=0
output=$("$compare" "$work/base.deb" "$work/short.deb" 2>&1) || status=$?
if [ "$status" -eq 1 ] && grep -qx 'differing member: data.tar.xz (in one package only)' <<<"$output"; then
    echo "ok: a member in one package only"
else
    echo "FAIL: a member in one package only: status $status, output: $output" >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "all cases passed"
