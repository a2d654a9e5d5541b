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
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def make_channels(build, folder, seconds):
    recording = os.path.join(folder, "bench.kvx")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools/recsim/recsim.py"), "-o", recording,
                    "--size", "640x480", "--fps", "25", "--gop", "25", "--duration", str(seconds),
                    "--qscale", "4"], check=True, stdout=subprocess.DEVNULL)
    split = os.path.join(folder, "split")
    os.makedirs(split, exist_ok=True)
    subprocess.run([os.path.join(build, "cli/kvxsplit"), recording, split], check=True,
                   stdout=subprocess.DEVNULL)
    videos = [os.path.join(split, "Video%d.kvx" % i) for i in range(1, 5)]
    return videos, os.path.join(split, "Audio1.wav")


def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def run_timed(command, env):
    """Runs command; returns (stdout, CPU seconds of the process, wall seconds)."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read().decode()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise RuntimeError("%s failed (%d)" % (command[0], status))
    return output, usage.ru_utime + usage.ru_stime, wall


def ours(build, videos, sound, env):
    env = dict(env, QT_QPA_PLATFORM="xcb", KORVO_AUDIO_SINK="fakeaudiosink",
               KORVO_REGISTRY=os.path.join(build, "registry"),
               GST_PLUGIN_PATH=os.path.join(build, "gst-plugins"),
               GST_REGISTRY=os.path.join(build, "bench/playback/gst-registry.bin"))
    output, _, _ = run_timed([os.path.join(build, "bench/playback/playback_bench"), "25"] + videos +
                             [sound], env)
    return dict(item.split("=", 1) for item in output.split())


def peer(videos, sound, seconds, env):
    graph = "[vid1][vid2]hstack[t];[vid3][vid4]hstack[b];[t][b]vstack[vo];[aid1]anull[ao]"
    command = ["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
               "--geometry=800x600", "--external-files=" + ":".join(videos[1:]),
               "--audio-file=" + sound, "--lavfi-complex=" + graph, videos[0]]
    _, cpu, wall = run_timed(command, env)
    return cpu / wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--keep", help="folder for the recording (kept)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    folder = args.keep or tempfile.mkdtemp(prefix="playback-bench-")
    os.makedirs(folder, exist_ok=True)
    videos, sound = make_channels(build, folder, args.seconds)
    server, display = start_display()
    try:
        env = dict(os.environ, DISPLAY=display)
        figures = ours(build, videos, sound, env)
        mpv = peer(videos, sound, args.seconds, env) if shutil.which("mpv") else None
    finally:
        server.terminate()
        server.wait()
        if not args.keep:
            shutil.rmtree(folder)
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
