#!/usr/bin/env bash
# Sets up the machine, builds the program, puts the sample store beside it when no store is
# there yet, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELVANE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -e build/bin/Trelvane.db ]; then
  sqlite3 build/bin/Trelvane.db < sample/Trelvane.sql
fi
exec build/bin/Trelvane "$@"
