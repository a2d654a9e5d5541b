#!/usr/bin/env bash
# ThreadSanitizer build of the playback and window tests: the graphs'
# streaming threads against the UI thread. Not part of the test command (a
# build of its own); runs under nice -n 19.
#
#   scripts/tsan.sh [--build DIR] [CTEST_ARGS...]
#
# Every report is kept in BUILD/tsan-reports/; the summary counts them.
# GLib and GStreamer are not instrumented: what they synchronise inside is
# invisible to the sanitizer, so scripts/tsan.supp names the few places
# where that shows as a report, each with the reason.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-tsan
if [ "${1:-}" = "--build" ]; then BUILD=$2; shift 2; fi

FLAGS="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
nice -n 19 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  >/dev/null
nice -n 19 cmake --build "$BUILD"

REPORTS=$BUILD/tsan-reports
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 log_path=$REPORTS/tsan suppressions=$ROOT/scripts/tsan.supp"
# The plugin scanner is a separate, uninstrumented program: it cannot load an
# instrumented plugin (no room for the sanitizer's TLS), so plugins load in
# the test process itself.
export GST_REGISTRY_FORK=no
status=0
nice -n 19 ctest --test-dir "$BUILD" --output-on-failure --timeout 1200 -L 'playback|mainwindow' "$@" \
  || status=$?
reports=$(cat "$REPORTS"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
echo "tsan: ctest exit $status, ${reports:-0} reports (in $REPORTS)"
# Reports that are not races (use after free, lock misuse) come first.
cat "$REPORTS"/tsan.* 2>/dev/null | grep -E '^WARNING: ThreadSanitizer' | sed -E 's/ \(pid=[0-9]+\)//' \
  | sort | uniq -c | sort -rn
cat "$REPORTS"/tsan.* 2>/dev/null | grep -A3 '^WARNING: ThreadSanitizer' | grep -E '^WARNING|#0|#1' \
  | sort | uniq -c | sort -rn | head -n 30 || true
[ "$status" -eq 0 ] && [ "${reports:-0}" -eq 0 ]
