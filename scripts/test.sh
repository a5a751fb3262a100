#!/usr/bin/env bash
# Checks the includes of src/ against its layers (in a second, so a wrong one fails before any
# build), installs what is missing, then builds once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the libraries instrumented for the fuzzer as well), runs every test,
# and runs each fuzz target of that same build for a few seconds on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-layers.sh
bash scripts/install-deps.sh
jobs=$(nproc)
build=build-asan
# A folder configured with another generator or compiler cannot be configured again in place.
if [ -f "$build/CMakeCache.txt" ] && ! { grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt" &&
                                         grep -qx 'GAMEHOST_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; }; then
  rm -rf "$build"
fi
# The benchmarks are built too (not run), so none falls out of step with the code unnoticed.
cmake -G Ninja -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMEHOST_FUZZ=ON \
  -DGAMEHOST_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"
# Most cases spend their time waiting (on frames, a local server, a player they started): with one
# case per core the cores stood idle over half the time, so two run per core.
ctest --test-dir "$build" -j "$((jobs * 2))" --output-on-failure
FUZZ_BUILD="$build" FUZZ_PARALLEL="${FUZZ_PARALLEL:-$jobs}" bash scripts/fuzz.sh 5
