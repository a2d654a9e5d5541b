#!/usr/bin/python3
"""The thumbnailer's time on a large recording, with its pages out of the page cache and
in it, beside ffmpeg taking one picture at the same place.

    run_thumbnail_bench.py --build BUILD [--work DIR] [--mib 4096] [--runs 5]

The recording (at least MIB mebibytes, four channels at 640x480, --qscale 2) is made once
by the recorder simulator and kept in the work folder, which must be on a disk: a tmpfs
keeps every page in memory whatever it is told. "cold" runs drop the file's pages first
(os.sync, then posix_fadvise DONTNEED over the whole file), "warm" runs read it once
before. Timed, as medians of wall seconds:
  korvo-thumbnailer  -s 256: all four channels, from the recording itself
  ffmpeg -ss         one picture of channel 1 at a tenth of its length, from the channel
                     file kvxsplit made (the split is not timed); the peer that a general
                     tool offers. ffmpegthumbnailer is timed the same way when it is on
                     PATH (Debian has it; it is not installed by the project).
Target: the thumbnailer well under a second cold on a 4 GiB recording."""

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


def evict(*paths):
    """Drops the files' pages from the page cache (they are clean after the sync)."""
    os.sync()
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def wall(command, env=None):
    """Wall and CPU seconds (user + system) of one run: on a machine that others share,
    the wall time also counts the waits for a core."""
    _, cpu, seconds = benchsupport.run_timed(command, env)
    return seconds, cpu


def bytes_cached(path):
    """Bytes of the file in the page cache (util-linux fincore), None without it."""
    if not shutil.which("fincore"):
        return None
    out = subprocess.run(["fincore", "--bytes", "--noheadings", "--output", "RES", path],
                         check=True, stdout=subprocess.PIPE).stdout
    return int(out.split()[0])


def channel_seconds(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "json", path], check=True, stdout=subprocess.PIPE).stdout
    return float(json.loads(out)["format"]["duration"])


def medians(commands, files, runs, env):
    """{name: (cold, warm)}, each the medians (wall, CPU) over `runs` rounds in rotating
    order."""
    cold = {name: [] for name in commands}
    warm = {name: [] for name in commands}
    order = list(commands)
    for run in range(runs):
        for name in order[run % len(order):] + order[:run % len(order)]:
            evict(*files[name])
            cold[name].append(wall(commands[name], env))
            benchsupport.warm(*files[name])
            warm[name].append(wall(commands[name], env))
    def med(pairs):
        return statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs)
    return {n: (med(cold[n]), med(warm[n])) for n in commands}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--work", help="a folder on a disk (default: BUILD/bench-thumbnail)")
    p.add_argument("--mib", type=int, default=4096)
    p.add_argument("--runs", type=int, default=5)
    args = p.parse_args()
    work = args.work or os.path.join(args.build, "bench-thumbnail")
    rec = benchsupport.make_recording(os.path.join(work, "rec_%d.kvx" % args.mib),
                                      ["--large", args.mib, "--size", "640x480", "--qscale", 2])
    videos, _ = benchsupport.split_recording(args.build, rec, os.path.join(work, "split"))
    at = channel_seconds(videos[0]) / 10
    png = os.path.join(work, "thumb.png")
    env = dict(os.environ, GST_REGISTRY=os.path.join(work, "gst-registry.bin"))
    thumbnailer = os.path.join(args.build, "thumbnailer", "korvo-thumbnailer")
    commands = {
        "korvo-thumbnailer": [thumbnailer, "-s", "256", rec, png],
        "ffmpeg -ss": ["ffmpeg", "-v", "error", "-y", "-ss", "%.3f" % at, "-i", videos[0],
                       "-frames:v", "1", "-vf", "scale=256:-2", png],
    }
    files = {"korvo-thumbnailer": [rec], "ffmpeg -ss": [videos[0]]}
    if shutil.which("ffmpegthumbnailer"):
        commands["ffmpegthumbnailer"] = ["ffmpegthumbnailer", "-s", "256", "-t", "10%", "-i",
                                         videos[0], "-o", png]
        files["ffmpegthumbnailer"] = [videos[0]]
    wall(commands["korvo-thumbnailer"], env)  # the GStreamer registry, made once
    evict(rec)
    wall(commands["korvo-thumbnailer"], env)
    read = bytes_cached(rec)
    before = os.getloadavg()
    result = medians(commands, files, args.runs, env)
    print("recording: %s, %d bytes; channel file 1: %d bytes; picture at %.1f s"
          % (rec, os.path.getsize(rec), os.path.getsize(videos[0]), at))
    print("median of %d runs, seconds wall / CPU; %s"
          % (args.runs, benchsupport.load_line(before, os.getloadavg())))
    for name, (cold, warm) in result.items():
        print("  %-18s cold %.3f / %.3f  warm %.3f / %.3f" % ((name,) + cold + warm))
    if read is not None:
        print("korvo-thumbnailer brought %.1f MiB of the recording into the page cache "
              "(what it read, with the kernel's read-ahead)" % (read / 1048576))
    if not shutil.which("ffmpegthumbnailer"):
        print("  (ffmpegthumbnailer is not installed)")


if __name__ == "__main__":
    main()
