#!/usr/bin/env bash
# Runs a test in a locale that this machine may not have generated (ja_JP.UTF-8, a Japanese
# player's): compiled with localedef into a folder of the run's own and named by LOCPATH, so that
# nothing of the machine changes. C.UTF-8 is copied beside it, since LOCPATH replaces the
# machine's folder of locales.
# Usage: in_locale.sh LOCALE COMMAND [ARGUMENT...]     (LOCALE as ja_JP.UTF-8: language, charset)
set -euo pipefail

[ $# -ge 2 ] && [[ $1 =~ ^([a-z]+_[A-Z]+)\.(UTF-8)$ ]] || {
    echo "usage: $0 LANGUAGE_TERRITORY.UTF-8 COMMAND [ARGUMENT...]" >&2
    exit 2
}
locale_name=$1 source_name=${BASH_REMATCH[1]} charset=${BASH_REMATCH[2]}
shift
skip() {
    echo "skipped: $*"
    exit 77
}
command -v localedef >/dev/null || skip "needs localedef (libc-bin) to make $locale_name"
[ -f "/usr/share/i18n/locales/$source_name" ] ||
    skip "needs the locale sources of $source_name (scripts/install-deps test installs locales)"
[ -d /usr/lib/locale/C.utf8 ] || skip "needs the C.UTF-8 locale in /usr/lib/locale/C.utf8"

locales=$(mktemp -d "${TMPDIR:-/tmp}/corvil-locale.XXXXXX")
trap 'rm -rf "$locales"' EXIT
cp -R /usr/lib/locale/C.utf8 "$locales/C.utf8"
if ! output=$(localedef -i "$source_name" -f "$charset" "$locales/$locale_name" 2>&1); then
    echo "$output" >&2
    echo "FAIL: localedef could not make $locale_name" >&2
    exit 1
fi
# The proof that the locale is the one asked for: its own name for the character set, and a
# Japanese month name where C.UTF-8 gives an English one.
codeset=$(LOCPATH=$locales LC_ALL=$locale_name locale charmap 2>&1)
[ "$codeset" = UTF-8 ] || { echo "FAIL: $locale_name has the charmap '$codeset'" >&2; exit 1; }
echo "== in $locale_name: $* (month names: $(LOCPATH=$locales LC_ALL=$locale_name locale mon | cut -d';' -f1))"
unset LANGUAGE "${!LC_@}"
export LOCPATH=$locales LANG=$locale_name
status=0
"$@" || status=$?
exit "$status"
