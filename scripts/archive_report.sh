#!/usr/bin/env bash
# A CSV report over every recording (*.kvx, *.asf, any case) in a folder tree:
# `kvxsplit --info --json` per recording, run by GNU parallel, one CSV row each.
#
#   scripts/archive_report.sh FOLDER OUT.csv [PARALLEL_OPTION...]
#
# Options after OUT.csv go to GNU parallel as they are: -j 8, --sshlogin
# 4/host1,4/host2 (kvxsplit and FOLDER at the same paths on every machine), ...
# Without -j parallel runs one job per core. Beside OUT.csv:
#   OUT.csv.list     the recordings, null-separated and sorted: job N is entry N
#                    (OUT.csv.list.folder: the FOLDER it was made from)
#   OUT.csv.joblog   parallel's job log
#   OUT.csv.jsonl    each job's JSON line, behind its job number and a tab
#   OUT.csv.log      what kvxsplit said on standard error, behind the job number
# A run that finds the list and the job log of an earlier run goes on with
# them (--resume): recordings added to FOLDER since join the end of the list,
# and only the jobs the log does not hold run; FOLDER must be the same as
# before. Remove the job log for a run from scratch.
# kvxsplit is $KVXSPLIT, else the one on PATH, else the build tree's.
# Exit status: 0 when every recording has its row from kvxsplit (damaged ones
# included), 1 when some have none, 2 on a wrong command line.
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,20s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
folder=$1
out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
kvxsplit=${KVXSPLIT:-$(command -v kvxsplit || echo "$here/../build/cli/kvxsplit")}
list=$out.list
joblog=$out.joblog
jsonl=$out.jsonl
log=$out.log

if [ ! -d "$folder" ]; then
  echo "archive_report: $folder is not a folder" >&2
  exit 2
fi

# The recordings in FOLDER now, null-separated and sorted.
list_recordings() {
  find "$folder" -type f \( -iname '*.kvx' -o -iname '*.asf' \) -print0 | LC_ALL=C sort -z
}

mkdir -p "$(dirname "$out")"
if [ -s "$joblog" ] && [ -f "$list" ]; then
  if [ "$(cat "$list.folder" 2>/dev/null)" != "$folder" ]; then
    echo "archive_report: $joblog belongs to a run over $(cat "$list.folder" 2>/dev/null);" \
      "remove it to report on $folder" >&2
    exit 2
  fi
  echo "archive_report: resuming: $(($(wc -l < "$joblog") - 1)) jobs done before" >&2
  # New recordings go behind the ones listed, so every job keeps its number.
  list_recordings | /usr/bin/python3 -c '
import sys
listed = open(sys.argv[1], "rb").read().split(b"\0")
known = set(listed)
new = [p for p in sys.stdin.buffer.read().split(b"\0") if p and p not in known]
if new:
    with open(sys.argv[1], "ab") as f:
        f.write(b"".join(p + b"\0" for p in new))
    print("archive_report: %d recordings added since" % len(new), file=sys.stderr)
' "$list"
  # A line cut off when the run was killed must not swallow the next one.
  if [ -s "$jsonl" ] && [ -n "$(tail -c 1 "$jsonl")" ]; then echo >> "$jsonl"; fi
else
  rm -f "$joblog" "$jsonl" "$log"
  # Sorted, so job numbers name the same recordings in every run that resumes.
  list_recordings > "$list.part"
  mv "$list.part" "$list"
  printf '%s' "$folder" > "$list.folder"
fi

# A damaged recording ends its job with a non-zero status, which parallel
# counts; the report says what each job found, so that count is not a failure.
# Jobs the log holds are not run again; a job killed with the run is not in
# it and runs again, so a job number may have several lines: the last counts.
parallel --will-cite -0 --joblog "$joblog" --resume --tagstring '{#}' "$@" \
  "$kvxsplit" --info --json :::: "$list" >> "$jsonl" 2>> "$log" || true

/usr/bin/python3 "$here/archive_csv.py" "$list" "$jsonl" "$out"
