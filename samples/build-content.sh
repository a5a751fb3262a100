#!/usr/bin/env bash
# Packs the sample content source into a content server folder and a copy of the sample package
# whose "http.dat" points at a local content server, for the demo: pack -> serve -> player.
#
#   bash samples/build-content.sh [OUT] [PORT]       (default OUT build/content, PORT 8765)
#   build/src/gamehost serve OUT/site --port PORT &
#   build/src/gamehost run --package OUT/package --headless --frames 600
#
# GAMEHOST names the gamehost binary (default build/src/gamehost).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../build/content}"
port="${2:-8765}"
gamehost="${GAMEHOST:-$here/../build/src/gamehost}"

mkdir -p "$out"
rm -rf "$out/package"
cp -r "$here/package" "$out/package"
"$gamehost" pack "$here/content" --out "$out/site" --package "$out/package" --server "http://127.0.0.1:$port"
echo "Content server folder: $out/site"
echo "Package:               $out/package"
echo "Serve it with:         $gamehost serve $out/site --port $port"
