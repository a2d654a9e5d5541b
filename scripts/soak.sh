#!/usr/bin/env bash
# The soak: CYCLES times open (a four-channel recording) / play 2 s / seek /
# rotate / still / close in the real window with real graphs, on a virtual
# display, under GStreamer's leak tracer. Not part of the test command.
#
#   scripts/soak.sh [CYCLES] [--build DIR] [--no-rotate] [--no-still]
#
# Limits (the driver checks the first three and exits 1 when one breaks):
# resident memory after warm-up grows by less than 10 MiB, descriptors and
# threads return to their counts after the first close, the temporary root is
# empty after every close; and the leak tracer lists no object left alive
# when GStreamer shuts down at the end. Runs under nice -n 19. The figures go
# to standard output and BUILD/soak/summary.txt.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CYCLES=200
BUILD=$ROOT/build
EXTRA=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) BUILD=$2; shift 2 ;;
    --no-rotate|--no-still) EXTRA+=("$1"); shift ;;
    [0-9]*) CYCLES=$1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

if [ ! -x "$BUILD/tests/recovery/soak_driver" ]; then
  nice -n 19 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  nice -n 19 cmake --build "$BUILD" --target soak_driver
fi
OUT=$BUILD/soak
mkdir -p "$OUT"
RECORDING=$OUT/quad.kvx
[ -f "$RECORDING" ] || /usr/bin/python3 "$ROOT/tools/recsim/recsim.py" -o "$RECORDING" \
  --channels 1,2,3,4 --duration 4 --size 320x240 >/dev/null

export KORVO_REGISTRY=$BUILD/registry
export GST_PLUGIN_PATH=$BUILD/gst-plugins
export GST_REGISTRY=$OUT/gst-registry.bin
export KORVO_AUDIO_SINK=${KORVO_AUDIO_SINK:-fakeaudiosink}
export QT_QPA_PLATFORM=xcb
export GST_TRACERS=leaks
export GST_DEBUG=GST_TRACER:7
export GST_DEBUG_FILE=$OUT/gst-tracer.log
export GST_DEBUG_NO_COLOR=1
rm -f "$GST_DEBUG_FILE"

status=0
nice -n 19 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/tests/recovery/soak_driver" "$RECORDING" "$CYCLES" --warmup 10 "${EXTRA[@]}" \
  >"$OUT/cycles.txt" 2>"$OUT/stderr.txt" || status=$?

# The tracer's records (":: object-alive, type-name=..."), not its format line.
alive=$(grep -c ':: object-alive, ' "$GST_DEBUG_FILE" 2>/dev/null || true)
{
  grep -E '^(summary|soak:|message:)' "$OUT/cycles.txt" || true
  echo "gst leak tracer: ${alive:-0} objects alive at exit"
  grep ':: object-alive, ' "$GST_DEBUG_FILE" 2>/dev/null | sed -E 's/.*type-name=\(string\)([^,]*).*/\1/' \
    | sort | uniq -c | head -n 20 || true
  echo "driver exit status: $status"
} | tee "$OUT/summary.txt"
[ "$status" -eq 0 ] && [ "${alive:-0}" -eq 0 ]
