#!/usr/bin/python3
"""Export view of four 640x480 channels against real time and ffmpeg.

    run_view_export_bench.py BUILD_DIR [--work DIR] [--duration 20] [--runs 3]
                             [--quality 23]

Makes a recording of four 640x480 25 fps channels with sound (the recorder simulator),
splits it with kvxsplit, then times, in the page cache, one after the other in this run:
  export   the player's mosaic export (view_export_bench): the four channel files decoded,
           composed 2x2 into 1280x960 with the recording time burnt in, H.264 by x264
           (its speed preset, constant quality QUALITY, main profile, 4:2:0) and the
           MS ADPCM sound as AAC at 48 kHz, into an MP4 file with its index first
  ffmpeg   the same mosaic by ffmpeg: the four files through an xstack filter graph,
           libx264 with the same preset, constant quality, profile and key interval, AAC
           at 48 kHz, +faststart (no time burnt in)
and prints the medians of each as a multiple of real time (target for the export: >= 4 x),
and the export's time over ffmpeg's."""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

DEFAULT_WORK = benchsupport.tmpfs_folder("korvo_view_export_bench")
TARGET = 4.0


def make_channels(build, work, duration):
    name = "quad_vga_%ds" % duration
    recording = benchsupport.make_recording(
        os.path.join(work, name + ".kvx"),
        ["--size", "640x480", "--fps", "25", "--duration", duration])
    return benchsupport.split_recording(build, recording, os.path.join(work, name))


def ffmpeg_mosaic(videos, sound, quality, preset, target):
    """ffmpeg composing four channel files 2x2 with the sound, as the export does."""
    inputs = []
    for path in videos + [sound]:
        inputs += ["-i", path]
    graph = "[0:v][1:v][2:v][3:v]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0,format=yuv420p[v]"
    return (["ffmpeg", "-nostdin", "-v", "error", "-y"] + inputs +
            ["-filter_complex", graph, "-map", "[v]", "-map", "4:a", "-c:v", "libx264",
             "-preset", preset, "-crf", str(quality), "-profile:v", "main", "-g", "50",
             "-c:a", "aac", "-b:a", "96k", "-ar", "48000", "-movflags", "+faststart", target])


def timed(command):
    start = time.monotonic()
    subprocess.run(command, check=True)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--work", default=DEFAULT_WORK)
    parser.add_argument("--duration", type=int, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quality", type=int, default=23)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    videos, sound = make_channels(args.build, args.work, args.duration)
    benchsupport.warm(*videos, sound)

    bench = os.path.join(args.build, "bench", "view_export", "view_export_bench")
    ours = os.path.join(args.work, "export.mp4")
    out = subprocess.run([bench, str(args.runs), str(args.quality), ours, sound] + videos,
                         check=True, capture_output=True, text=True).stdout
    figures = benchsupport.figures(out)
    media = float(figures["media_s"])
    export_s = float(figures["median_s"])
    peer = os.path.join(args.work, "ffmpeg.mp4")
    preset = figures["preset"]
    peer_s = statistics.median(timed(ffmpeg_mosaic(videos, sound, args.quality, preset, peer))
                               for _ in range(args.runs))
    speed = media / export_s
    print("channels: 4 x %.1f s of 640x480 25 fps, sound; quality %d, preset %s"
          % (media, args.quality, preset))
    print("export: median %.3f s = %.2f x real time (target >= %.0f x) %s, %d bytes"
          % (export_s, speed, TARGET, "PASS" if speed >= TARGET else "FAIL",
             os.path.getsize(ours)))
    print("ffmpeg: median %.3f s = %.2f x real time, %d bytes; export / ffmpeg time = %.2f"
          % (peer_s, media / peer_s, os.path.getsize(peer), export_s / peer_s))
    for path in (ours, peer):
        os.remove(path)
    return 0 if speed >= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
