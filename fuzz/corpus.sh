#!/usr/bin/env bash
# The fuzz corpus kept in the repository, one folder per target. Files are
# stored gzip-compressed (a recording is mostly packet padding), each under
# its content's checksum.
#   fuzz/corpus.sh unpack CORPUS_DIR OUT_DIR   every target's inputs, plain, into OUT_DIR/<target>/
#   fuzz/corpus.sh pack INPUT_DIR TARGET_DIR [BUDGET_KIB]
#       replaces TARGET_DIR with INPUT_DIR's files, smallest first, up to
#       BUDGET_KIB compressed (default 100): a merged corpus of whole
#       recordings runs to megabytes, and the small inputs carry most of
#       what it covers.
set -euo pipefail
mode=${1:?usage: fuzz/corpus.sh unpack|pack FROM TO}
from=${2:?}
to=${3:?}
case $mode in
  unpack)
    mkdir -p "$to"
    [ -d "$from" ] || exit 0
    for dir in "$from"/*/; do
      [ -d "$dir" ] || continue
      target=$(basename "$dir")
      mkdir -p "$to/$target"
      for f in "$dir"*; do
        [ -f "$f" ] || continue
        case $f in
          *.gz) gzip -dc "$f" >"$to/$target/$(basename "${f%.gz}")" ;;
          *) cp "$f" "$to/$target/" ;;
        esac
      done
    done
    ;;
  pack)
    budget=$(( ${4:-100} * 1024 ))
    rm -rf "$to"
    mkdir -p "$to"
    used=0
    while IFS= read -r f; do
      sum=$(sha1sum "$f" | cut -c1-16)
      gzip -9n -c "$f" >"$to/$sum.gz"
      size=$(stat -c %s "$to/$sum.gz")
      if [ $((used + size)) -gt "$budget" ]; then
        rm -f "$to/$sum.gz"
        continue
      fi
      used=$((used + size))
    done < <(find "$from" -maxdepth 1 -type f -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
