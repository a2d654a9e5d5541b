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
peak resident memory (VmHWM, sampled while it runs). Targets: >= 0.8 x cp, >= 3 x ffmpeg, peak memory independent of
the file's size (< 64 MiB at 1 GiB)."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECSIM = os.path.join(HERE, "..", "..", "tools", "recsim", "recsim.py")
DEFAULT_WORK = "/dev/shm/korvo_split_bench" if os.path.isdir("/dev/shm") else os.getcwd()


def make_recording(work, mib):
    path = os.path.join(work, "large_%d.kvx" % mib)
    if not os.path.exists(path):
        print("making %s ..." % path, flush=True)
        subprocess.run(["/usr/bin/python3", RECSIM, "-o", path, "--large", str(mib),
                        "--size", "640x480", "--qscale", "2"], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def _peak_kib(pid):
    """The child's resident high-water mark so far (its own, not what it inherited)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def timed(cmd):
    """Wall seconds and peak resident KiB of one child, after a sync so that it does not
    pay for an earlier run's writeback."""
    subprocess.run(["sync"], check=True)
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while proc.poll() is None:
        peak = max(peak, _peak_kib(proc.pid))
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("failed: %s" % " ".join(cmd))
    return elapsed, peak


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.unlink(path)


def bench(kvxsplit, work, mib, runs):
    rec = make_recording(work, mib)
    size = os.path.getsize(rec)
    out_cp, out_dd, out_split, out_ff = (os.path.join(work, n)
                                         for n in ("cp.kvx", "dd.kvx", "split", "ff.asf"))
    tools = {
        "cp": (["cp", rec, out_cp], out_cp),
        "dd": (["dd", "if=" + rec, "of=" + out_dd, "bs=1M", "status=none"], out_dd),
        "kvxsplit": ([kvxsplit, rec, out_split], out_split),
        "ffmpeg": (["ffmpeg", "-nostdin", "-v", "quiet", "-y", "-i", rec, "-map", "0", "-c",
                    "copy", out_ff], out_ff),
    }
    times = {name: [] for name in tools}
    peak = 0
    warm(rec)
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
            for leftover in ("large_%d.kvx" % mib, "large_%d.kvx.json" % mib):
                remove(os.path.join(a.work, leftover))
        rate = {name: size / t / 1e6 for name, t in med.items()}
        print("%8d %9.0f %9.0f %10.0f %11.0f %6.2f %6.2f %9.2f %9.1f" % (
            size >> 20, rate["cp"], rate["dd"], rate["kvxsplit"], rate["ffmpeg"],
            med["cp"] / med["kvxsplit"], med["dd"] / med["kvxsplit"],
            med["ffmpeg"] / med["kvxsplit"], peak / 1024), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
