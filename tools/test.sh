#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz targets (clang, libFuzzer) without
# running them. Exits non-zero when any test fails or a fuzz target does not build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

jobs=$(nproc)
status=0
for config in build:OFF build-asan:ON; do
  dir=${config%%:*}
  sanitize=${config##*:}
  echo "== $dir (sanitizers $sanitize)"
  cmake -S . -B "$dir" -G Ninja -DKORVAN_SANITIZE="$sanitize" -DKORVAN_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  # A test that fails is run once more: the sound and window tests run against real-time drivers and
  # can miss a deadline when every core is busy; a real fault fails both times.
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900 --repeat until-pass:2) || status=1
done
echo "== build-fuzz (fuzz targets, built only)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKORVAN_FUZZ=ON -DKORVAN_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers || status=1
exit $status
