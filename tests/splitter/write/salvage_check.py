#!/usr/bin/python3
"""kvxsplit --salvage on interrupted recordings, against the simulator's manifest and
decoders this project does not share.

    salvage_check.py KVXSPLIT RECSIM

One recording is written whole and then cut at many points (inside the header, right
behind it, in a packet, on a packet boundary, near the end), with a header the
recorder never finished, and with zero-filled packets behind the cut. For each:
- the split without --salvage refuses as it always did (same status and code) and, where
  there is something to salvage, says that --salvage exists;
- --salvage says how much was there, and every channel file holds exactly the frames
  the manifest says lie wholly before the cut, with a header, index and sound file
  that describe what was written: check_split.py's checks (ffmpeg's per-frame MD5s,
  the rewritten header, the index, the WAV fields and blocks, GStreamer's play and
  accurate seek) on the manifest trimmed to the cut;
- a cut inside the header keeps its code, and --salvage makes nothing of it either."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_split as cs  # noqa: E402

PACKET = 32768
RECORDING = ["--channels", "1,2,4", "--duration", "4", "--gop", "10", "--qscale", "3",
             "--single-share", "0.3"]
EOF_CODE = "KVX_ERROR_EOF (-201)"


def rows(first, size):
    """(name, recsim options, zero packets appended, what the split without --salvage
    says: "open" refused at open, "split" refused in the packets, "empty" nothing split
    out, "whole" split)."""
    return [
        ("whole", [], 0, "whole"),
        ("in_header", ["--cut-at", "700"], 0, "open"),
        ("in_data_object_header", ["--cut-at", str(first - 20)], 0, "open"),
        ("after_header", ["--cut-at", str(first)], 0, "split"),
        ("mid_packet", ["--cut-at", str(first + 9 * PACKET + 12345)], 0, "split"),
        ("packet_boundary", ["--cut-at", str(first + 14 * PACKET)], 0, "split"),
        ("near_end", ["--cut-at", str(size - 100)], 0, "split"),
        ("unfinished_header", ["--unfinished-header"], 0, "empty"),
        ("unfinished_mid_packet",
         ["--unfinished-header", "--cut-at", str(first + 20 * PACKET + 777)], 0, "empty"),
        # A file the recorder had made longer before it stopped: the packets behind the
        # cut are zeros, which do not route (stream 0) and end the data.
        ("zeros_behind_cut", ["--unfinished-header", "--cut-at", str(first + 20 * PACKET)],
         2, "empty"),
    ]


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def record(recsim, path, options, zero_packets):
    subprocess.run([sys.executable, recsim, "-o", path] + RECORDING + options, check=True,
                   capture_output=True)
    if zero_packets:
        with open(path, "ab") as f:
            f.write(bytes(zero_packets * PACKET))


# What the split without --salvage (and --info) answers, by verdict: status and text.
REFUSALS = {"whole": (0, ""), "open": (1, EOF_CODE), "split": (1, EOF_CODE),
            "empty": (4, "no channel holds a picture")}


def check_refusal(kvxsplit, path, out, verdict):
    """The split without --salvage, and --info, as before; the pointer where it helps."""
    problems = []
    want_status, want_text = REFUSALS[verdict]
    for mode, cmd in (("split", [kvxsplit, path, out]), ("--info", [kvxsplit, "--info", path])):
        status, said = run(cmd)
        if status != want_status or want_text not in said:
            problems.append("%s: status %d, not %d with %r\n%s" % (mode, status, want_status,
                                                                  want_text, said))
        if ("--salvage" in said) != (verdict in ("split", "empty")):
            problems.append("%s: --salvage named or not named wrongly\n%s" % (mode, said))
        if status != 0 and os.path.exists(out):
            problems.append("%s: a refused split left %s" % (mode, out))
    return problems


def trim_to_cut(rec, cut):
    """The manifest as far as the cut leaves it: frames and sound objects that lie
    wholly in whole packets; the recording's length is that of those packets."""
    for c in rec.m["channels"]:
        keep = cut["frames_whole"][str(c["channel"])]
        c["frames"] = c["frames"][:keep]
        if c["first_key_position"] is not None and c["first_key_position"] >= keep:
            c["first_key_position"] = None
    s = rec.m["sound"]
    n = cut["sound_objects_whole"]
    end = s["objects"][n - 1]["start"] + s["objects"][n - 1]["size"] if n else 0
    s["block_md5"] = s["block_md5"][:end // (s["block_align"] + 2)]
    rec.header["send_duration"] = (cut["end_ms"] or 0) * 10000


def key_near_middle(frames):
    """The last key picture at or before the middle: the split's index names packets by
    time, not by key picture, so an accurate seek to a time between key pictures starts
    decoding from a predicted picture (in every split file, salvaged or not); a seek to
    a key picture shows it when the index and the header's durations are right."""
    middle = len(frames) // 2
    return max(i for i, f in enumerate(frames[:middle + 1]) if f["key"])


def summary(manifest, packets_there):
    cut = manifest.get("cut") or {}
    there = (cut.get("end_ms") or 0) / 1000.0 if cut else manifest["header"]["send_duration"] / 1e7
    if cut.get("unfinished_header"):
        return "salvaged: %d packets, %.1f s (the header was never finished" % (packets_there,
                                                                              there)
    total = manifest["header"]["packet_count"]
    return "salvaged: %d of %d packets, %.1f s of %.1f s" % (
        packets_there, total, there, manifest["header"]["send_duration"] / 1e7)


def check_salvage(kvxsplit, path, out, verdict, zeros, normal_out):
    with open(path + ".json") as f:
        manifest = json.load(f)
    cut = manifest.get("cut")
    status, said = run([kvxsplit, "--salvage", path, out])
    if verdict == "open":
        if status != 1 or "open failed: " + EOF_CODE not in said or os.path.exists(out):
            return ["--salvage of a cut header: status %d\n%s" % (status, said)]
        return []
    there = cut["whole_packets"] if cut else manifest["header"]["packet_count"]
    problems = []
    want = summary(manifest, there)
    if want not in said:
        problems.append("no %r in\n%s" % (want, said))
    if zeros and "packet %d is refused (KVX_ERROR_INVALID_STREAM_NUMBER" % (there + 1) not in said:
        problems.append("the zero packet is not named as the end of the data:\n%s" % said)
    rec = cs.Recording(path)
    if cut:
        trim_to_cut(rec, cut)
    anything = any(c["first_key_position"] is not None for c in rec.m["channels"])
    if not anything:
        if status != 4 or os.path.exists(out):
            problems.append("nothing to salvage: status %d, %s" % (status, os.path.exists(out)))
        return problems
    if status != 0:
        return problems + ["status %d\n%s" % (status, said)]
    try:
        for ch in range(1, 5):
            entry = rec.channels().get(ch)
            file = rec.video_path(out, ch, False)
            if entry is None or entry["first_key_position"] is None:
                cs.expect(os.path.getsize(file) == 0, "channel %d got no frame, not empty" % ch)
                continue
            try:
                cs.check_video(rec, out, ch, entry, False, False)
                frames = [f for f in entry["frames"] if not f["before_first_key"]]
                cs.gst_checks.check_channel(file, frames, 0, 0, cs.expect,
                                            seek_to=key_near_middle(frames))
            except cs.Failure as e:
                raise cs.Failure("channel %d: %s" % (ch, e))
        cs.check_sound_normal(rec, out)
    except cs.Failure as e:
        problems.append(str(e))
    if normal_out is not None:
        # Nothing is missing: the salvage writes what the split writes.
        for name in sorted(os.listdir(normal_out)):
            with open(os.path.join(normal_out, name), "rb") as a, \
                    open(os.path.join(out, name), "rb") as b:
                if a.read() != b.read():
                    problems.append("%s differs from the split's" % name)
    return problems


def main():
    kvxsplit, recsim = sys.argv[1], sys.argv[2]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        whole = os.path.join(tmp, "whole.kvx")
        record(recsim, whole, [], 0)
        with open(whole + ".json") as f:
            header = json.load(f)["header"]
        for name, options, zeros, verdict in rows(header["first_packet_offset"],
                                                  header["file_size"]):
            path = os.path.join(tmp, name + ".kvx")
            if name != "whole":
                record(recsim, path, options, zeros)
            else:
                path = whole
            normal_out = os.path.join(tmp, name + "_split")
            problems = check_refusal(kvxsplit, path, normal_out, verdict)
            problems += check_salvage(kvxsplit, path, os.path.join(tmp, name + "_salvaged"),
                                      verdict, zeros, normal_out if verdict == "whole" else None)
            for problem in problems:
                print("%s: %s" % (name, problem), file=sys.stderr)
            failed += bool(problems)
            for folder in (normal_out, os.path.join(tmp, name + "_salvaged")):
                shutil.rmtree(folder, ignore_errors=True)
    print("salvage_check: %d cases failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
