#!/usr/bin/env bash
# ThreadSanitizer build of the playback and window tests: the graphs'
# streaming threads against the UI thread. scripts/test.sh runs it; it fails
# on any failed test and on any sanitizer report.
#
#   scripts/tsan.sh [--build DIR] [--build-only] [CTEST_ARGS...]
#
# --build-only configures and builds, and runs nothing.
#
# The build (KORVO_TSAN) holds only what the tests labelled playback or
# mainwindow need; those labelled timing (sound against pictures in
# milliseconds) are left out, as the sanitizer's slowdown is not ours. Every report is kept in BUILD/tsan-reports/, and the
# summary names each distinct one by the first frames of our own code.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-tsan
if [ "${1:-}" = "--build" ]; then BUILD=$2; shift 2; fi
BUILD_ONLY=0
if [ "${1:-}" = "--build-only" ]; then BUILD_ONLY=1; shift; fi
# Absolute: the preloaded library below is found from every test's folder.
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)
JOBS=$(nproc)

# Line tables (-g1) give every frame of a report its function, file and
# line, and build a fifth faster than full debug information.
nice -n 19 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_TSAN=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  >/dev/null
BUILD_START=$SECONDS
nice -n 19 cmake --build "$BUILD" -j "$JOBS"
echo "== ThreadSanitizer build: $((SECONDS - BUILD_START)) s"
# Not instrumented: it is preloaded into every program the tests start.
cc -shared -fPIC -O2 -Wall -Wextra -o "$BUILD/tsan-clone.so" "$ROOT/scripts/tsan_clone.c" -ldl
[ "$BUILD_ONLY" -eq 0 ] || exit 0

REPORTS=$BUILD/tsan-reports
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
# GLib, GStreamer, Qt and the codecs are not instrumented. What they read and
# write through the C library (memcpy, free ...) is not checked
# (ignore_noninstrumented_modules); their pthread locks and file descriptor
# wake-ups are still seen, and order our code as they do at run time.
# Suppressions: scripts/tsan.supp.
export TSAN_OPTIONS="halt_on_error=0 ignore_noninstrumented_modules=1 second_deadlock_stack=1 history_size=4 log_path=$REPORTS/tsan suppressions=$ROOT/scripts/tsan.supp"
# The plugin scanner is a separate, uninstrumented program: it cannot load an
# instrumented plugin (no room for the sanitizer's TLS), so plugins load in
# the test process itself.
export GST_REGISTRY_FORK=no
# GLib 2.74 hands small blocks (buffers, events) from thread to thread through
# its slice allocator, behind locks the sanitizer cannot see; a buffer of one
# streaming thread reused by another looked like a race on its time stamp.
# From malloc, each block starts a new life the sanitizer knows of.
export G_SLICE=always-malloc
export LD_PRELOAD=$BUILD/tsan-clone.so
status=0
nice -n 19 ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 1200 \
  -L 'playback|mainwindow' -LE timing "$@" || status=$?
unset LD_PRELOAD

# A report starts with WARNING; anything else the sanitizer wrote (a death
# after fork, a failed check) counts as well.
reports=$(cat "$REPORTS"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
others=$(cat "$REPORTS"/tsan.* 2>/dev/null | grep -E '^==[0-9]+==' | grep -Evc '^==[0-9]+==WARNING' || true)
echo "== ThreadSanitizer: ctest exit $status, $reports reports, $others other messages (in $REPORTS)"
if [ "$reports" -gt 0 ] || [ "$others" -gt 0 ]; then
  awk -v root="$ROOT/" -f "$ROOT/scripts/tsan_summary.awk" "$REPORTS"/tsan.* | sort | uniq -c | sort -rn
  grep -hE '^==[0-9]+==' "$REPORTS"/tsan.* | sed -E 's/^==[0-9]+==//' | sort | uniq -c || true
fi
if [ "$status" -ne 0 ] || [ "$reports" -gt 0 ] || [ "$others" -gt 0 ]; then
  echo "== ThreadSanitizer: FAILED"
  exit 1
fi
echo "== ThreadSanitizer: passed, no reports"
