#!/usr/bin/env bash
# Measures the loading bar's costs and writes them to demos/quelfor/loading/progressbar.txt: a scripted
# start of the built demo (the launcher answered by the dialog script, the show on the virtual clock at 100
# seconds a Present, so that after loading come four Presents only: the one that ends loading and the
# show's frames at 0, 100 and 200 seconds) logs the real time of each Present; every bar frame's cost is the time from it to
# the next Present, which is the next bar frame or, after the last, the one that ends loading.
# Run after the demo's loads change, then rebuild (cmake --build build --target quelfor-data).
# Usage: bash tools/measure-loading.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
text=$PWD/demos/quelfor/loading/progressbar.txt
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/demos/quelfor/quelfor.vxq" "$folder/"
(cd "$folder" && KORVAN_TEST_CLOCK=100 KORVAN_TEST_PRESENT_LOG="$folder/presents.txt" KORVAN_TEST_UI="click 1" \
   SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" \
   "$build/demos/quelfor/quelfor")
after_loading=4
presents=$(wc -l <"$folder/presents.txt")
bars=$((presents - after_loading))
if [ "$bars" -lt 1 ]; then
  echo "measure-loading: $presents Presents, no frame of the bar" >&2
  exit 1
fi
{
  cat <<'HEAD'
# The loading bar's costs, one a line in load order: for each frame of the bar the real time in seconds
# from it to the next Present (the next frame of the bar, or the one that ends loading after the last), logged
# in a scripted start by tools/measure-loading.sh. quelfor-costs makes progressbar.bin of them (an int32
# count, then a little-endian double each). There is one cost per frame of the bar, so that the bar reaches
# its right edge at its last frame.
HEAD
  head -n $((bars + 1)) "$folder/presents.txt" | awk 'NR > 1 { printf "%.6f\n", $1 - last } { last = $1 }'
} >"$text.part"
mv "$text.part" "$text"
echo "measure-loading: $bars bar frames written to $text"
