#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero when any test fails.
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
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
done
exit $status
