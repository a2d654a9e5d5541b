#!/usr/bin/env bash
# Installs everything, builds, and runs every test: the normal build, the
# sanitizer build of the splitter, the ThreadSanitizer build of the playback
# and window tests, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

# Each stage's time is printed at the end, to see where the time goes.
STAGES=()
stage() {
  STAGES+=("$(printf '%5ds  %s' "$((SECONDS - STAGE_START))" "$STAGE")")
  STAGE=$1
  STAGE_START=$SECONDS
  echo "== $1"
}
STAGE="set-up"
STAGE_START=$SECONDS
# Also after a failure, with the stage it failed in; a build still running
# beside the tests ends with the script.
TSAN_BUILD=""
trap '[ -z "$TSAN_BUILD" ] || kill -- -"$TSAN_BUILD" 2>/dev/null || true
      stage "end"; echo "== time per stage"; printf "%s\n" "${STAGES[@]}"' EXIT

# The ten tests of a build that took longest, from what ctest recorded.
slowest() {
  local costs=$1/Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] || return 0
  echo "== slowest tests in $1 (seconds)"
  # awk reads everything it is given: no early close for pipefail to see.
  awk '/^---/ { exit } NF == 3 { print $3, $1 }' "$costs" | sort -g -r |
    awk 'NR <= 10 { printf "%8.1f  %s\n", $1, $2 }'
}

bash scripts/setup.sh

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

# Line tables are all the debug information a failure here needs (-g1):
# the same code, built a fifth faster than with full debug information.
LINE_TABLES=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
             -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

stage "build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LINE_TABLES[@]}" >/dev/null
cmake --build build -j "$JOBS"

stage "tests, with the ThreadSanitizer build beside them"
# The tests mostly wait for pictures and sound played in real time (a third
# of two cores busy), so the ThreadSanitizer tree builds meanwhile, at the
# lowest priority. The tests that play into a sound server or measure time
# run after it.
mkdir -p build-tsan
setsid bash scripts/tsan.sh --build build-tsan --build-only >build-tsan/build.log 2>&1 &
TSAN_BUILD=$!
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600 -LE sound
stage "ThreadSanitizer build (what is left of it)"
if ! wait "$TSAN_BUILD"; then
  TSAN_BUILD=""
  tail -n 80 build-tsan/build.log
  echo "== the ThreadSanitizer build failed"
  exit 1
fi
TSAN_BUILD=""
grep '^== ThreadSanitizer build' build-tsan/build.log || true

stage "sound tests"
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600 -L sound
slowest build

stage "sanitizer build (ASan + UBSan) of the splitter and its tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVO_SANITIZE=ON \
      -DKORVO_BUILD_GUI=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 900 -L splitter
slowest build-asan

stage "ThreadSanitizer run of the playback and window tests"
bash scripts/tsan.sh --build build-tsan
slowest build-tsan

stage "fuzzing (${FUZZ_SECONDS}s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKORVO_FUZZ=ON -DKORVO_BUILD_GUI=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
bash fuzz/run.sh build-fuzz "$FUZZ_SECONDS"

echo "== all tests passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
