#!/usr/bin/env bash
# Measures the built demo on the real clock (a benchmark, no test): runs the Google Benchmark program
# bench_demos_quelfor_show (tests/demos/quelfor/ShowBenchmark.cpp) on a virtual X server of 800 x 600. It
# starts the demo as a process with the launcher answered by the dialog script (windowed 800 x 600, vertical
# sync off) and the Present log on, and reports the seconds from the launcher's OK to the show's first frame
# (ShowStart, three starts ended after that frame) and each section's frame rate over the whole show (Show).
# Build it first: cmake --build BUILD_DIR --target bench_demos_quelfor_show (configured with
# -DKORVAN_BENCHMARKS=ON). Further arguments go to the benchmark, e.g. --benchmark_filter=ShowStart.
# Usage: bash tools/measure-show.sh [BUILD_DIR] [BENCHMARK ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
shift || true
bench=$build/tests/demos/quelfor/bench_demos_quelfor_show
if [ ! -x "$bench" ]; then
  echo "measure-show: $bench is not built (cmake --build $build --target bench_demos_quelfor_show)" >&2
  exit 1
fi
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 800x600x24" "$bench" "$@"
