#!/usr/bin/env bash
# Replays the corpus kept in fuzz/corpus/ through every fuzz target, then
# runs each for a bounded time, as many at once as there are cores; fails
# when any target crashes.
#   bash fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
# BUILD_DIR is a KORVO_FUZZ=ON build (clang) with the fuzz_targets target built.
# Crash reproducers are kept in BUILD_DIR/fuzz/artifacts/; replay one with
#   BUILD_DIR/fuzz/<target> BUILD_DIR/fuzz/artifacts/<target>/crash-...
set -euo pipefail

BUILD=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET}
PER_TARGET=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET}
BIN=$(cd "$BUILD" && pwd)/fuzz
TARGETS=(fuzz_open_recording fuzz_read_packet fuzz_split_recording fuzz_wav_file
         fuzz_ini_profile fuzz_class_registry)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BIN/fuzz_make_seeds" "$WORK/seeds"
# Small simulator recordings too: real video and sound in the recorder's cuts.
RECSIM=$(dirname "$0")/../tools/recsim/recsim.py
if [ -f "$RECSIM" ]; then
  /usr/bin/python3 "$RECSIM" -o "$WORK/seeds/fuzz_split_recording/sim_two.kvx" \
    --channels 1,2 --duration 0.3 --size 160x128 >/dev/null || true
  /usr/bin/python3 "$RECSIM" -o "$WORK/seeds/fuzz_split_recording/sim_four.kvx" \
    --channels 1,2,3,4 --duration 0.5 --size 160x128 --single-share 0.5 --vol none \
    --channel-byte 2 >/dev/null || true
  rm -f "$WORK"/seeds/fuzz_split_recording/*.json
fi

# Every input a campaign kept, once each: a fault it found must stay fixed.
bash "$(dirname "$0")/corpus.sh" unpack "$(dirname "$0")/corpus" "$WORK/kept"
for target in "${TARGETS[@]}"; do
  mkdir -p "$WORK/kept/$target"
  echo "== $target: replaying $(ls "$WORK/kept/$target" | wc -l) kept inputs"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$BIN/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 "$WORK/kept/$target" \
         2>"$WORK/$target.replay.log"; then
    tail -n 60 "$WORK/$target.replay.log"
    echo "fuzz: $target failed on a kept input"
    exit 1
  fi
done

# Each target runs for its time on a core of its own, as many at once as
# there are cores (FUZZ_JOBS to change it); its output is shown when it ends.
fuzz_target() {
  local target=$1 corpus="$WORK/corpus/$1" artifacts="$BIN/artifacts/$1" status=0
  mkdir -p "$corpus" "$artifacts" "$WORK/seeds/$target"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BIN/$target" -max_total_time="$PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" "$WORK/kept/$target" "$WORK/seeds/$target" 2>"$WORK/$target.log" || status=1
  # One block per target, whole, however the targets' ends interleave.
  {
    echo "== $target: ${PER_TARGET}s"
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$WORK/$target.log"
      echo "fuzz: $target failed; reproducers in $artifacts"
    else
      grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$WORK/$target.log" || true
    fi
  } > "$WORK/$target.summary"
  cat "$WORK/$target.summary"
  return "$status"
}
export -f fuzz_target
export WORK BIN PER_TARGET
if ! printf '%s\n' "${TARGETS[@]}" |
     xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'fuzz_target "$1"' _ {}; then
  echo "fuzz: a target failed"
  exit 1
fi
echo "fuzz: all targets ran clean"
