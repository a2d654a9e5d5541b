#!/usr/bin/python3
"""Four channels and the sound of one recording, played by our graphs and by
mpv (the peer, showing the same four channel files as one 2x2 picture), both
on one virtual X display, one after the other.

    /usr/bin/python3 bench/playback/run_bench.py BUILD_DIR [--seconds 30] [--keep DIR]

The recording comes from the recorder simulator (640x480, 25 fps, four
channels) and is split with the build's kvxsplit. Figures: CPU seconds per
second of playback (the process alone, not the X server), frames rendered
against expected and dropped, drift between channels, and the time from
RenderChannelFile to the first picture (cold: the first graph of the process;
warm: the others, as after the player's start-up probe).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402


def make_channels(build, folder, seconds):
    recording = benchsupport.make_recording(
        os.path.join(folder, "bench.kvx"),
        ["--size", "640x480", "--fps", "25", "--gop", "25", "--duration", seconds, "--qscale", "4"],
        reuse=False)
    return benchsupport.split_recording(build, recording, os.path.join(folder, "split"),
                                        reuse=False)


def ours(build, videos, sound, env):
    output, _, _ = benchsupport.run_timed(
        [os.path.join(build, "bench/playback/playback_bench"), "25"] + videos + [sound], env)
    return benchsupport.figures(output)


def peer(videos, sound, env):
    _, cpu, wall = benchsupport.run_timed(benchsupport.mpv_quad(videos, sound), env)
    return cpu / wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--keep", help="folder for the recording (kept)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    with benchsupport.scratch_folder("playback-bench-", keep=args.keep) as folder:
        videos, sound = make_channels(build, folder, args.seconds)
        with benchsupport.virtual_display() as display:
            env = benchsupport.player_environment(build, display, "playback")
            figures = ours(build, videos, sound, env)
            mpv = peer(videos, sound, env) if benchsupport.installed("mpv") else None
    print("recording: 4 x 640x480 25 fps, %.0f s, with sound" % args.seconds)
    print("ours: CPU %s s/s, frames %s of %s, dropped %s, drift %s frames (end %s), "
          "first picture %s ms cold / %s ms warm" % (
              figures["cpu_per_s"], figures["frames"], figures["expected"], figures["dropped"],
              figures["drift_frames_max"], figures["drift_frames_end"],
              figures["first_picture_ms"], figures["first_picture_warm_ms"]))
    if mpv is None:
        print("mpv: not installed (apt-get install mpv)")
    else:
        print("mpv (2x2 lavfi-complex, vo=x11): CPU %.3f s/s" % mpv)


if __name__ == "__main__":
    main()
