#!/usr/bin/env bash
# The set-up and helper scripts as a contributor meets them, with stand-ins for the programs that
# would change the machine or take minutes (dpkg-query, apt-get, cmake): install-deps without
# root or sudo, the whole help of screenshot, and no link left behind by build-fuzzers.
# Usage: scripts_test.sh <source dir>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <source dir>" >&2; exit 2; }
source_dir=$(realpath "$1")
# shellcheck source=../e2e/checks.bash
source "$source_dir/tests/e2e/checks.bash"
work=$(mktemp -d "${TMPDIR:-/tmp}/corvil-scripts-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A PATH of the tools these scripts use, without sudo; id says "not root", dpkg-query finds
# nothing installed, and apt-get notes that it was called.
bin=$work/bin
mkdir "$bin"
for tool in bash env grep sed cat dirname realpath md5sum cut printf ln rm; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\necho "$0 $*" >>"%s/called"\n' "$work" >"$bin/apt-get"
cp "$bin/apt-get" "$bin/cmake"
chmod +x "$bin/id" "$bin/dpkg-query" "$bin/apt-get" "$bin/cmake"

echo "== install-deps without root or sudo, with packages missing"
status=0
output=$(PATH=$bin "$bin/bash" "$source_dir/scripts/install-deps" play 2>&1) || status=$?
expect_eq "its exit status" 1 "$status"
missing=$(sed -n 's/^scripts\/install-deps: missing Debian packages: //p' <<<"$output")
[[ $missing == "cmake ninja-build "* ]] || fail "it does not name the missing packages: $output"
grep -qxF "  apt-get install $missing" <<<"$output" ||
    fail "it does not give the one command for root, for those packages: $output"
expect_eq "what it called" "" "$(cat "$work/called" 2>/dev/null)"

echo "== screenshot --help"
help=$("$source_dir/scripts/screenshot" --help)
expect_eq "its first line" \
    "Usage: scripts/screenshot [--popup | --cursor | --selected | --records | --keys | --locked]" \
    "$(head -n 1 <<<"$help")"
expect_eq "its last line, the end of a sentence" "file of the user's is read or written." \
    "$(tail -n 1 <<<"$help")"
for option in --popup --cursor --selected --records --keys --locked --zoom CORVIL OUTPUT; do
    grep -q -- "^  $option " <<<"$help" || fail "the help does not explain $option"
done

echo "== build-fuzzers"
link=/tmp/corvil-fuzz-$(printf %s "$source_dir" | md5sum | cut -c1-12)
if [ -e "$link" ] || [ -L "$link" ]; then
    fail "$link is there before the build: another build of this clone is running"
else
    status=0
    (cd "$source_dir" && PATH=$bin "$bin/bash" scripts/build-fuzzers >/dev/null 2>&1) || status=$?
    expect_eq "its exit status, with a stand-in cmake" 0 "$status"
    grep -q "cmake -S $link --preset fuzz" "$work/called" ||
        fail "it did not configure through $link: $(cat "$work/called")"
    if [ -e "$link" ] || [ -L "$link" ]; then
        fail "build-fuzzers left $link behind"
    else
        pass "build-fuzzers leaves no link in /tmp"
    fi
fi
finish_checks
