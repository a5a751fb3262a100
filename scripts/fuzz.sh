#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for SECONDS (default 60) on a working copy of its seed corpus in fuzz/corpus/<target>/.
# FUZZ_PARALLEL=N runs N targets at a time (default 1); FUZZ_SEED=N seeds libFuzzer (default 1, 0:
# a random seed). FUZZ_BUILD=DIR uses the fuzz targets of a
# build folder configured with -DGAMEHOST_FUZZ=ON (scripts/test.sh passes its own) instead of
# configuring build-fuzz/. Inputs that crash are kept in <build>/artifacts/<target>/; the script
# fails when any target found one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
parallel="${FUZZ_PARALLEL:-1}"
# A fixed seed makes a short run repeat the same inputs, so the test command's few seconds give the
# same verdict on every machine; FUZZ_SEED=0 lets libFuzzer pick a new seed for a real hunt.
seed="${FUZZ_SEED:-1}"
jobs=$(nproc)
build="${FUZZ_BUILD:-build-fuzz}"
if [ -z "${FUZZ_BUILD:-}" ]; then
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DGAMEHOST_FUZZ=ON -DGAMEHOST_BENCH=OFF >/dev/null
elif ! grep -qx 'GAMEHOST_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "fuzz.sh: $build is not a build folder configured with -DGAMEHOST_FUZZ=ON" >&2
  exit 2
fi
cmake --build "$build" -j "$jobs" --target fuzz_targets >/dev/null

targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done

run_one() {
  local target=$1 work=$build/work/$1 artifacts=$build/artifacts/$1 log=$build/fuzz-$1.log
  mkdir -p "$work" "$artifacts"
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  # Leaks are the process's own business here: module state lives for the process by design.
  # The script runtime's own allocations outlive the process by design (tests/lsan.supp).
  if LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" "$build"/fuzz/fuzz_"$target" "$work" -max_total_time="$seconds" -seed="$seed" -print_final_stats=1 -detect_leaks=0 \
       -artifact_prefix="$artifacts"/ >"$log" 2>&1; then
    result=ok
  else
    result="FOUND A FAULT (see $log and $artifacts/)"
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  printf '%-16s %12s executions  %s\n' "$target" "$runs" "$result"
  [ "$result" = ok ]
}

status=0
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
