#!/usr/bin/env bash
# Measures the built demo on the real clock (a benchmark, no test): runs the Google Benchmark program
# bench_demos_quelfor_show (tests/demos/quelfor/ShowBenchmark.cpp) on a virtual X server of 800 x 600. It
# starts the demo as a process with the launcher answered by the dialog script (windowed 800 x 600, vertical
# sync off) and the Present log on, and reports the seconds from the launcher's OK to the show's first frame
# (ShowStart, three starts ended after that frame) and each section's frame rate over the whole show (Show).
# It first builds the benchmark, the program and its archive in BUILD_DIR (build by default) as the sources
# stand, with the benchmarks switched on there (tools/test.sh switches them off in its folders), so that
# what it runs is never older than the sources. Further arguments go to the benchmark, e.g.
# --benchmark_filter=ShowStart.
# Usage: bash tools/measure-show.sh [BUILD_DIR] [BENCHMARK ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
-h | --help)
  sed -n '2,/^# Usage/s/^# \{0,1\}//p' "$0"
  exit 0
  ;;
esac
# A first argument beginning with '-' is the benchmark's: the build folder is then the default.
build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
fi
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DKORVAN_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target bench_demos_quelfor_show
bench=$(realpath "$build")/tests/demos/quelfor/bench_demos_quelfor_show
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 800x600x24" "$bench" "$@"
