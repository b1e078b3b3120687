#!/usr/bin/env bash
# Compares two Debian packages byte for byte. When they differ, names each differing member of the
# ar archive and, inside a differing data or control member, each differing file: the two listings
# (modes, owners, sizes, times) and the files' MD5 sums side by side, then diffoscope's account
# where diffoscope is installed.
#
# Usage: compare_debs.sh A.deb B.deb
# Exits with 0 when they are identical, 1 when they differ, 2 on bad use.
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -f "$2" ]; then
    echo "usage: $0 A.deb B.deb" >&2
    exit 2
fi
first=$(realpath "$1")
second=$(realpath "$2")
if cmp -s "$first" "$second"; then
    echo "identical: $(basename "$first"), $(stat -c %s "$first") bytes"
    exit 0
fi
echo "the packages differ: $first and $second"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvil-compare-debs.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b"
(cd "$work/a" && ar x "$first")
(cd "$work/b" && ar x "$second")
members_a=$(ar t "$first")
members_b=$(ar t "$second")
if [ "$members_a" != "$members_b" ]; then
    echo "members: $(tr '\n' ' ' <<<"$members_a")against $(tr '\n' ' ' <<<"$members_b")"
fi
# ar's own headers (a member's time, owner, mode) count too: verbose listings side by side.
if [ "$(ar tv "$first")" != "$(ar tv "$second")" ]; then
    echo "member headers differ:"
    diff <(ar tv "$first") <(ar tv "$second") | sed 's/^/  /' || true
fi
for member in $(sort -u <<<"$members_a"$'\n'"$members_b"); do
    if [ ! -f "$work/a/$member" ] || [ ! -f "$work/b/$member" ]; then
        echo "differing member: $member (in one package only)"
        continue
    fi
    cmp -s "$work/a/$member" "$work/b/$member" && continue
    echo "differing member: $member"
    case $member in
    *.tar | *.tar.*) ;;
    *)
        diff <(od -c "$work/a/$member") <(od -c "$work/b/$member") | head -n 20 | sed 's/^/  /' || true
        continue
        ;;
    esac
    listing() { tar --full-time --numeric-owner -tvf "$1" | LC_ALL=C sort -k 6; }
    if ! differences=$(diff <(listing "$work/a/$member") <(listing "$work/b/$member")); then
        echo "  its listings differ (< $first, > $second):"
        sed 's/^/    /' <<<"$differences"
    fi
    # Each file's MD5 sum, named by its path in the member.
    sums() {
        local folder=$1/${2%%.*}
        mkdir -p "$folder"
        tar -C "$folder" -xf "$1/$2"
        (cd "$folder" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
    }
    if ! differences=$(diff <(sums "$work/a" "$member") <(sums "$work/b" "$member")); then
        echo "  files whose contents differ (< $first, > $second):"
        sed 's/^/    /' <<<"$differences"
    fi
done
if command -v diffoscope >/dev/null; then
    echo "diffoscope's account:"
    diffoscope --no-progress --text - --max-text-report-size 200000 "$first" "$second" 2>&1 |
        sed 's/^/  /' || true
fi
exit 1
