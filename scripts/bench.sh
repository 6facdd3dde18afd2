#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them in the
# program's window on a simulated rack under Xvfb. Arguments go to the
# benchmark program, e.g. --benchmark_filter=EditorTick
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVESK_BUILD_BENCHMARKS=ON -DVESK_BUILD_TESTS=OFF
cmake --build build-bench -j "$(nproc)" --target vesk_bench
xvfb-run -a -s "-screen 0 2560x1440x24" build-bench/bench/vesk_bench "$@"
