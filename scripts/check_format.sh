#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what .clang-format makes of it; lists the files.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
    echo "check_format: these files differ from .clang-format (run clang-format -i on them):" >&2
    for f in "${files[@]}"; do
        clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "  $f" >&2
    done
    exit 1
fi
echo "check_format: every source as .clang-format has it"
