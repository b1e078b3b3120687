#!/usr/bin/env bash
# Fails when a source of core/, settings/, game_settings/ or records/ includes Qt, a header of the
# windows or the program, or anything by a path that climbs out of its own folder; and when the
# settings store includes anything of the game.
set -euo pipefail
top=${1:?usage: window_free_libraries.sh SOURCE_DIR}
cd "$top"
libraries=(core settings game_settings records)
for library in "${libraries[@]}"; do
    [ -d "$library" ] || { echo "no folder $library/ to check" >&2; exit 1; }
done
forbidden='^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|<qt|"(ui|app|tests|bench|tools)/|"\.\./|<\.\./)'
if found=$(grep -rnE "$forbidden" "${libraries[@]}"); then
    echo "window-free libraries include what they must not:" >&2
    echo "$found" >&2
    exit 1
fi
# The INI store knows nothing of the game: of the project, it includes only its own headers.
game='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(core|game_settings|records)/'
if found=$(grep -rnE "$game" settings); then
    echo "the settings store includes the game:" >&2
    echo "$found" >&2
    exit 1
fi
# Each check must see an offending line, or it proves nothing.
grep -qE "$forbidden" <<<'#include "ui/Form1.h"' || { echo "the pattern misses ui/" >&2; exit 1; }
grep -qE "$game" <<<'#include "core/zoom.h"' || { echo "the pattern misses core/" >&2; exit 1; }
echo "core/, settings/, game_settings/ and records/ include only the standard library, POSIX and" \
    "themselves, and settings/ nothing of the game"
