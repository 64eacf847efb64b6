#!/bin/sh
# Picks up new and changed texts of src/ into the catalogues, fills what the table of
# translations beside this script has for them, and lists what is still untranslated.
#   translations/update.sh [BUILD_DIR]     (default: build; configured with cmake --preset default)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ -f "$build/CMakeCache.txt" ] || (cd "$here/.." && cmake --preset default >/dev/null)
cmake --build "$build" --target update_translations
python3 "$here/fill.py" "$here/pending.tsv"
# Once more, so the filled files are in lupdate's own layout.
cmake --build "$build" --target update_translations >/dev/null
python3 "$here/fill.py" --check
