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
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "playback"))
from run_bench import start_display  # noqa: E402

FPS = 25
TARGET_MS = 100


def make_recording(data):
    path = os.path.join(data, "quad_20s.kvx")
    if not os.path.exists(path):
        os.makedirs(data, exist_ok=True)
        print("making %s ..." % path, flush=True)
        subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tools/recsim/recsim.py"),
                        "--output", path, "--duration", "20", "--size", "640x480"],
                       check=True, stdout=subprocess.DEVNULL)
    return path


def environment(build, home, display):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               KORVO_AUDIO_SINK="fakeaudiosink", HOME=home,
               KORVO_REGISTRY=os.path.join(build, "registry"),
               GST_PLUGIN_PATH=os.path.join(build, "gst-plugins"),
               GST_REGISTRY=os.path.join(build, "bench/stills/gst-registry.bin"))
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
        env[name] = os.path.join(home, name.lower())
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    return env


def run_once(build, recording, env):
    command = [os.path.join(build, "bench/stills/stills_bench"), recording, str(FPS)]
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=120)
    lines = []
    for line in done.stdout.splitlines():
        words = line.split()
        if words and words[0] == "still":
            lines.append(dict(w.split("=", 1) for w in words[1:]))
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise RuntimeError("stills_bench failed (%d): %s" % (done.returncode, lines))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = os.path.join(build, "bench/stills/data")
    recording = make_recording(data)
    load_before = os.getloadavg()
    server, display = start_display()
    results = []
    try:
        for _ in range(args.repeats):
            home = tempfile.mkdtemp(prefix="home-", dir=data)
            try:
                results += run_once(build, recording, environment(build, home, display))
            finally:
                shutil.rmtree(home, ignore_errors=True)
    finally:
        server.terminate()
        server.wait()
    load_after = os.getloadavg()

    print("load average (1/5/15 min): before %.2f %.2f %.2f, after %.2f %.2f %.2f"
          % (load_before + load_after))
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
