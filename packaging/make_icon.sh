#!/usr/bin/env bash
# Draws the program's icon, trelvane.png (64 x 64): a script page with the parse button's red
# arrow. Run by hand after a change; the PNG is kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 64x64 xc:none \
  -fill '#fdfdf8' -stroke '#5a5a5a' -strokewidth 2 \
  -draw "path 'M 8,4 L 38,4 L 50,16 L 50,60 L 8,60 Z'" \
  -fill '#d8d8d0' -draw "path 'M 38,4 L 38,16 L 50,16 Z'" \
  -stroke '#1f5fa8' -strokewidth 3 -draw "line 14,24 34,24" -draw "line 14,32 28,32" \
  -stroke '#008080' -draw "line 14,40 32,40" -stroke '#1f5fa8' -draw "line 14,48 26,48" \
  -fill '#d42020' -stroke '#000000' -strokewidth 1.5 \
  -draw "path 'M 27,38 L 43,38 L 43,30 L 59,45 L 43,60 L 43,52 L 27,52 Z'" \
  -strip PNG32:trelvane.png
