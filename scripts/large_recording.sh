#!/usr/bin/env bash
# A recording past 4 GiB (more than 131,072 packets, file offsets past 32
# bits) split with kvxsplit and opened, played and sought in the real window,
# beside a small one made the same way: the peak memory of both must be
# about the same. Not part of the test command (it writes about 3 x SIZE of
# disk and runs for minutes); runs under nice -n 19.
#
#   scripts/large_recording.sh [SIZE_MIB] [--build DIR] [--keep]
#
# Figures (sizes, packets, times, peak resident memory) go to standard output
# and BUILD/large/summary.txt.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=4200
BUILD=$ROOT/build
KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --build) BUILD=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    [0-9]*) SIZE=$1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
OUT=$BUILD/large
mkdir -p "$OUT"
SMALL=256
for target in kvxsplit soak_driver; do
  [ -n "$(find "$BUILD" -name "$target" -type f -perm -u+x 2>/dev/null | head -n 1)" ] ||
    nice -n 19 cmake --build "$BUILD" --target "$target"
done
KVXSPLIT=$BUILD/cli/kvxsplit
DRIVER=$BUILD/tests/recovery/soak_driver

export KORVO_REGISTRY=$BUILD/registry
export GST_PLUGIN_PATH=$BUILD/gst-plugins
export GST_REGISTRY=$OUT/gst-registry.bin
export KORVO_AUDIO_SINK=${KORVO_AUDIO_SINK:-fakeaudiosink}
export QT_QPA_PLATFORM=xcb

peak() { grep 'Maximum resident' "$1" | awk '{print $NF}'; }
wall() { grep 'Elapsed (wall clock)' "$1" | awk '{print $NF}'; }

SUMMARY=$OUT/summary.txt
: >"$SUMMARY"
for mib in "$SMALL" "$SIZE"; do
  rec=$OUT/rec_$mib.kvx
  if [ ! -f "$rec" ]; then
    echo "== making a $mib MiB recording"
    nice -n 19 /usr/bin/python3 "$ROOT/tools/recsim/recsim.py" -o "$rec" --channels 1,2 \
      --size 640x480 --qscale 2 --large "$mib" >/dev/null
  fi
  bytes=$(stat -c %s "$rec")
  packets=$(( (bytes - 32768) / 32768 ))
  before=$(sha256sum "$rec" | cut -d' ' -f1)

  echo "== $mib MiB: kvxsplit"
  rm -rf "$OUT/split_$mib"
  mkdir -p "$OUT/split_$mib"
  split_rc=0
  nice -n 19 /usr/bin/time -v "$KVXSPLIT" "$rec" "$OUT/split_$mib" >"$OUT/split_$mib.out" \
    2>"$OUT/split_$mib.time" || split_rc=$?
  largest=$(find "$OUT/split_$mib" -type f -printf '%s\n' | sort -n | tail -n 1)

  echo "== $mib MiB: open, play, seek, close in the window"
  play_rc=0
  nice -n 19 /usr/bin/time -v xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$DRIVER" "$rec" 1 --warmup 1 --play-ms 3000 --no-rotate --no-still \
    >"$OUT/play_$mib.out" 2>"$OUT/play_$mib.time" || play_rc=$?
  after=$(sha256sum "$rec" | cut -d' ' -f1)

  {
    echo "recording ${mib} MiB: ${bytes} bytes, ${packets} packets"
    echo "  kvxsplit: exit ${split_rc}, ${largest:-0} bytes in the largest channel file," \
         "$(wall "$OUT/split_$mib.time") wall, peak RSS $(peak "$OUT/split_$mib.time") KiB"
    echo "  window: exit ${play_rc}, peak RSS $(peak "$OUT/play_$mib.time") KiB" \
         "($(grep -E '^cycle' "$OUT/play_$mib.out" | head -n 1))"
    grep '^message:' "$OUT/play_$mib.out" | sed 's/^/  /' || true
    [ "$before" = "$after" ] && echo "  input unchanged (sha256)" || echo "  INPUT CHANGED"
  } | tee -a "$SUMMARY"
  [ "$KEEP" -eq 1 ] || rm -rf "$OUT/split_$mib"
done
