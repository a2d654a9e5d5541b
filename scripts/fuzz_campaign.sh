#!/usr/bin/env bash
# The long fuzzing campaign over every parser of outside input, under ASan and
# UBSan. Not part of the test command: its duration is an argument.
#
#   scripts/fuzz_campaign.sh SECONDS [--build DIR] [--work DIR] [--update-corpus]
#                                    [--only TARGET]...
#
# SECONDS is the whole campaign, shared among the targets by weight. The
# fuzzers start from the corpus kept in fuzz/corpus/, the crafted seeds and
# small simulator recordings (every broken variant included). Each run goes
# on after a finding until its time is up; every finding is kept in
# WORK/artifacts/<target>/. At the end each target's corpus is minimised
# (libFuzzer's merge); --update-corpus writes it back into fuzz/corpus/
# (gzip-compressed, smallest inputs first, at most $CORPUS_BUDGET_KIB,
# default 100, per target). Runs under nice -n 19 so
# builds around it keep their CPU. The summary goes to standard output and
# WORK/summary.txt.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

TOTAL=${1:?usage: scripts/fuzz_campaign.sh SECONDS [--build DIR] [--work DIR] [--update-corpus] [--only TARGET]}
shift
BUILD=$ROOT/build-fuzz
WORK=""
UPDATE=0
ONLY=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) BUILD=$2; shift 2 ;;
    --work) WORK=$2; shift 2 ;;
    --update-corpus) UPDATE=1; shift ;;
    --only) ONLY+=("$2"); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

# Target and weight: the recording readers are slower per input and deeper.
ALL=(fuzz_open_recording:2 fuzz_read_packet:2 fuzz_split_recording:3
     fuzz_wav_file:2 fuzz_ini_profile:1 fuzz_class_registry:1)
PLAN=()
for entry in "${ALL[@]}"; do
  name=${entry%%:*}
  if [ ${#ONLY[@]} -eq 0 ] || printf '%s\n' "${ONLY[@]}" | grep -qx "$name"; then PLAN+=("$entry"); fi
done
WEIGHTS=0
for entry in "${PLAN[@]}"; do WEIGHTS=$((WEIGHTS + ${entry##*:})); done

if [ ! -x "$BUILD/fuzz/fuzz_open_recording" ]; then
  CC=clang CXX=clang++ nice -n 19 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKORVO_FUZZ=ON -DKORVO_BUILD_GUI=OFF >/dev/null
  nice -n 19 cmake --build "$BUILD" --target fuzz_targets
fi
BIN=$(cd "$BUILD/fuzz" && pwd)
WORK=${WORK:-$BUILD/fuzz-campaign-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)

echo "== seeds"
bash "$ROOT/fuzz/corpus.sh" unpack "$ROOT/fuzz/corpus" "$WORK/kept"
"$BIN/fuzz_make_seeds" "$WORK/seeds" >/dev/null
RECSIM=$ROOT/tools/recsim/recsim.py
SIM=$WORK/sim
mkdir -p "$SIM"
/usr/bin/python3 "$RECSIM" -o "$SIM/two.kvx" --channels 1,2 --duration 0.3 --size 160x128 >/dev/null
/usr/bin/python3 "$RECSIM" -o "$SIM/four.kvx" --channels 1,2,3,4 --duration 0.5 --size 160x128 \
  --single-share 0.5 --vol none --channel-byte 2 >/dev/null
/usr/bin/python3 "$RECSIM" -o "$SIM/b.kvx" --break all --channels 1,2 --duration 1 \
  --size 160x128 >/dev/null
rm -f "$SIM"/*.json
for t in fuzz_open_recording fuzz_split_recording; do
  mkdir -p "$WORK/seeds/$t"
  cp "$SIM"/*.kvx "$WORK/seeds/$t/"
done

SUMMARY=$WORK/summary.txt
printf '%-22s %7s %12s %7s %7s %7s %9s %s\n' target seconds executions cov ft corpus corpus_kb findings \
  | tee "$SUMMARY"
TOTAL_EXECS=0
for entry in "${PLAN[@]}"; do
  target=${entry%%:*}
  seconds=$((TOTAL * ${entry##*:} / WEIGHTS))
  corpus=$WORK/corpus/$target
  artifacts=$WORK/artifacts/$target
  mkdir -p "$corpus" "$artifacts" "$WORK/kept/$target" "$WORK/seeds/$target"
  log=$WORK/$target.log
  : >"$log"
  execs=0
  end=$(($(date +%s) + seconds))
  # A finding stops libFuzzer; the campaign starts it again until the
  # target's time is up (at most 20 findings each).
  for round in $(seq 1 20); do
    left=$((end - $(date +%s)))
    [ "$left" -gt 0 ] || break
    rc=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      nice -n 19 "$BIN/$target" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$WORK/kept/$target" "$WORK/seeds/$target" >"$log.round" 2>&1 || rc=$?
    cat "$log.round" >>"$log"
    # The final statistics when the run printed them, else its last progress line.
    n=$(grep -E '^stat::number_of_executed_units' "$log.round" | tail -n 1 | awk '{print $2}')
    [ -n "$n" ] || n=$(grep -E '^#[0-9]+' "$log.round" | tail -n 1 | sed -E 's/^#([0-9]+).*/\1/')
    execs=$((execs + ${n:-0}))
    rm -f "$log.round"
    [ "$rc" -ne 0 ] || break
    echo "-- $target: finding in round $round (exit $rc)" | tee -a "$log"
  done
  cov=$(grep -E '^#[0-9]+.*cov:' "$log" | tail -n 1 | sed -E 's/.*cov: ([0-9]+).*/\1/')
  ft=$(grep -E '^#[0-9]+.*ft:' "$log" | tail -n 1 | sed -E 's/.*ft: ([0-9]+).*/\1/')
  findings=$(find "$artifacts" -type f | wc -l)
  merged=$WORK/merged/$target
  rm -rf "$merged"
  mkdir -p "$merged"
  nice -n 19 "$BIN/$target" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merged" "$corpus" \
    "$WORK/kept/$target" "$WORK/seeds/$target" >>"$log" 2>&1 || true
  files=$(find "$merged" -type f | wc -l)
  kb=$(du -sk "$merged" | cut -f1)
  TOTAL_EXECS=$((TOTAL_EXECS + execs))
  printf '%-22s %7s %12s %7s %7s %7s %9s %s\n' "$target" "$seconds" "$execs" "${cov:-?}" \
    "${ft:-?}" "$files" "$kb" "$findings" | tee -a "$SUMMARY"
done
echo "total executions: $TOTAL_EXECS" | tee -a "$SUMMARY"
echo "findings: $WORK/artifacts/<target>/, logs: $WORK/<target>.log"

if [ "$UPDATE" -eq 1 ]; then
  for entry in "${PLAN[@]}"; do
    target=${entry%%:*}
    bash "$ROOT/fuzz/corpus.sh" pack "$WORK/merged/$target" "$ROOT/fuzz/corpus/$target" \
      "${CORPUS_BUDGET_KIB:-100}"
  done
  echo "corpus written to fuzz/corpus/ ($(du -sk "$ROOT/fuzz/corpus" | cut -f1) KiB)"
fi
