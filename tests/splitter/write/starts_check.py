#!/usr/bin/python3
"""kvxsplit --info against the simulator's manifest: where each channel file and the
sound file begin on the recording's clock (0 at the earliest), for cameras switched on
late, with a preroll and a late first object, in both modes.

usage: starts_check.py KVXSPLIT RECSIM"""

import json
import os
import re
import subprocess
import sys
import tempfile

CASES = [
    ("cameras 2 and 4 late", ["--channel-start", "2:1500,4:3000"], False),
    ("preroll and late first object", ["--start-ms", "1200", "--preroll", "3000",
                                       "--channel-start", "1:700,2:400,4:1000"], False),
    ("AV-sync", ["--channel-start", "2:1500,4:3000"], True),
]
TOLERANCE_MS = 3  # the sound's start is worked out from bytes, to the millisecond


def expected(manifest, av_sync):
    """{'channel N' or 'sound': ms} from the frames and sound blocks put in."""
    starts = {}
    for ch in manifest["channels"]:
        first = ch["first_key_position"]
        if first is not None:
            starts["channel %d" % ch["channel"]] = ch["frames"][first]["time_ms"]
    sound = manifest["sound"]
    if not av_sync and sound["present"]:
        ms_per_block = sound["samples_per_block"] * 1000.0 / sound["sample_rate"]
        starts["sound"] = manifest["options"]["start_ms"] + sound["first_kept_block"] * ms_per_block
    zero = min(starts.values())
    return {k: v - zero for k, v in starts.items()}


def printed(kvxsplit, recording, av_sync):
    args = [kvxsplit, "--info"] + (["--av-sync"] if av_sync else []) + [recording]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    section = out.split("starts on the recording's clock:\n", 1)
    if len(section) != 2:
        return None
    return {m.group(1): float(m.group(2)) * 1000
            for m in re.finditer(r"^  (sound|channel \d): (-?[\d.]+) s$", section[1], re.M)}


def main():
    kvxsplit, recsim = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, options, av_sync in CASES:
            recording = os.path.join(tmp, "r.kvx")
            subprocess.run(["/usr/bin/python3", recsim, "-o", recording, "--duration", "2"] +
                           options, check=True, capture_output=True)
            with open(recording + ".json") as f:
                want = expected(json.load(f), av_sync)
            got = printed(kvxsplit, recording, av_sync)
            if got is None or set(got) != set(want) or any(
                    abs(got[k] - want[k]) > TOLERANCE_MS for k in want):
                problems.append("%s: want %s, got %s" % (name, want, got))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
