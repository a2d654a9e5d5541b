#!/usr/bin/env bash
# Installs everything, builds, and runs every test: the normal build, the
# sanitizer build of the splitter, the ThreadSanitizer build of the playback
# and window tests, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/setup.sh

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"

echo "== tests"
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600

echo "== sanitizer build (ASan + UBSan) of the splitter and its tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVO_SANITIZE=ON \
      -DKORVO_BUILD_GUI=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 900 -L splitter

echo "== ThreadSanitizer build of the playback and window tests"
bash scripts/tsan.sh --build build-tsan

echo "== fuzzing (${FUZZ_SECONDS}s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKORVO_FUZZ=ON -DKORVO_BUILD_GUI=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
bash fuzz/run.sh build-fuzz "$FUZZ_SECONDS"

echo "== all tests passed"
