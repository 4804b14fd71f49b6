#!/usr/bin/env bash
# Fails when a layer includes from a layer above it: core/ from store/, ui/ or app/; store/
# from ui/ or app/; ui/ from app/; the command line (cli/, beside ui/) from ui/ or app/. The
# SQLite header, and the store's header that reads statements, stay inside store/. The build
# cannot refuse these itself: every target sees the whole source tree and the system headers.
#
# Usage: scripts/check_layers.sh [source root, default the repository's]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

status=0
# refuse <folder> <pattern of what it must not include> <what the pattern means>
refuse() {
  local folder=$1 pattern=$2 meaning=$3 found
  [ -d "$folder" ] || return 0
  found=$(grep -rnE --include='*.h' --include='*.cpp' \
            "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$folder" || true)
  if [ -n "$found" ]; then
    echo "check_layers: $folder/ must not include $meaning:" >&2
    echo "$found" >&2
    status=1
  fi
}

refuse core  'store/|ui/|app/|sqlite3\.h' 'store/, ui/, app/ or sqlite3.h'
refuse store 'ui/|app/'                   'ui/ or app/'
refuse ui    'app/|sqlite3\.h|store/column_reading\.h' \
             'app/, sqlite3.h or store/column_reading.h'
refuse cli   'ui/|app/|sqlite3\.h|store/column_reading\.h' \
             'ui/, app/, sqlite3.h or store/column_reading.h'

if [ "$status" -eq 0 ]; then
  echo "check_layers: every include points down"
fi
exit "$status"
