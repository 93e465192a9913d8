#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the furthest program the engine has.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
echo "run: everything is built; the engine has no program to start yet"
