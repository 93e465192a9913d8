#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the executables of the threaded tests with
# ThreadSanitizer and runs them; then builds the fuzz targets (clang, libFuzzer) and runs each once over
# its seeds. Exits non-zero when any test fails, a fuzz target does not build or one fails on a seed; the
# last lines it prints then name what failed, with the end of each failed test's output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

# What failed, told once more at the end, where a reader of only the last lines of the run finds it.
failures=()
# The failed tests of the CTest run in the build folder, each with the last lines of its output.
collect_failures() {
  local dir=$1 list=$1/Testing/Temporary/LastTestsFailed.log log=$1/Testing/Temporary/LastTest.log
  [ -s "$list" ] || return 0
  local line name shown=0
  while IFS= read -r line; do
    name=${line#*:}
    if [ $shown -lt 4 ]; then
      failures+=("-- $dir: $name, the end of its output:")
      # The test's output lies between "Output:" and "<end of output>" in the block that its own
      # "N/M Testing: NAME" line opens.
      mapfile -t -O "${#failures[@]}" failures < <(awk -v name="$name" '
        /^[0-9]+\/[0-9]+ Testing: / { inside = substr($0, index($0, "Testing: ") + 9) == name; output = 0; next }
        inside && /^<end of output>$/ { output = 0; next }
        inside && output { print }
        inside && /^Output:$/ { output = 1; getline }' "$log" | tail -n 25)
      shown=$((shown + 1))
    else
      failures+=("-- $dir: $name")
    fi
  done <"$list"
}

jobs=$(nproc)
status=0
for config in build:OFF build-asan:ON; do
  dir=${config%%:*}
  sanitize=${config##*:}
  echo "== $dir (sanitizers $sanitize)"
  cmake -S . -B "$dir" -G Ninja -DKORVAN_SANITIZE="$sanitize" -DKORVAN_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
  collect_failures "$dir"
done

# Every test executable run whole once, as one process (the entries of build/whole): a test that leaves
# program-wide state behind fails a later test of its executable there. In the normal build alone (some
# three minutes on two cores): a test leaves the same state behind in the sanitizer build, whose run whole
# takes three times as long.
echo "== build/whole (every test executable run whole)"
rm -f build/whole/Testing/Temporary/LastTestsFailed.log
(cd build/whole && ctest --output-on-failure -j "$jobs" --timeout 1800) || status=1
collect_failures build/whole

# The test folders whose code runs on threads of its own: threads and mutexes of the platform layer and of
# the stand-in, the sound mixer and its output, the streaming audio outlet, DirectInput's reader.
threaded=(compat_win32 korvan_platform compat_dsound korvan_sound korvan2utils_audio korvan2utils_audio_waitfailure
  compat_dinput)
echo "== build-tsan (threaded tests under ThreadSanitizer)"
cmake -S . -B build-tsan -G Ninja -DKORVAN_TSAN=ON -DKORVAN_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target "${threaded[@]/#/test_}" static_tables_order
pattern=$(IFS='|'; echo "^(${threaded[*]})\\.")
rm -f build-tsan/Testing/Temporary/LastTestsFailed.log
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 900 -R "$pattern") || status=1
collect_failures build-tsan

echo "== build-fuzz (fuzz targets, each run once over its seeds)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKORVAN_FUZZ=ON -DKORVAN_BENCHMARKS=OFF >/dev/null
if cmake --build build-fuzz -j "$jobs" --target fuzzers; then
  seeds=build-fuzz/seeds
  rm -rf "$seeds"
  if ! build-fuzz/tests/fuzz/fuzz_seeds "$seeds"; then
    failures+=("-- build-fuzz: the seeds could not be written (fuzz_seeds)")
    status=1
  fi
  # A target without a seed folder runs the empty input alone; one with long inputs runs them too.
  for target in png jpeg tga hdr xml wav ogg zip syncdata progressbar timeline zeb wyn wynml collada layout; do
    corpus=()
    if [ -d "$seeds/$target" ]; then corpus=("$seeds/$target"); fi
    if [ -d "$seeds/long/$target" ]; then corpus+=("$seeds/long/$target"); fi
    if ! LSAN_OPTIONS=suppressions=tests/lsan.supp SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "build-fuzz/tests/fuzz/fuzz_$target" -runs=0 -rss_limit_mb=2048 -timeout=60 "${corpus[@]}" \
      >"build-fuzz/fuzz_$target.log" 2>&1; then
      echo "fuzz_$target failed on its seeds:"
      tail -n 40 "build-fuzz/fuzz_$target.log"
      failures+=("-- build-fuzz: fuzz_$target failed on its seeds (build-fuzz/fuzz_$target.log)")
      status=1
    fi
  done
else
  failures+=("-- build-fuzz: the fuzz targets did not build")
  status=1
fi

if [ ${#failures[@]} -gt 0 ]; then
  echo "== what failed"
  printf '%s\n' "${failures[@]}"
fi
exit $status
