#!/usr/bin/python3
"""Four 640x480 channels and the sound of one recording, played by our graphs
at each speed of the speed keys, on one virtual X display.

    /usr/bin/python3 bench/speed/run_speed_bench.py BUILD_DIR [--seconds 6] [--rates 1,2,4,8]
                                                    [--qscale 4] [--keep DIR]

The recording comes from the recorder simulator (640x480, 25 fps, a key
picture a second, four channels) and is split with the build's kvxsplit; it
is long enough for the highest speed to play SECONDS of wall time. A speed
holds when the pictures keep up with the clock: nearly every frame reaches
the panes (shown_share near 1, few dropped) and the slowest channel's
picture stays within a couple of frames of the clock (lag_frames).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench/playback"))
from run_bench import start_display  # noqa: E402


def make_channels(build, folder, seconds, qscale):
    recording = os.path.join(folder, "bench.kvx")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools/recsim/recsim.py"), "-o", recording,
                    "--size", "640x480", "--fps", "25", "--gop", "25", "--duration", str(seconds),
                    "--qscale", str(qscale)], check=True, stdout=subprocess.DEVNULL)
    split = os.path.join(folder, "split")
    os.makedirs(split, exist_ok=True)
    subprocess.run([os.path.join(build, "cli/kvxsplit"), recording, split], check=True,
                   stdout=subprocess.DEVNULL)
    videos = [os.path.join(split, "Video%d.kvx" % i) for i in range(1, 5)]
    return videos, os.path.join(split, "Audio1.wav")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=6)
    parser.add_argument("--rates", default="1,2,4,8")
    parser.add_argument("--qscale", type=int, default=4, help="2 gives larger, costlier frames")
    parser.add_argument("--keep", help="folder for the recording (kept)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    fastest = max(float(rate) for rate in args.rates.split(","))
    folder = args.keep or tempfile.mkdtemp(prefix="speed-bench-")
    os.makedirs(folder, exist_ok=True)
    length = args.seconds * fastest + 5
    if not os.path.exists(os.path.join(folder, "split", "Video4.kvx")):
        make_channels(build, folder, length, args.qscale)
    videos = [os.path.join(folder, "split", "Video%d.kvx" % i) for i in range(1, 5)]
    sound = os.path.join(folder, "split", "Audio1.wav")
    server, display = start_display()
    try:
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   KORVO_AUDIO_SINK="fakeaudiosink",
                   KORVO_REGISTRY=os.path.join(build, "registry"),
                   GST_PLUGIN_PATH=os.path.join(build, "gst-plugins"),
                   GST_REGISTRY=os.path.join(build, "bench/speed/gst-registry.bin"))
        command = [os.path.join(build, "bench/speed/speed_bench"), "25", str(args.seconds),
                   args.rates] + videos + [sound]
        result = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, check=True)
    finally:
        server.terminate()
        server.wait()
        if not args.keep:
            shutil.rmtree(folder)
    print("recording: 4 x 640x480 25 fps, qscale %d, %.0f s, with sound" % (args.qscale, length))
    print(result.stdout.decode(), end="")


if __name__ == "__main__":
    main()
