#!/usr/bin/env bash
# Plays the demo quelfor: installs the Debian packages that are missing (tools/setup.sh, apt-get), builds
# only the program and its archive, and starts it where the build put them, in build/demos/quelfor: the
# launcher first, then, after its OK, the show from the loading bar to its end, in a window with sound.
# Without a display (no DISPLAY or WAYLAND_DISPLAY) it runs on a virtual X server (xvfb-run) and answers the
# launcher with xdotool as a person would: Fullscreen off, then a click on OK. Without a sound device the
# sound plays into SDL's silent driver. It ends with the demo's status: 0 when the show ended (its end,
# Escape, the window closed) or the launcher was cancelled, non-zero when a failure ended it. The build runs
# as many jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one per core.
set -euo pipefail
cd "$(dirname "$0")/.."

# The part that runs on the virtual X server: the program, and the pointer on its launcher.
if [ "${1:-}" = "--on-virtual-display" ]; then
  cd build/demos/quelfor
  ./quelfor &
  program=$!
  launcher=$(timeout 60 xdotool search --sync --onlyvisible --name '^quelfor$' | head -n 1) || {
    # A program that ended before its launcher showed (a failure it has told) ends this with its status.
    if ! kill -0 "$program" 2>/dev/null; then
      status=0
      wait "$program" || status=$?
      exit $status
    fi
    echo "run: the launcher did not show" >&2
    kill "$program" 2>/dev/null || true
    exit 1
  }
  # Dialog units of the launcher's font are 7 x 14 pixels per 4 x 8: the box "Fullscreen" at 17, 215 (48 x 10),
  # the button OK at 214, 191 (95 x 23).
  xdotool mousemove --window "$launcher" 50 385 click 1
  xdotool mousemove --window "$launcher" 457 354 click 1
  echo "run: the launcher's OK pressed; the show plays for 230 seconds"
  status=0
  wait "$program" || status=$?
  exit $status
fi

bash tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quelfor quelfor-data

if ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] &&
  [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && [ -z "${SDL_AUDIODRIVER:-}" ]; then
  echo "run: no sound device; the sound plays into SDL's silent driver"
  export SDL_AUDIODRIVER=dummy
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd build/demos/quelfor
  exec ./quelfor
fi
echo "run: no display; the demo runs on a virtual X server (xvfb-run) and xdotool answers its launcher"
exec xvfb-run -a -s "-screen 0 800x600x24" bash tools/run.sh --on-virtual-display
