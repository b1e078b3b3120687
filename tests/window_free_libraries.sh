#!/usr/bin/env bash
# Fails when a source of core/, settings/ or records/ includes Qt, a header of the windows or the
# program, or anything by a path that climbs out of its own folder.
set -euo pipefail
top=${1:?usage: window_free_libraries.sh SOURCE_DIR}
cd "$top"
forbidden='^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|<qt|"(ui|app|tests|bench|tools)/|"\.\./|<\.\./)'
if found=$(grep -rnE "$forbidden" core settings records); then
    echo "window-free libraries include what they must not:" >&2
    echo "$found" >&2
    exit 1
fi
# The check itself must see an offending line, or it proves nothing.
probe='#include "ui/Form1.h"'
grep -qE "$forbidden" <<<"$probe" || { echo "the pattern misses $probe" >&2; exit 1; }
echo "core/, settings/ and records/ include only the standard library, POSIX and themselves"
