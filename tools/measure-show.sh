#!/usr/bin/env bash
# Measures the built demo on the real clock (a benchmark, no test): a scripted start (launcher answered by
# the dialog script, windowed 800 x 600 on a virtual X server of that size) with the Present log; prints the
# time from the start of the program to the show's first frame (an upper bound of OK to the first frame:
# the launcher is answered at once) and the frame rate in each section of demos/quelfor/sync/sections.txt.
# Usage: bash tools/measure-show.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
sections=$PWD/demos/quelfor/sync/sections.txt
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/demos/quelfor/quelfor.vxq" "$folder/"
bars=$(grep -vc '^#' demos/quelfor/loading/progressbar.txt)
cat >"$folder/play.sh" <<PLAY
python3 -c 'import time; print("%.9f" % time.monotonic())' >"$folder/start.txt"
exec "$build/demos/quelfor/quelfor"
PLAY
(cd "$folder" && KORVAN_TEST_PRESENT_LOG="$folder/presents.txt" KORVAN_TEST_UI="uncheck 1005;uncheck 1006;select 1002 800x600;click 1" \
   SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 800x600x24" bash "$folder/play.sh")
# The show's first frame is the Present after the bar's frames and the one that ends loading.
awk -v start="$(cat "$folder/start.txt")" -v first=$((bars + 2)) -v sections="$sections" '
  BEGIN { bar = 4 * 60 / 140; n = 0
          while ((getline line < sections) > 0) { if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
            split(line, f); from[n] = f[1] * bar; to[n] = (f[1] + f[2]) * bar; if (to[n] > 230) to[n] = 230; name[n] = f[3] " " f[4]; n++ } }
  NR == first { t0 = $1; printf "start of the program to the first frame of the show: %.3f s\n", t0 - start }
  NR >= first { t = $1 - t0; for (i = 0; i < n; i++) if (t >= from[i] && t < to[i]) count[i]++ }
  END { for (i = 0; i < n; i++) printf "part %s: %.1f frames per second\n", name[i], count[i] / (to[i] - from[i]) }
' "$folder/presents.txt"
