#!/bin/sh
# Picks up new and changed texts of src/ into the catalogues (lupdate -no-obsolete: a text that
# left the sources leaves them too) and lists what is still to translate.
#   translations/update.sh [BUILD_DIR]     (default: build; configured with cmake --preset default)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ -f "$build/CMakeCache.txt" ] || (cd "$here/.." && cmake --preset default >/dev/null)
cmake --build "$build" --target update_translations
grep -c 'type="unfinished"' "$here"/pondly_*.ts || true
