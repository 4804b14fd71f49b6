#!/usr/bin/env bash
# Sets up the machine, checks that every include points down the layers, builds everything
# with AddressSanitizer and UndefinedBehaviorSanitizer (the benchmarks and the screenshot tool
# too, so that they keep compiling; they are not run), runs every test, then runs the fuzz
# targets for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check_layers.sh
bash scripts/check_format.sh
build=${TRELVANE_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DTRELVANE_SANITIZE=ON -DTRELVANE_WERROR=ON -DTRELVANE_TESTS=ON \
      -DTRELVANE_BENCH=ON -DTRELVANE_TOOLS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
bash scripts/fuzz.sh
