#!/usr/bin/python3
"""kvxsplit --activity against the simulator's manifest: per channel and second of
the channel's play time (0 at its first key frame), the pictures and their coded
bytes as recorded; and a still channel shows far less than a moving one.

usage: activity_check.py KVXSPLIT RECORDING MOVING_CHANNEL STILL_CHANNEL"""

import collections
import csv
import io
import json
import subprocess
import sys


def expected(manifest):
    """{channel: {second: [pictures, bytes]}} worked out from the frames put in."""
    figures = {}
    for ch in manifest["channels"]:
        first = ch["first_key_position"]
        if first is None:
            continue
        frames = ch["frames"][first:]
        base = frames[0]["time_ms"]
        per = collections.defaultdict(lambda: [0, 0])
        for f in frames:
            second = (f["time_ms"] - base) // 1000
            per[second][0] += 1
            per[second][1] += f["size"]
        figures[ch["channel"]] = dict(per)
    return figures


def printed(kvxsplit, recording):
    out = subprocess.run([kvxsplit, "--activity", recording], check=True,
                         capture_output=True, text=True).stdout
    rows = list(csv.reader(io.StringIO(out)))
    assert rows[0] == ["channel", "second", "pictures", "bytes"], rows[0]
    figures = {}
    for channel, second, pictures, size in rows[1:]:
        figures.setdefault(int(channel), {})[int(second)] = [int(pictures), int(size)]
    return figures


def main():
    kvxsplit, recording, moving, still = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    with open(recording + ".json") as f:
        manifest = json.load(f)
    want, got = expected(manifest), printed(kvxsplit, recording)
    problems = []
    if want != got:
        problems.append("figures differ:\n want %s\n got  %s" % (want, got))
    for second, (_, moving_bytes) in got.get(moving, {}).items():
        still_bytes = got.get(still, {}).get(second, [0, 0])[1]
        if not still_bytes * 4 < moving_bytes:
            problems.append("second %d: still channel %d has %d bytes, moving channel %d %d"
                            % (second, still, still_bytes, moving, moving_bytes))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
