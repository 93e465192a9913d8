#!/usr/bin/env bash
# Installs what is missing, builds everything and starts korvan-run: a window for a few seconds with a
# picture and a sound from its archive. Without a display (no DISPLAY or WAYLAND_DISPLAY) it runs on a
# virtual X server; without a sound card the sound plays into SDL's silent driver. Arguments go to the
# program (--seconds SECONDS, --archive PATH).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
program=build/tools/korvan-run/korvan-run
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
echo "run: no display; korvan-run runs on a virtual X server (xvfb-run)"
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
