#!/usr/bin/python3
"""Still pictures of four playing 640x480 channels through the player's window, on a
virtual X display.

    /usr/bin/python3 bench/stills/run_stills_bench.py BUILD_DIR [--repeats 7]

BUILD_DIR holds a build of stills_bench, kvxsplit and turnfilter_register. The
recording comes from the recorder simulator into BUILD_DIR/bench/stills/data (made
once, kept): 4 channels 640x480 25 fps with sound, 20 s. Each repeat is a process of
its own with fresh home folders (HOME, XDG_*), the sound going to fakeaudiosink: it
opens the recording as if given on the command line, lets it play, and gives the
window's three still commands from its File menu one second apart (see
stills_bench.cpp for how each figure is taken):
  jpeg      Save Picture (JPEG)       every checked channel's next frame
  bmp       Save Picture (BMP)
  snapshot  Snapshot all channels     JPEG, every channel at one time
Figures: the command to the four files complete on disk (median and range over the
repeats; target: within 100 ms), and the frames the four renderers dropped from the
command to 300 ms after the last file (target: none), with the frames they rendered and
the panes painted against the frames whose times lie in that span (summed over the
channels and repeats). Each process first counts the same frames over a span of about
the same length with no command in it, the control: a frame the panes did not paint
there is the machine's, not the stills'."""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

FPS = 25
TARGET_MS = 100


def run_once(build, recording, env):
    command = [os.path.join(build, "bench/stills/stills_bench"), recording, FPS]
    return [f for kind, f in benchsupport.run_figures(command, env, timeout=120)
            if kind == "still"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = os.path.join(build, "bench/stills/data")
    recording = benchsupport.make_recording(os.path.join(data, "quad_20s.kvx"),
                                            ["--duration", "20", "--size", "640x480"])
    load_before = os.getloadavg()
    results = []
    with benchsupport.virtual_display() as display:
        for _ in range(args.repeats):
            with benchsupport.scratch_folder("home-", parent=data) as home:
                env = benchsupport.player_environment(build, display, "stills", home)
                results += run_once(build, recording, env)
    load_after = os.getloadavg()

    print(benchsupport.load_line(load_before, load_after))
    print("recording: %s (4 x 640x480 25 fps with sound, 20 s), playing; %d repeats, "
          "one process each" % (recording, args.repeats))
    print()
    print("| command | files | command to 4 files on disk, median | range | frames dropped "
          "by the renderers | rendered / painted / expected frames | target |")
    print("|---|---|---|---|---|---|---|")
    met = True
    missed = {}
    for kind in ("none", "jpeg", "bmp", "snapshot"):
        rows = [r for r in results if r["kind"] == kind]
        ms = [float(r["ms"]) for r in rows]
        dropped = sum(int(r["dropped"]) for r in rows)
        rendered = sum(int(r["rendered"]) for r in rows)
        painted = sum(int(r["painted"]) for r in rows)
        expected = sum(int(float(r["expected"])) for r in rows)
        missed[kind] = (max(0, expected - painted), expected)
        if kind == "none":
            print("| no command (control, same span) | | | | %d | %d / %d / %d | |"
                  % (dropped, rendered, painted, expected))
            continue
        files = "%s valid of %s" % (sum(int(r["valid"]) for r in rows),
                                    sum(int(r["files"]) for r in rows))
        ok = (statistics.median(ms) < TARGET_MS and dropped == 0
              and all(r["valid"] == "4" for r in rows))
        met = met and ok
        print("| %s | %s | %.1f ms | %.1f-%.1f ms | %d | %d / %d / %d | < %d ms, 0 dropped "
              "%s |" % (kind, files, statistics.median(ms), min(ms), max(ms), dropped,
                        rendered, painted, expected, TARGET_MS, "met" if ok else "MISSED"))
    print()
    print("frames expected but not painted in the panes (the pane keeps only the newest "
          "frame until it is painted): %s" % ", ".join(
              "%s %d of %d" % (kind, m, e) for kind, (m, e) in missed.items()))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
