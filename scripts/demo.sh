#!/usr/bin/env bash
# The main job: a cold start into the sample game against a local content server.
# Installs what is missing, builds (the player, the host API assembly and the game), packs the
# staged sample content, serves it on 127.0.0.1, and runs the player on a copy of the sample
# package whose server list points at that server, with an empty data folder. The loading progress
# is printed on the terminal. A window opens when there is a display (play with the mouse; close it
# to stop); without one the run is headless. Either way a screenshot of the game's first screen is
# written as a PNG. The network clock asks a local SNTP responder (`gamehost sntp-serve`) instead of
# the public time servers, so nothing leaves the machine. Extra arguments go to `gamehost run`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMEHOST_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target gamehost sample_content
gamehost=build/src/gamehost
content=build/samples/content

work=$(mktemp -d)
# The game's assembly is signed; the package gets the public key, so the player checks it first.
"$gamehost" keygen "$work/signing" >/dev/null
"$gamehost" pack "$content" --out "$work/site" --sign-key "$work/signing.key" >/dev/null
"$gamehost" serve "$work/site" --port 0 >"$work/serve.log" 2>&1 &
server=$!
"$gamehost" sntp-serve --port 0 >"$work/sntp.log" 2>&1 &
timeserver=$!
trap 'kill $server $timeserver 2>/dev/null || true' EXIT
# Prints the first match of PATTERN in a server's LOG once the server has written it (5 s at most).
address_in_log() {
  local pattern=$1 log=$2 found=""
  for _ in $(seq 100); do
    found=$(grep -o "$pattern" "$log" | head -n 1 || true)
    [ -n "$found" ] && break
    sleep 0.05
  done
  printf '%s' "$found"
}
url=$(address_in_log 'http://127\.0\.0\.1:[0-9]*' "$work/serve.log")
[ -n "$url" ] || { echo "the content server did not start:"; cat "$work/serve.log"; exit 1; }
echo "Content server: $url"
clock=$(address_in_log '127\.0\.0\.1:[0-9]*' "$work/sntp.log")
[ -n "$clock" ] || { echo "the SNTP responder did not start:"; cat "$work/sntp.log"; exit 1; }
echo "Time server: $clock"

cp -r samples/package "$work/package"
"$gamehost" pack "$content" --out "$work/site" --package "$work/package" --server "$url" --sign-key "$work/signing.key" >/dev/null

# The first screen is the one with the tubes; the picture is taken a second after it appears.
screenshot="$work/first-screen.png"
view=()
input="wait Tube0
60 screenshot $screenshot"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Headless, the run ends once the picture is written (a frame limit guards against a start that
  # never reaches the game, unless the arguments bring their own).
  view=(--headless)
  case " $* " in *" --frames"*) ;; *) view+=(--frames 3000) ;; esac
  input="$input
5 quit"
fi
printf '%s\n' "$input" >"$work/input.txt"
"$gamehost" run --package "$work/package" --data "$work/data" --platform android --progress --input "$work/input.txt" \
  --time-servers "$clock,$clock" "${view[@]}" "$@"

echo
echo "Data folder after the cold start ($work/data):"
(cd "$work/data" && find . -type f | sort)
[ -f "$screenshot" ] && echo "Screenshot of the game's first screen: $screenshot"
