#!/usr/bin/python3
"""The CSV report of scripts/archive_report.sh: one row per recording of the
null-separated LIST, from the JSON line `kvxsplit --info --json` printed for
entry N (counted from 1), found in JSONL as "N<tab>{...}" (GNU parallel's
--tagstring {#}); when N has several lines, the last whole one counts.

    archive_csv.py LIST JSONL OUT.csv

Columns: path, status (kvxsplit's exit status), code and name (the splitter's
result), reason, channels (the channels with pictures, e.g. "1 2 4"), duration
(seconds of play the header declares), packets (read), declared_packets,
pictures (all channels), empty_channels (e.g. "3 4"). A recording without a
JSON line (its job never ran or kvxsplit died) gets the name NO_RESULT.
Exit status 1 when any recording has none."""

import csv
import json
import os
import sys

COLUMNS = ["path", "status", "code", "name", "reason", "channels", "duration", "packets",
           "declared_packets", "pictures", "empty_channels"]


def read_list(path):
    with open(path, "rb") as f:
        names = f.read().split(b"\0")
    if names and names[-1] == b"":
        names.pop()
    return [os.fsdecode(n) for n in names]


def read_results(jsonl):
    """{job number: object}; lines cut off by an interrupted run are passed over."""
    results = {}
    try:
        with open(jsonl, encoding="utf-8", errors="replace") as f:
            for line in f:
                number, _, text = line.partition("\t")
                try:
                    results[int(number)] = json.loads(text)
                except ValueError:
                    continue
    except OSError:
        pass
    return results


def row(path, r):
    if r is None:
        return {"path": path, "name": "NO_RESULT"}
    packets = r.get("packets") or {}
    channels = r.get("channels") or []
    return {
        "path": path,  # the list's own bytes: the JSON's path may have lost odd ones
        "status": r.get("status"),
        "code": r["result"]["code"],
        "name": r["result"]["name"],
        "reason": r["result"].get("reason") or "",
        "channels": " ".join(str(c["channel"]) for c in channels),
        "duration": "" if r.get("duration") is None else "%.3f" % r["duration"],
        "packets": packets.get("read", ""),
        "declared_packets": "" if packets.get("declared") is None else packets["declared"],
        "pictures": sum(c["pictures"] for c in channels),
        "empty_channels": " ".join(str(e["channel"]) for e in r.get("empty_channels") or []),
    }


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    list_path, jsonl, out = sys.argv[1:]
    results = read_results(jsonl)
    missing = 0
    with open(out + ".part", "w", newline="", encoding="utf-8", errors="surrogateescape") as f:
        writer = csv.DictWriter(f, fieldnames=COLUMNS)
        writer.writeheader()
        for number, path in enumerate(read_list(list_path), start=1):
            r = results.get(number)
            missing += r is None
            writer.writerow(row(path, r))
    os.replace(out + ".part", out)
    if missing:
        print("archive_csv: %d recordings have no result" % missing, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
