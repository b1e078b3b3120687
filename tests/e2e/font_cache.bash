#!/usr/bin/env bash
# A font cache of a run's own, shared by every program the run starts: sourced for
# make_font_cache, or run as `font_cache.bash DIR`, which makes one and prints its fontconfig file.
#
# Every program the tests and scripts start has a fresh XDG_CACHE_HOME, so where the system's
# cache (/var/cache/fontconfig) is unreadable to the player, each of them scanned every font anew,
# and a scan with every core busy outlasted a test's wait for a window; a player cannot mend the
# system's cache. A cache made here once is read first, whatever the system's holds.

# Makes the cache in DIR (made if missing, left readable by everyone, since some tests run their
# programs as "nobody") and prints the path of the fontconfig file that reads it first and then
# the system's configuration. A listing of the fonts writes here the cache of each font folder
# whose cache it cannot read elsewhere: the caller's own caches are out of its sight, and so, for
# root, who can read every cache, is the system's, behind an empty folder in a mount namespace of
# the listing's own (without one, root's programs read the system's cache, as before). fc-cache is
# not used: it deletes a folder's cache from every cache folder, the system's too, when it finds
# its own new one not valid, as it does now and then.
make_font_cache() {
    local dir listing
    dir=$(realpath -m "$1")
    mkdir -p "$dir/cache" "$dir/listing" || return 1
    cat >"$dir/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$dir/cache</cachedir>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
</fontconfig>
EOF
    listing=(env HOME="$dir/listing" XDG_CACHE_HOME="$dir/listing" FONTCONFIG_FILE="$dir/fonts.conf"
        fc-list)
    if [ "$(id -u)" -eq 0 ] && [ -d /var/cache/fontconfig ] &&
        unshare --mount --propagation private true 2>/dev/null; then
        listing=(unshare --mount --propagation private sh -c
            'mount -t tmpfs -o mode=755 tmpfs /var/cache/fontconfig && exec "$@"' sh "${listing[@]}")
    fi
    if ! "${listing[@]}" >/dev/null 2>"$dir/fontconfig.log" || [ -s "$dir/fontconfig.log" ]; then
        echo "fontconfig could not make a font cache in $dir:" >&2
        cat "$dir/fontconfig.log" >&2
        return 1
    fi
    rm -rf "$dir/listing"
    chmod -R a+rX "$dir"
    echo "$dir/fonts.conf"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    if [ $# -ne 1 ]; then
        echo "usage: $0 DIR" >&2
        exit 2
    fi
    make_font_cache "$1"
fi
