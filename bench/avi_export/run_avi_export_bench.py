#!/usr/bin/python3
"""AVI export speed of one 640x480 channel against real time and ffmpeg.

    run_avi_export_bench.py BUILD_DIR [--work DIR] [--duration 60] [--runs 5]

Makes a recording of one 640x480 channel with sound (the recorder simulator), splits it
with kvxsplit, then times, in the page cache:
  export   the player's export graph (avi_export_bench): video copied as it is, the MS
           ADPCM sound decoded to PCM, from the command's start to the finished file
  ffmpeg   the same AVI written by ffmpeg (-c:v copy, -c:a pcm_s16le), the peer
and prints the medians, the export's speed as times real time (target: >= 50 x) and as a
ratio to ffmpeg."""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

DEFAULT_WORK = benchsupport.tmpfs_folder("korvo_avi_export_bench")
TARGET = 50.0


def make_channel(build, work, duration):
    name = "vga_%ds" % duration
    recording = benchsupport.make_recording(
        os.path.join(work, name + ".kvx"),
        ["--channels", "1", "--size", "640x480", "--fps", "25", "--duration", duration])
    videos, sound = benchsupport.split_recording(build, recording, os.path.join(work, name),
                                                 channels=1)
    return videos[0], sound


def ffmpeg_once(video, audio, target):
    start = time.monotonic()
    subprocess.run(benchsupport.ffmpeg_avi(video, audio, target), check=True)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--work", default=DEFAULT_WORK)
    parser.add_argument("--duration", type=int, default=60)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    video, audio = make_channel(args.build, args.work, args.duration)
    benchsupport.warm(video, audio)

    bench = os.path.join(args.build, "bench", "avi_export", "avi_export_bench")
    out = subprocess.run([bench, str(args.runs), video, audio], check=True,
                         capture_output=True, text=True).stdout
    figures = benchsupport.figures(out)
    export_s = float(figures["median_s"])
    target = os.path.join(args.work, "ffmpeg.avi")
    peer_s = statistics.median(ffmpeg_once(video, audio, target) for _ in range(args.runs))
    os.remove(target)
    speed = float(figures["media_s"]) / export_s
    print("channel: %s (%s s of 640x480, sound)" % (video, figures["media_s"]))
    print("export: median %.3f s = %.1f x real time (target >= %.0f x) %s"
          % (export_s, speed, TARGET, "PASS" if speed >= TARGET else "FAIL"))
    print("ffmpeg: median %.3f s = %.1f x real time; export / ffmpeg time = %.2f"
          % (peer_s, float(figures["media_s"]) / peer_s, export_s / peer_s))
    return 0 if speed >= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
