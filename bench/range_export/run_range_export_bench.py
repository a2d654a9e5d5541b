#!/usr/bin/python3
"""A 60 s range of four 640x480 channels exported through the player's window
("Export range"), against real time, on a virtual X display.

    /usr/bin/python3 bench/range_export/run_range_export_bench.py BUILD_DIR
        [--repeats 7] [--work DIR] [--format avi|kvx]

BUILD_DIR holds a build of range_export_bench, kvxsplit and turnfilter_register. The
recording comes from the recorder simulator into BUILD_DIR/bench/range_export/data (made
once, kept): 4 channels 640x480 25 fps with sound, 80 s. One process with fresh home
folders, the sound going to fakeaudiosink, opens it as if given on the command line,
pauses, marks the range 10 s .. 70 s with i and o on the activity strips, and gives
"Export range" REPEATS times, the target dialog answering with a folder in DIR (a tmpfs
folder by default, so that no disk write-back blurs the runs) and the form: AVI (the
default) or kvx, channel files of the recording format cut by the splitter (pictures
only). See range_export_bench.cpp.

Each export is timed from the command to the box that reports the four files written:
every channel one after another through its own export graph (video copied from the
channel's key picture at or before the range's start to its end, the MS ADPCM sound
decoded to PCM; or the channel file's packets of that span rewritten), with the window's
progress window shown. The speed is counted for the
set: the range's media seconds (60) / wall seconds, i.e. the four channels' 60 s together
against 60 s of real time; target >= 50 x, i.e. <= 1.2 s. Media seconds x channels /
wall seconds (the sum over the channels) is printed beside it. The last export's files
are checked with ffprobe when it is installed (duration of each)."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

RANGE = (10.0, 70.0)
TARGET_X = 50.0
CHANNELS = 4
DEFAULT_WORK = benchsupport.tmpfs_folder("korvo_range_export_bench")


def durations(folder):
    """Video and sound seconds of each file in folder, by name (ffprobe), or {}."""
    if not shutil.which("ffprobe"):
        return {}
    out = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith((".avi", ".kvx")):
            continue
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                                "stream=codec_type,duration,nb_frames,sample_rate", "-of",
                                "json", os.path.join(folder, name)], capture_output=True,
                               text=True)
        streams = json.loads(probe.stdout or "{}").get("streams", [])
        found = {}
        for s in streams:
            seconds = s.get("duration")
            if s.get("codec_type") == "audio" and s.get("sample_rate"):
                # PCM in AVI has no duration of its own: its samples tell it.
                seconds = int(s.get("nb_frames", 0)) / int(s["sample_rate"])
            found[s.get("codec_type")] = (float(seconds) if seconds not in (None, "N/A")
                                          else float("nan"), s.get("nb_frames"))
        out[name] = found
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--work", default=DEFAULT_WORK)
    parser.add_argument("--format", choices=("avi", "kvx"), default="avi")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = os.path.join(build, "bench/range_export/data")
    recording = benchsupport.make_recording(os.path.join(data, "quad_80s.kvx"),
                                            ["--duration", "80", "--size", "640x480"])
    target = os.path.join(args.work, "avi")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    load_before = os.getloadavg()
    with benchsupport.virtual_display() as display, \
            benchsupport.scratch_folder("home-", parent=data) as home:
        command = [os.path.join(build, "bench/range_export/range_export_bench"), recording,
                   RANGE[0], RANGE[1], args.repeats, target, args.format]
        lines = benchsupport.run_figures(
            command, benchsupport.player_environment(build, display, "range_export", home),
            timeout=120 + 60 * args.repeats)
    load_after = os.getloadavg()
    rows = [f for kind, f in lines if kind == "export"]
    if not rows:
        sys.exit("range_export_bench printed no export")
    files = durations(target)
    shutil.rmtree(target, ignore_errors=True)

    walls = [float(r["wall_s"]) for r in rows]
    wall = statistics.median(walls)
    marked = float(rows[0]["out_s"]) - float(rows[0]["in_s"])
    speed = marked / wall
    print(benchsupport.load_line(load_before, load_after))
    print("recording: %s (4 x 640x480 25 fps with sound, 80 s), paused; range marked "
          "%s .. %s s (%.2f s); %d exports in one process"
          % (recording, rows[0]["in_s"], rows[0]["out_s"], marked, len(rows)))
    print()
    print("| measure | median | range | target |")
    print("|---|---|---|---|")
    print("| Export range (%s), 4 channels, command to the report box | %.3f s | %.3f-%.3f s "
          "| <= %.2f s |" % (args.format, wall, min(walls), max(walls), marked / TARGET_X))
    print("| each export, in order | %s s | | |" % " ".join("%.3f" % w for w in walls))
    print("| speed of the set: range seconds / wall seconds | %.1f x | | >= %.0f x %s |"
          % (speed, TARGET_X, "met" if speed >= TARGET_X else "MISSED"))
    print("| sum over the channels: range seconds x 4 / wall seconds | %.1f x | | |"
          % (marked * CHANNELS / wall))
    print("| written per export | %d files, %.1f MiB | | 4 files |"
          % (int(rows[-1]["files"]), int(rows[-1]["bytes"]) / 2**20))
    nan = (float("nan"), None)
    for name, streams in files.items():
        video, sound = streams.get("video", nan), streams.get("audio", nan)
        print("| %s | video %.2f s (%s pictures), sound %.2f s | | from the key picture at "
              "or before %s s to %s s |" % (name, video[0], video[1], sound[0],
                                            rows[0]["in_s"], rows[0]["out_s"]))
    return 0 if speed >= TARGET_X else 1


if __name__ == "__main__":
    sys.exit(main())
