#!/usr/bin/env bash
# The main job: a cold start of the sample game against a local content server.
# Installs what is missing, builds, packs the sample content, serves it on 127.0.0.1, and runs the
# player on a copy of the sample package whose server list points at that server, with an empty data
# folder. The network clock asks a local SNTP responder (`gamehost sntp-serve`) instead of the
# public time servers, so nothing leaves the machine. A window opens when there is a display;
# without one a screenshot of the loading screen is written instead. Extra arguments go to `gamehost run` (for example --frames 0 to keep it running).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMEHOST_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target gamehost
gamehost=build/src/gamehost

work=$(mktemp -d)
"$gamehost" pack samples/content --out "$work/site"
"$gamehost" serve "$work/site" --port 0 >"$work/serve.log" 2>&1 &
server=$!
"$gamehost" sntp-serve --port 0 >"$work/sntp.log" 2>&1 &
timeserver=$!
trap 'kill $server $timeserver 2>/dev/null || true' EXIT
url=""
for _ in $(seq 100); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/serve.log" | head -n 1 || true)
  [ -n "$url" ] && break
  sleep 0.05
done
[ -n "$url" ] || { echo "the content server did not start:"; cat "$work/serve.log"; exit 1; }
echo "Content server: $url"
clock=""
for _ in $(seq 100); do
  clock=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/sntp.log" | head -n 1 || true)
  [ -n "$clock" ] && break
  sleep 0.05
done
[ -n "$clock" ] || { echo "the SNTP responder did not start:"; cat "$work/sntp.log"; exit 1; }
echo "Time server: $clock"

cp -r samples/package "$work/package"
"$gamehost" pack samples/content --out "$work/site" --package "$work/package" --server "$url" >/dev/null

# With a display the loading screen shows in a window; without one it is drawn offscreen into a PNG.
view=()
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  view=(--headless --screenshot "$work/loading.png" --screenshot-frame 60)
fi
"$gamehost" run --package "$work/package" --data "$work/data" --platform android --time-servers "$clock,$clock" "${view[@]}" --frames 600 "$@"

echo
echo "Data folder after the cold start ($work/data):"
(cd "$work/data" && find . -type f | sort)
[ -f "$work/loading.png" ] && echo "Screenshot of the loading screen: $work/loading.png"
