#!/usr/bin/python3
"""Splitting speed and memory against the physical limit and a general-purpose remuxer.

    run_split_bench.py --kvxsplit PATH [--work DIR] [--sizes 512,1024] [--runs 5]

For each size a recording of at least that many MiB is made once by the recorder
simulator (its content repeated) and kept in the work folder. With the file in the page
cache, every run times, in rotating order and after a sync so that no run pays for
another's writeback:
  cp       the same bytes read and written (the physical limit; GNU cp copies inside the
           kernel with copy_file_range, so the bytes never reach user space)
  dd       the same bytes through a plain read/write loop of 1 MiB blocks (what any
           program that looks at the bytes pays at least)
  kvxsplit the split into the five channel files
  ffmpeg   -map 0 -c copy into an ASF file (a remux without decoding)
and reports medians: throughput, kvxsplit's speed as a ratio to each, and kvxsplit's
peak resident memory (VmHWM, sampled while it runs). Targets: >= 0.85 x cp, >= 3 x ffmpeg, peak memory independent of
the file's size (< 64 MiB at 1 GiB)."""

import argparse
import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

DEFAULT_WORK = benchsupport.tmpfs_folder("korvo_split_bench")


def timed(cmd):
    """Wall seconds and peak resident KiB of one child, after a sync so that it does not
    pay for an earlier run's writeback."""
    os.sync()
    return benchsupport.run_peak_memory(cmd)


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.unlink(path)


def bench(kvxsplit, work, mib, runs):
    rec = benchsupport.make_recording(os.path.join(work, "large_%d.kvx" % mib),
                                      ["--large", mib, "--size", "640x480", "--qscale", "2"])
    size = os.path.getsize(rec)
    out_cp, out_dd, out_split, out_ff = (os.path.join(work, n)
                                         for n in ("cp.kvx", "dd.kvx", "split", "ff.asf"))
    tools = {
        "cp": (benchsupport.cp(rec, out_cp), out_cp),
        "dd": (benchsupport.dd(rec, out_dd), out_dd),
        "kvxsplit": ([kvxsplit, rec, out_split], out_split),
        "ffmpeg": (benchsupport.ffmpeg_remux(rec, out_ff), out_ff),
    }
    times = {name: [] for name in tools}
    peak = 0
    benchsupport.warm(rec)
    order = list(tools)
    for run in range(runs):
        for name in order[run % len(order):] + order[:run % len(order)]:
            cmd, out = tools[name]
            remove(out)
            t, rss = timed(cmd)
            times[name].append(t)
            if name == "kvxsplit":
                peak = max(peak, rss)
            remove(out)
    med = {name: statistics.median(ts) for name, ts in times.items()}
    return size, med, peak


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kvxsplit", required=True)
    p.add_argument("--work", default=DEFAULT_WORK,
                   help="folder for the recordings and outputs (default: a tmpfs folder, so "
                   "that disk writeback does not blur the runs)")
    p.add_argument("--keep", action="store_true", help="keep the recordings for another run")
    p.add_argument("--sizes", default="512,1024")
    p.add_argument("--runs", type=int, default=5)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    print("%8s %9s %9s %10s %11s %6s %6s %9s %9s" % (
        "MiB", "cp MB/s", "dd MB/s", "split MB/s", "ffmpeg MB/s", "x cp", "x dd", "x ffmpeg",
        "peak MiB"))
    for mib in (int(s) for s in a.sizes.split(",")):
        size, med, peak = bench(a.kvxsplit, a.work, mib, a.runs)
        if not a.keep:
            benchsupport.remove_recording(os.path.join(a.work, "large_%d.kvx" % mib))
        rate = {name: size / t / 1e6 for name, t in med.items()}
        print("%8d %9.0f %9.0f %10.0f %11.0f %6.2f %6.2f %9.2f %9.1f" % (
            size >> 20, rate["cp"], rate["dd"], rate["kvxsplit"], rate["ffmpeg"],
            med["cp"] / med["kvxsplit"], med["dd"] / med["kvxsplit"],
            med["ffmpeg"] / med["kvxsplit"], peak / 1024), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
