#!/usr/bin/python3
"""What the split's per-second activity figures cost, against the split's own time.

    /usr/bin/python3 bench/activity/run_activity_bench.py BUILD_DIR
        [--work DIR] [--mib 512] [--runs 7] [--keep]

BUILD_DIR holds a build of activity_bench and activity_bench_off. A recording of at
least MIB MiB is made once by the recorder simulator (--large, 640x480, four channels
with sound) in the work folder, a tmpfs folder by default so that neither the reading
nor the channel files wait for a disk. With it in the page cache, RUNS times each (all
splits first, then all checks; the two programs take turns, each going first in every other
run), each program a process of its own:
  split on    the split as the product builds it (activity_bench split): open, count
              and split into the channel files, timed inside the process
  split off   the same with the gathering compiled out (activity_bench_off split)
  check on/off  the same pass with nothing written (kvx_check_streams): parsing and
              routing only, so the gathering is a larger share of it
and once, the gathering alone: the calls the split makes, rebuilt from a check's figures
and fed to the product's code (activity_bench replay, median of RUNS).

Each pass is timed in wall and in CPU (user + system) seconds of its process. The cost is
a difference of medians, with minus without the figures, as a share of the split's median
(target: under 2 %). Two medians of a noisy machine can differ by more than the cost
itself, so the verdict is taken where the noise is smallest: CPU time (which leaves out
the waits for a core), the check's difference (the same parsing, routing and gathering
without the writes' noise) over the split's CPU time, and the gathering alone (which,
timed apart, bounds the cost from below), and, with valgrind installed, the user-space
instructions of one split of each under callgrind, which no load changes. The split's own
differences, wall and CPU, are printed beside them."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

DEFAULT_WORK = benchsupport.tmpfs_folder("korvo_activity_bench")
TARGET_PERCENT = 2.0


def run(program, args):
    """The program's key=value line as a dict, after a sync so that it does not pay for an
    earlier run's write-back."""
    os.sync()
    return benchsupport.run_figures([program] + args)[0][1]


def instructions(program, recording, out):
    """User-space instructions of one split under callgrind, or None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           program, "split", recording, out], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    shutil.rmtree(out)
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit("callgrind failed (%d):\n%s" % (done.returncode, done.stderr))
    return int(found.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--work", default=DEFAULT_WORK)
    p.add_argument("--mib", type=int, default=512)
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--keep", action="store_true", help="keep the recording for another run")
    p.add_argument("--no-instructions", action="store_true",
                   help="leave out the instruction counts (two splits under callgrind, ~40 s)")
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    programs = {"on": os.path.join(a.build, "bench", "activity", "activity_bench"),
                "off": os.path.join(a.build, "bench", "activity", "activity_bench_off")}
    recording = benchsupport.make_recording(os.path.join(a.work, "large_%d.kvx" % a.mib),
                                            ["--large", a.mib, "--size", "640x480"])
    out = os.path.join(a.work, "split")
    benchsupport.warm(recording)
    load_before = os.getloadavg()

    cases = [("split", "on"), ("split", "off"), ("check", "on"), ("check", "off")]
    times = {case: [] for case in cases}
    cpus = {case: [] for case in cases}
    pictures = packets = None
    # All splits, then all checks, the two programs taking turns and each going first
    # in every other run: a pass run just after a split would otherwise always be the
    # same one, and pay for the split's leftovers (freeing its files' pages).
    order = []
    for mode in ("split", "check"):
        for r in range(a.runs):
            order += [(mode, v) for v in (("on", "off") if r % 2 == 0 else ("off", "on"))]
    for mode, variant in order:
        if mode == "split":
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            f = run(programs[variant], ["split", recording, out])
            pictures, packets = f["pictures"], f["packets"]
            shutil.rmtree(out)
        else:
            f = run(programs[variant], ["check", recording])
        times[(mode, variant)].append(float(f["s"]))
        cpus[(mode, variant)].append(float(f["cpu_s"]))
    replay = run(programs["on"], ["replay", recording, str(a.runs)])
    counts = {}
    if not a.no_instructions:
        for variant, program in programs.items():
            counts[variant] = instructions(program, recording, out)
    load_after = os.getloadavg()
    if not a.keep:
        benchsupport.remove_recording(recording)

    med = {case: statistics.median(ts) for case, ts in times.items()}
    cpu = {case: statistics.median(ts) for case, ts in cpus.items()}
    split_on, split_off = med[("split", "on")], med[("split", "off")]
    cost = 100.0 * (split_on - split_off) / split_on
    cpu_cost = 100.0 * (cpu[("split", "on")] - cpu[("split", "off")]) / cpu[("split", "on")]
    alone = float(replay["median_s"])
    alone_share = 100.0 * alone / split_on
    alone_cpu_share = 100.0 * alone / cpu[("split", "on")]
    # The check does the split's parsing, routing and gathering without its writes, so
    # its difference is the gathering with less of the write path's noise around it.
    check_share = 100.0 * (cpu[("check", "on")] - cpu[("check", "off")]) / cpu[("split", "on")]
    print(benchsupport.load_line(load_before, load_after))
    print("recording: %s, %.0f MiB, %s packets, %s pictures; work folder %s"
          % (os.path.basename(recording) if a.keep else "large_%d.kvx" % a.mib,
             os.path.getsize(recording) / 2**20 if os.path.exists(recording) else a.mib,
             packets, pictures, a.work))
    print()
    print("| pass (%d runs each, medians) | with figures | without | difference |" % a.runs)
    print("|---|---|---|---|")
    print("| split | %.3f s | %.3f s | %+.1f ms = %+.2f %% |"
          % (split_on, split_off, 1000 * (split_on - split_off), cost))
    print("| split, CPU time | %.3f s | %.3f s | %+.1f ms = %+.2f %% |"
          % (cpu[("split", "on")], cpu[("split", "off")],
             1000 * (cpu[("split", "on")] - cpu[("split", "off")]), cpu_cost))
    for key, name in (("check", "check (nothing written)"),):
        for label, table in (("", med), (", CPU time", cpu)):
            on, off = table[(key, "on")], table[(key, "off")]
            print("| %s%s | %.3f s | %.3f s | %+.1f ms = %+.2f %% |"
                  % (name, label, on, off, 1000 * (on - off), 100.0 * (on - off) / on))
    print("| the gathering alone (%s calls) | %.2f ms = %.2f %% of the split "
          "(%.2f %% of its CPU time) | | |"
          % (replay["adds"], 1000 * alone, alone_share, alone_cpu_share))
    for label, table in (("", times), (", CPU time", cpus)):
        print("| split%s, range of the runs | %.3f-%.3f s | %.3f-%.3f s | |"
              % (label, min(table[("split", "on")]), max(table[("split", "on")]),
                 min(table[("split", "off")]), max(table[("split", "off")])))
    if counts.get("on") and counts.get("off"):
        instr_share = 100.0 * (counts["on"] - counts["off"]) / counts["on"]
        print("| split, user-space instructions (callgrind, one run each) | %.1f M | %.1f M "
              "| %+.2f M = %+.2f %% |" % (counts["on"] / 1e6, counts["off"] / 1e6,
                                         (counts["on"] - counts["off"]) / 1e6, instr_share))
    else:
        instr_share = None
    met = check_share < TARGET_PERCENT and alone_share < TARGET_PERCENT
    if instr_share is not None:
        met = met and instr_share < TARGET_PERCENT
    print()
    print("cost of the figures as a share of the split's CPU time: %.2f %% (check with - "
          "without), %.2f %% (split with - without); of its wall time: %.2f %% (split with - "
          "without), %.2f %% (timed alone)" % (check_share, cpu_cost, cost, alone_share))
    if instr_share is not None:
        print("and of the split's user-space instructions: %.2f %% (no noise; the kernel's "
              "part of the writes not counted)" % instr_share)
    print("target < %.0f %% (check difference, alone%s): %s"
          % (TARGET_PERCENT, ", instructions" if instr_share is not None else "",
             "met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
