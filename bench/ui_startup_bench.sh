#!/usr/bin/env bash
# Start-up benchmark: the time from launching the program until its window is shown and the
# event loop is idle, and the peak memory, against a minimal Qt Widgets program that shows an
# empty window of the same size, and against the same window holding one plain QScintilla editor
# with the sample script (the least a window showing a script in such an editor pays). They run
# in turn under one X virtual frame buffer, each launch after a pause: a launch that follows the
# previous program's exit at once overlaps its teardown, which slows both programs (the minimal
# one by a third) and flatters the ratio. That back-to-back figure is printed too, as it was
# measured before.
# Another figure launches the real Trelvane (and the minimal program) and takes the moment its
# window is mapped, seen by xev; Trelvane's peak memory comes from that run.
# The last measures from outside, as a user's machine sees it, the program as installed (the
# program folder): ui_startup_idle launches it and the two probes (kept open) in alternating
# rounds and polls each process's CPU until it has been idle 0.5 s, with accessibility off;
# it prints each round's ratio to the one-editor window, in time until idle, CPU time and peak
# memory, then the medians and the spread.
#
# Usage: bench/ui_startup_bench.sh [release build dir, default build-ui-rel] [runs, default 10]
# Builds what it runs there first (Release, -DTRELVANE_BENCH=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ui-rel}
runs=${2:-10}
if [ -z "${DISPLAY:-}" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BENCH=ON \
          -DTRELVANE_TESTS=OFF >/dev/null
    flock /tmp/trelvane-build.lock cmake --build "$build" -j2 >/dev/null # the folder's files too
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$runs"
fi
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" # Qt wants one; a fresh one keeps the runs alike
mkdir -m 700 "$XDG_RUNTIME_DIR"
now() { date +%s%N; }

# One probe run: prints "<milliseconds> <peak RSS in KiB>".
probe() {
    local start idle
    start=$(now)
    idle=$(/usr/bin/time -v -o "$work/time" "$bin/$1")
    echo "$(( (idle - start) / 1000 )) $(awk '/Maximum resident/ {print $NF}' "$work/time")" |
        awk '{printf "%.1f %d\n", $1 / 1000, $2}'
}

# Launch until the window is mapped, seen by one xev watching the root window (no polling):
# prints "<milliseconds> <peak RSS in KiB>". The program is ended once it is mapped, unless it
# ends by itself.
mapped() {
    local start mapped_at pid line
    coproc XEV { exec xev -root -event substructure; }
    sleep 0.3 # xev is listening
    start=$(now)
    /usr/bin/time -v -o "$work/mapped_time" "$bin/$1" >/dev/null &
    pid=$!
    while read -r line <&"${XEV[0]}"; do
        case "$line" in MapNotify*) mapped_at=$(now) && break ;; esac
    done
    sleep 0.3
    pkill -TERM -P "$pid" 2>/dev/null || true # the program under /usr/bin/time, by its parent
    wait "$pid" 2>/dev/null || true
    kill "$XEV_PID" 2>/dev/null || true
    wait "$XEV_PID" 2>/dev/null || true
    echo "$(( (mapped_at - start) / 1000 )) $(awk '/Maximum resident/ {print $NF}' "$work/mapped_time")" |
        awk '{printf "%.1f %d\n", $1 / 1000, $2}'
}

settle() { sleep 0.3; }
ship="$work/ship"
cmake --install "$build" --prefix "$ship" >/dev/null

for f in minimal editor trelvane minimal_b2b trelvane_b2b minimal_mapped trelvane_mapped; do
    : >"$work/$f"
done
probe ui_startup_minimal >/dev/null # warm the caches once for all
probe ui_startup_one_editor >/dev/null
probe ui_startup_trelvane >/dev/null
for _ in $(seq "$runs"); do
    settle && probe ui_startup_minimal >>"$work/minimal"
    settle && probe ui_startup_one_editor >>"$work/editor"
    settle && probe ui_startup_trelvane >>"$work/trelvane"
done
for _ in $(seq "$runs"); do
    probe ui_startup_minimal >>"$work/minimal_b2b"
    probe ui_startup_trelvane >>"$work/trelvane_b2b"
done
for _ in $(seq "$runs"); do
    mapped ui_startup_minimal >>"$work/minimal_mapped"
    mapped Trelvane >>"$work/trelvane_mapped"
done

median() { sort -n "$1" | awk '{t[NR] = $1} END {print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2}'; }
summary() { # label file
    sort -n "$2" | awk -v label="$1" -v med="$(median "$2")" '{t[NR] = $1; m = ($2 > m ? $2 : m)}
        END {printf "%-40s median %7.1f ms  min %7.1f ms  max %7.1f ms  peak RSS %6.1f MiB\n",
                    label, med, t[1], t[NR], m / 1024}'
}
ratio() { # label numerator denominator
    awk -v l="$1" -v a="$(median "$2")" -v b="$(median "$3")" 'BEGIN {printf "%-58s %.2f\n", l, a / b}'
}
echo "Start-up until shown and idle, $runs runs each, in turn, a pause before each, under Xvfb:"
summary "minimal Qt Widgets program" "$work/minimal"
summary "one plain editor with the sample script" "$work/editor"
summary "Trelvane start-up steps" "$work/trelvane"
ratio "ratio of medians, Trelvane to minimal (target <= 1.4):" "$work/trelvane" "$work/minimal"
ratio "ratio of medians, one plain editor to minimal:" "$work/editor" "$work/minimal"
ratio "ratio of medians, Trelvane to one plain editor:" "$work/trelvane" "$work/editor"
echo "The same back to back, each launch as soon as the other program has exited:"
summary "minimal Qt Widgets program" "$work/minimal_b2b"
summary "Trelvane start-up steps" "$work/trelvane_b2b"
ratio "ratio of medians:" "$work/trelvane_b2b" "$work/minimal_b2b"
echo "Launch until the window is mapped (seen from outside by xev), $runs runs each:"
summary "minimal Qt Widgets program" "$work/minimal_mapped"
summary "Trelvane (the program itself)" "$work/trelvane_mapped"
ratio "ratio of medians:" "$work/trelvane_mapped" "$work/minimal_mapped"
echo "From outside until idle, the installed program, $runs rounds alternating (Xvfb, accessibility off):"
"$bin/ui_startup_idle" "$runs" "$ship/Trelvane" "$bin/ui_startup_minimal" "$bin/ui_startup_one_editor"
