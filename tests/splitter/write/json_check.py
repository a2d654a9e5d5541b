#!/usr/bin/python3
"""kvxsplit --info --json and --activity --json against the simulator's manifest:
every run prints one JSON object on one line (so runs concatenate into JSON Lines);
its channels, their starts on the recording's clock (within 3 ms), the span from
their first to their last picture, their pictures, the packets and the empty
channels are those put in; the activity per channel and second counts the pictures
and bytes put in; a damaged recording still gives its object with its code and a
non-zero status.

    json_check.py KVXSPLIT RECSIM"""

import collections
import json
import os
import subprocess
import sys
import tempfile

TOLERANCE_MS = 3
RECORDINGS = [
    ("late cameras", ["--channels", "1,2,4", "--channel-start", "2:1500,4:700"]),
    ("preroll, leading P", ["--channels", "1,3", "--preroll", "3000", "--start-ms", "1200",
                            "--leading-p", "3"]),
]
DAMAGED = [
    ("truncated", ["--break", "truncated"], -201, "KVX_ERROR_EOF"),
    ("stream 6", ["--break", "stream-6"], -9005, "KVX_ERROR_INVALID_STREAM_NUMBER"),
    ("header cut", ["--break", "truncated-header"], -201, "KVX_ERROR_EOF"),
    ("channel byte", ["--channel-byte", "7"], -9000, "KVX_ERROR_FAIL_OPEN_FILE"),
]


def expected_channels(manifest):
    """{channel: (start_ms from the first key frame, span ms, pictures)}, the start on
    the clock whose 0 is the earliest start of any channel or the sound."""
    got = {}
    for ch in manifest["channels"]:
        first = ch["first_key_position"]
        if first is None:
            continue
        frames = ch["frames"][first:]
        got[ch["channel"]] = (frames[0]["time_ms"], frames[-1]["time_ms"] - frames[0]["time_ms"],
                              len(frames))
    starts = [v[0] for v in got.values()]
    sound = manifest["sound"]
    if sound["present"]:
        ms_per_block = sound["samples_per_block"] * 1000.0 / sound["sample_rate"]
        starts.append(manifest["options"]["start_ms"] + sound["first_kept_block"] * ms_per_block)
    zero = min(starts)
    return {c: (s - zero, span, n) for c, (s, span, n) in got.items()}


def expected_activity(manifest):
    """{channel: [[pictures, bytes] per second of its play time]}."""
    figures = {}
    for ch in manifest["channels"]:
        first = ch["first_key_position"]
        if first is None:
            continue
        frames = ch["frames"][first:]
        per = collections.defaultdict(lambda: [0, 0])
        for f in frames:
            second = (f["time_ms"] - frames[0]["time_ms"]) // 1000
            per[second][0] += 1
            per[second][1] += f["size"]
        figures[ch["channel"]] = [per[s] for s in range(max(per) + 1)]
    return figures


def one_object(kvxsplit, mode, recording):
    r = subprocess.run([kvxsplit, mode, "--json", recording], capture_output=True, text=True)
    lines = r.stdout.split("\n")
    if len(lines) != 2 or lines[1] != "":
        raise ValueError("not one line: %r" % r.stdout[:300])
    return r.returncode, json.loads(lines[0])


def check_whole(kvxsplit, recording, manifest):
    problems = []
    status, info = one_object(kvxsplit, "--info", recording)
    want = expected_channels(manifest)
    got = {c["channel"]: c for c in info["channels"]}
    if status != 0 or info["status"] != 0 or info["result"]["name"] != "KVX_SUCCESS":
        problems.append("status %d, %s" % (status, info["result"]))
    if info["path"] != recording:
        problems.append("path %r" % info["path"])
    if set(got) != set(want):
        problems.append("channels %s, not %s" % (sorted(got), sorted(want)))
    for c in set(got) & set(want):
        start, span, pictures = want[c]
        g = got[c]
        if abs(g["start"] * 1000 - start) > TOLERANCE_MS or abs(g["duration"] * 1000 - span) > \
                TOLERANCE_MS or g["pictures"] != pictures:
            problems.append("channel %d: %s, want start %s ms, span %s ms, %d pictures" %
                            (c, g, start, span, pictures))
    empty = {e["channel"] for e in info["empty_channels"]}
    if empty != {1, 2, 3, 4} - set(want):
        problems.append("empty channels %s" % sorted(empty))
    packets = manifest["header"]["packet_count"]
    if info["packets"] != {"declared": packets, "read": packets}:
        problems.append("packets %s, %d put in" % (info["packets"], packets))
    status, activity = one_object(kvxsplit, "--activity", recording)
    per_second = {a["channel"]: [list(p) for p in zip(a["pictures"], a["bytes"])]
                  for a in activity["activity"]}
    if status != 0 or per_second != expected_activity(manifest):
        problems.append("activity %s\nwant %s" % (per_second, expected_activity(manifest)))
    if {k: v for k, v in activity.items() if k != "activity"} != info:
        problems.append("--activity --json and --info --json differ beside the activity")
    return problems


def check_damaged(kvxsplit, recording, code, name):
    status, info = one_object(kvxsplit, "--info", recording)
    if status != 1 or info["status"] != 1 or info["result"]["code"] != code or \
            info["result"]["name"] != name or not info["result"]["reason"]:
        return ["status %d, %s; want %d %s with a reason" % (status, info["result"], code, name)]
    return []


def main():
    kvxsplit, recsim = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        def record(name, options):
            path = os.path.join(tmp, name.replace(" ", "_").replace(",", "") + ".kvx")
            subprocess.run([sys.executable, recsim, "-o", path, "--duration", "2.5"] + options,
                           check=True, capture_output=True)
            return path
        for name, options in RECORDINGS:
            path = record(name, options)
            with open(path + ".json") as f:
                manifest = json.load(f)
            problems += ["%s: %s" % (name, p) for p in check_whole(kvxsplit, path, manifest)]
        for name, options, code, code_name in DAMAGED:
            problems += ["%s: %s" % (name, p) for p in
                         check_damaged(kvxsplit, record(name, options), code, code_name)]
    for p in problems:
        print(p, file=sys.stderr)
    print("json_check: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
