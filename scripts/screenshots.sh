#!/usr/bin/env bash
# Writes pictures of both tabs of the main window to docs/screenshots/ (files_tab.png;
# db_tab.png and bottom_strip.png after a parse on the sample store sample/Trelvane.sql;
# unresolved_mark.png after a parse of a script naming a library the store lacks, its tooltip
# shown), drawn under an X virtual frame buffer with the fonts a user's desktop has.
# Builds the screenshot maker in a release build dir (default build-ui-rel).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TRELVANE_REL_BUILD:-build-ui-rel}
out=docs/screenshots
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELVANE_TOOLS=ON \
      -DTRELVANE_TESTS=OFF >/dev/null
flock /tmp/trelvane-build.lock cmake --build "$build" --target ui_screenshots -j2 >/dev/null
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/ui_screenshots" "$out" sample/Trelvane.sql
