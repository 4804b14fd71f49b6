#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (TRELVANE_FUZZ_SECONDS,
# default 60 under CI, else 10; 0 skips fuzzing). Every target first replays its seeds and its
# kept regression cases (fuzz/regressions/<target>/); any finding fails the run, and its input is
# left in build-fuzz/artifacts/ to be copied into fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
default=10
if [ "${CI:-}" = "true" ]; then default=60; fi
seconds=${TRELVANE_FUZZ_SECONDS:-$default}
if [ "$seconds" = "0" ]; then exit 0; fi

build=${TRELVANE_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRELVANE_FUZZ=ON -DTRELVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
status=0
for target in split_join_fuzz name_value_fuzz expansion_fuzz uses_walk_fuzz save_encoder_fuzz \
    manifest_fuzz; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/$target.log"
    if "$build/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$target-" \
        "$corpus" "fuzz/corpus/$target" "fuzz/regressions/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        units=$(find "$corpus" "fuzz/corpus/$target" -type f | wc -l)
        echo "fuzz: $target: $runs runs in ${seconds}s, $rate exec/s, corpus $units inputs"
    else
        echo "fuzz: $target FOUND A FAULT; the input is in $build/artifacts/" >&2
        tail -40 "$log" >&2
        status=1
    fi
done
exit $status
