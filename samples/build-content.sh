#!/usr/bin/env bash
# Packs the sample content (staged by the build with the game's assembly as Resources/dll.bytes:
# `cmake --build build --target sample_content`) into a content server folder and a copy of the
# sample package whose "http.dat" points at a local content server: pack -> serve -> player.
#
#   bash samples/build-content.sh [OUT] [PORT]       (default OUT build/content, PORT 8765)
#   build/src/gamehost serve OUT/site --port PORT &
#   build/src/gamehost run --package OUT/package --headless --frames 600
#
# GAMEHOST names the gamehost binary (default build/src/gamehost), CONTENT the staged content
# folder (default build/samples/content).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../build/content}"
port="${2:-8765}"
gamehost="${GAMEHOST:-$here/../build/src/gamehost}"
content="${CONTENT:-$here/../build/samples/content}"
[ -f "$content/Resources/dll.bytes" ] || { echo "no staged content in $content: build the sample_content target first"; exit 1; }

mkdir -p "$out"
rm -rf "$out/package"
cp -r "$here/package" "$out/package"
"$gamehost" pack "$content" --out "$out/site" --package "$out/package" --server "http://127.0.0.1:$port"
echo "Content server folder: $out/site"
echo "Package:               $out/package"
echo "Serve it with:         $gamehost serve $out/site --port $port"
