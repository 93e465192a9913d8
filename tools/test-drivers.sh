#!/usr/bin/env bash
# Runs the built suite (ctest of BUILD_DIR, build by default) on two more of Mesa's GL drivers than the one
# the tests run on by themselves (llvmpipe): softpipe, and zink, GL on Vulkan, over lavapipe. Further
# arguments go to ctest (e.g. -j 4 or -R PATTERN). Installs Mesa's Vulkan drivers first when they are
# missing; says each driver's result and exits non-zero when a test failed on either. Arguments that
# select no test are refused with status 1 before anything runs.
#   bash tools/test-drivers.sh [BUILD_DIR] [CTEST_ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "test-drivers: $build is no build folder with tests (cmake -S . -B $build -G Ninja, then build it)" >&2
  exit 2
fi
build=$(cd "$build" && pwd)

# A filter that matches no test is a mistake to tell, not a pass: before anything is installed or run.
listed=$(cd "$build" && ctest -N "$@" | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
if [ "${listed:-0}" -eq 0 ]; then
  echo "test-drivers: no test in $build matches the arguments given to ctest${*:+ ($*)}; nothing was run" >&2
  exit 1
fi

# lavapipe, the Vulkan driver that zink draws with.
if ! dpkg-query -W -f='${Status}' mesa-vulkan-drivers 2>/dev/null | grep -q "install ok installed"; then
  echo "test-drivers: installing mesa-vulkan-drivers"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends mesa-vulkan-drivers
fi

# Without a runtime folder of its own lavapipe writes an error line to stderr, which tests that read
# stderr would see.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/korvan-drivers.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

status=0
run() {
  local driver=$1
  shift
  echo "== $driver"
  if (cd "$build" && env "$@" ctest --output-on-failure --no-tests=error "${ctest_args[@]}"); then
    results+=("$driver: every test passed")
  else
    results+=("$driver: tests failed")
    status=1
  fi
}

ctest_args=("$@")
results=()
run softpipe GALLIUM_DRIVER=softpipe
# GALLIUM_DRIVER=zink does not reach an X window; the loader override does.
run zink LIBGL_ALWAYS_SOFTWARE=1 MESA_LOADER_DRIVER_OVERRIDE=zink XDG_RUNTIME_DIR="$runtime"
printf '%s\n' "${results[@]}"
exit $status
