#!/usr/bin/python3
"""kvxsplit --activity --events against the simulator's manifest: recordings whose
still channels move at known times (--motion), with cameras switched on late, a late
first object and key pictures every 0.4 s. Each movement gives one stretch that starts
and ends within a second of it, on the recording's clock; no stretch lies where
nothing moves; each stretch's peak is the most bytes of one of its seconds, from the
frames put in.

usage: events_check.py KVXSPLIT RECSIM"""

import collections
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

COMMON = ["--duration", "12", "--size", "320x240", "--still", "1,2,3,4"]
CASES = [
    ("camera 4 late", ["--channel-start", "4:2000",
                       "--motion", "2:3.0-4.5,4:7-8,1:9-10.5,2:10-11"]),
    ("late first object, preroll, key pictures every 0.4 s",
     ["--start-ms", "1200", "--preroll", "3000", "--gop", "10", "--channel-start", "3:1500",
      "--motion", "3:4-6,1:2-2.5,1:8-9.5"]),
]
TOLERANCE = 1.0  # seconds: the figures count whole seconds of each channel


def clock_starts(manifest):
    """{channel: seconds} where each channel's first key picture lies on the
    recording's clock (0 at the earliest picture), and {channel: [frames]} from it."""
    firsts, frames = {}, {}
    for ch in manifest["channels"]:
        first = ch["first_key_position"]
        if first is not None:
            frames[ch["channel"]] = ch["frames"][first:]
            firsts[ch["channel"]] = frames[ch["channel"]][0]["time_ms"]
    zero = min(firsts.values())
    return {c: (ms - zero) / 1000.0 for c, ms in firsts.items()}, frames


def bytes_per_second(frames):
    per = collections.Counter()
    for f in frames:
        per[(f["time_ms"] - frames[0]["time_ms"]) // 1000] += f["size"]
    return per


def printed(kvxsplit, recording):
    out = subprocess.run([kvxsplit, "--activity", "--events", recording], check=True,
                         capture_output=True, text=True).stdout
    rows = list(csv.reader(io.StringIO(out)))
    assert rows[0] == ["channel", "start", "end", "peak"], rows[0]
    return [(int(c), float(s), float(e), int(p)) for c, s, e, p in rows[1:]]


def check(manifest, stretches):
    problems = []
    starts, frames = clock_starts(manifest)
    moves = [(m["channel"], m["start"], m["end"]) for m in manifest["motion"]]
    for channel, start, end in moves:
        found = [s for s in stretches if s[0] == channel and s[1] < end and s[2] > start]
        if len(found) != 1:
            problems.append("movement %d:%g-%g: stretches %s" % (channel, start, end, found))
        elif abs(found[0][1] - start) > TOLERANCE or abs(found[0][2] - end) > TOLERANCE:
            problems.append("movement %d:%g-%g: stretch %s" % (channel, start, end, found[0]))
    for channel, start, end, peak in stretches:
        if not any(c == channel and s < end and e > start for c, s, e in moves):
            problems.append("stretch %d:%g-%g where nothing moves" % (channel, start, end))
        per = bytes_per_second(frames[channel])
        first = round(start - starts[channel])
        want = max(per[s] for s in range(first, round(end - starts[channel])))
        if peak != want:
            problems.append("stretch %d:%g-%g: peak %d, the frames give %d"
                            % (channel, start, end, peak, want))
    return problems


def main():
    kvxsplit, recsim = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, options in CASES:
            recording = os.path.join(tmp, "r.kvx")
            subprocess.run(["/usr/bin/python3", recsim, "-o", recording] + COMMON + options,
                           check=True, capture_output=True)
            with open(recording + ".json") as f:
                manifest = json.load(f)
            problems += ["%s: %s" % (name, p) for p in check(manifest, printed(kvxsplit, recording))]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
