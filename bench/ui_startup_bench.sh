#!/usr/bin/env bash
# Start-up benchmark: the time from launching the program until its window is shown and the
# event loop is idle, and the peak memory, against a minimal Qt Widgets program that shows an
# empty window of the same size. Both run alternately under one X virtual frame buffer.
# A second figure launches the real Trelvane and polls the X server until its window is mapped.
#
# Usage: bench/ui_startup_bench.sh [release build dir, default build-ui-rel] [runs, default 10]
# The build dir must hold ui_startup_trelvane, ui_startup_minimal and Trelvane
# (-DCMAKE_BUILD_TYPE=Release -DTRELVANE_BENCH=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ui-rel}
runs=${2:-10}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$runs"
fi
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }

# One probe run: prints "<milliseconds> <peak RSS in KiB>".
probe() {
    local start idle
    start=$(now)
    idle=$(/usr/bin/time -v -o "$work/time" "$bin/$1")
    echo "$(( (idle - start) / 1000 )) $(awk '/Maximum resident/ {print $NF}' "$work/time")" |
        awk '{printf "%.1f %d\n", $1 / 1000, $2}'
}

# The real program: launch, wait until its window is viewable, then end it.
real() {
    local start id="" pid
    start=$(now)
    /usr/bin/time -v -o "$work/real" "$bin/Trelvane" &
    pid=$!
    while :; do
        if [ -z "$id" ]; then
            id=$(xwininfo -root -children 2>/dev/null | awk '/FastScript/ {print $1; exit}')
        fi
        if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then break; fi
    done
    local mapped
    mapped=$(now)
    sleep 0.3
    pkill -TERM -P "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$(( (mapped - start) / 1000 )) $(awk '/Maximum resident/ {print $NF}' "$work/real")" |
        awk '{printf "%.1f %d\n", $1 / 1000, $2}'
}

: >"$work/minimal"
: >"$work/trelvane"
: >"$work/mapped"
probe ui_startup_minimal >/dev/null # warm the caches once for both
probe ui_startup_trelvane >/dev/null
for _ in $(seq "$runs"); do
    probe ui_startup_minimal >>"$work/minimal"
    probe ui_startup_trelvane >>"$work/trelvane"
done
for _ in $(seq 3); do real >>"$work/mapped"; done

median() { sort -n "$1" | awk '{t[NR] = $1} END {print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2}'; }
summary() { # label file
    sort -n "$2" | awk -v label="$1" -v med="$(median "$2")" '{t[NR] = $1; m = ($2 > m ? $2 : m)}
        END {printf "%-36s median %7.1f ms  min %7.1f ms  max %7.1f ms  peak RSS %6.1f MiB\n",
                    label, med, t[1], t[NR], m / 1024}'
}
echo "Start-up until shown and idle, $runs runs each, alternating, under Xvfb:"
summary "minimal Qt Widgets program" "$work/minimal"
summary "Trelvane start-up steps" "$work/trelvane"
awk -v a="$(median "$work/trelvane")" -v b="$(median "$work/minimal")" \
    'BEGIN {printf "ratio of medians: %.2f (target <= 1.5)\n", a / b}'
echo "The real Trelvane, launch until its window is mapped (polled), 3 runs:"
summary "Trelvane" "$work/mapped"
