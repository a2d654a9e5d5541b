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
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402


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
    length = args.seconds * fastest + 5
    with benchsupport.scratch_folder("speed-bench-", keep=args.keep) as folder:
        recording = benchsupport.make_recording(
            os.path.join(folder, "bench.kvx"),
            ["--size", "640x480", "--fps", "25", "--gop", "25", "--duration", length,
             "--qscale", args.qscale])
        videos, sound = benchsupport.split_recording(build, recording,
                                                     os.path.join(folder, "split"))
        with benchsupport.virtual_display() as display:
            command = [os.path.join(build, "bench/speed/speed_bench"), "25", str(args.seconds),
                       args.rates] + videos + [sound]
            env = benchsupport.player_environment(build, display, "speed")
            result = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, check=True)
    print("recording: 4 x 640x480 25 fps, qscale %d, %.0f s, with sound" % (args.qscale, length))
    print(result.stdout.decode(), end="")


if __name__ == "__main__":
    main()
