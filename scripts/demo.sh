#!/usr/bin/env bash
# Installs what is missing, builds, and runs the player on the sample package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMEHOST_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target gamehost
data=$(mktemp -d)
./build/gamehost run --package samples/package --data "$data" --headless --frames 120 "$@"
echo "Data folder: $data"
