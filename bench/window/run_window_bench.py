#!/usr/bin/python3
"""The player's window on a virtual X display: opening a recording, playing
four channels with sound, and seeking with the trackbar; mpv plays the same
channel files as a 2x2 picture in the same run, as the peer.

    /usr/bin/python3 bench/window/run_window_bench.py BUILD_DIR
        [--repeats 5] [--seconds 30] [--seeks 20] [--no-large]

BUILD_DIR holds a build of window_bench, kvxsplit and turnfilter_register.
The recordings come from the recorder simulator into BUILD_DIR/bench/window/
data (made once, kept): 4 channels 640x480 25 fps with sound, 60 s, and one
of 1 GiB (--large 1024, 640x480). Every program runs with the sound going to
fakeaudiosink (real time, no device), split folders under that data folder.

Figures (window_bench prints them; see its header for how each is taken):
  open    the drop of the recording on the window to a picture in every
          pane; REPEATS opens in one process after start-up, each after
          File > Close All; median, and the first open of the process.
  play    SECONDS of playback, one second after the first picture: CPU
          seconds per second of the process (all threads) and of the X
          server over the same time, frames painted in the panes / rendered
          by the renderers / expected from the shown frames' times, dropped,
          and the spread of the four channels' shown frames sampled once a
          second; the same with KORVO_FULL_SIZE_PICTURES=1. mpv: the same
          SECONDS of its process and the X server, sampled from /proc from
          2 s after its start. REPEATS runs, ours and mpv taking turns;
          medians.
  quality the pictures of the four panes, paused at 12.5 s: the mean absolute
          difference (levels of 255, over the R, G and B values) of each
          pane from the full decode of its frame scaled to the pane's size
          by ffmpeg (area averaging): the player's own (the frame its
          renderer holds with KORVO_FULL_SIZE_PICTURES=1) and ffmpeg's. For
          the panes as the player shows them and with
          KORVO_FULL_SIZE_PICTURES=1 (converted at full size, scaled while
          painting); the worst pane of each.
  seek    a drag of the trackbar's thumb to the picture of the new position
          in every pane, SEEKS times while playing and SEEKS times paused;
          median and worst.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                "support"))
import benchsupport  # noqa: E402

FPS = 25


def make_recordings(build, data, large):
    short = benchsupport.make_recording(os.path.join(data, "quad_60s.kvx"),
                                        ["--duration", "60", "--size", "640x480"])
    big = None
    if large:
        big = benchsupport.make_recording(os.path.join(data, "quad_1gib.kvx"),
                                          ["--large", "1024", "--size", "640x480"])
    videos, sound = benchsupport.split_recording(build, short,
                                                 os.path.join(data, "quad_60s_split"))
    return short, big, videos, sound


def window_bench_play(build, env, args, timeout, server):
    """window_bench play, with the X server's CPU seconds per second over the same
    sample added to the figures as x_cpu_per_s."""
    def server_cpu():
        return benchsupport.cpu_seconds(server), time.monotonic()

    lines, marks = benchsupport.run_marked(
        [os.path.join(build, "bench/window/window_bench")] + args, env, timeout,
        {"sampling": server_cpu, "play": server_cpu})
    (start_cpu, start), (end_cpu, end) = marks["sampling"], marks["play"]
    plays = [f for kind, f in lines if kind == "play"]
    for f in plays:
        f["x_cpu_per_s"] = (end_cpu - start_cpu) / (end - start)
    return plays


def rgb_of(command):
    """The rgb24 bytes ffmpeg writes for `command`'s input and filters."""
    return subprocess.run(["ffmpeg", "-v", "error", "-nostdin"] + command +
                          ["-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          stdout=subprocess.PIPE, check=True).stdout


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a) if len(a) == len(b) else 255.0


def pane_pictures(build, env, short, folder):
    """window_bench pictures at 12.5 s into `folder`; its picture lines."""
    os.makedirs(folder, exist_ok=True)
    lines = window_bench(build, env, ["pictures", short, 12.5, folder], 90)
    return [f for kind, f in lines if kind == "picture"]


def pane_differences(videos, folder, pictures, decoded_folder):
    """Each pane's mean difference from two references at the pane's size:
    the player's own full-size frame (the renderer's, from the run in
    `decoded_folder`) scaled down by ffmpeg with area averaging, and the
    closest of ffmpeg's own decodes near the frame's time scaled the same
    way. With the widths the renderer and the pane had."""
    result = []
    for f in pictures:
        pane = int(f["pane"])
        shown = rgb_of(["-i", os.path.join(folder, "pane%d.png" % pane)])
        area = "scale=%s:%s:flags=area" % (f["width"], f["height"])
        own = mean_difference(shown, rgb_of(
            ["-i", os.path.join(decoded_folder, "pane%d_renderer.png" % pane), "-vf", area]))
        near = round(float(f["frame_s"]) * FPS)
        theirs = min(mean_difference(shown, rgb_of(
            ["-i", videos[pane - 1], "-vf", "select=eq(n\\,%d),%s" % (index, area)]))
            for index in range(max(near - 3, 0), near + 4))
        result.append((own, theirs, int(f["renderer_width"]), int(f["width"]), f["frame_s"]))
    return result


def window_bench(build, env, args, timeout):
    """Runs window_bench; returns its key=value lines as (kind, dict) pairs."""
    return benchsupport.run_figures([os.path.join(build, "bench/window/window_bench")] + args,
                                    env, timeout)


def mpv_cpu_per_second(videos, sound, seconds, env, server):
    """mpv's 2x2 view of the channel files: CPU seconds per second of mpv and
    of the X server over `seconds` of playback, from 2 s after its start."""
    return benchsupport.cpu_per_second(benchsupport.mpv_quad(videos, sound, seconds + 10), env,
                                       seconds, also=[server])


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--seeks", type=int, default=20)
    parser.add_argument("--no-large", action="store_true", help="leave out the 1 GiB recording")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = os.path.join(build, "bench/window/data")
    short, big, videos, sound = make_recordings(build, data, not args.no_large)
    load_before = os.getloadavg()

    with benchsupport.virtual_display() as display:
        home = os.path.join(data, "home")
        env = benchsupport.player_environment(build, display, "window", home)
        full_env = dict(env, KORVO_FULL_SIZE_PICTURES="1")
        opens = {}
        for name, path in (("60 s", short), ("1 GiB", big)):
            if path is None:
                continue
            lines = window_bench(build, env, ["open", path, args.repeats], 120 + 30 * args.repeats)
            opens[name] = [float(f["ms"]) for kind, f in lines if kind == "open"]

        server = benchsupport.display_server_pid(display)
        ours, full, peer = [], [], []
        for _ in range(args.repeats):
            ours += window_bench_play(build, env, ["play", short, args.seconds, FPS],
                                      args.seconds + 60, server)
            full += window_bench_play(build, full_env, ["play", short, args.seconds, FPS],
                                      args.seconds + 60, server)
            if benchsupport.installed("mpv"):
                peer.append(mpv_cpu_per_second(videos, sound, args.seconds, env, server))

        folders = {name: os.path.join(data, "pictures", name.split()[0])
                   for name in ("at pane size", "full size")}
        shots = {"at pane size": pane_pictures(build, env, short, folders["at pane size"]),
                 "full size": pane_pictures(build, full_env, short, folders["full size"])}
        quality = {name: pane_differences(videos, folders[name], shots[name],
                                          folders["full size"]) for name in shots}

        seeks = {}
        for state in ("playing", "paused"):
            extra = ["paused"] if state == "paused" else []
            lines = window_bench(build, env, ["seek", short, args.seeks, FPS] + extra,
                                 60 + 5 * args.seeks)
            seeks[state] = [float(f["ms"]) for kind, f in lines if kind == "seek"]
    load_after = os.getloadavg()

    def figure(key):
        return median([float(f[key]) for f in ours])

    print(benchsupport.load_line(load_before, load_after))
    print("recordings: 4 x 640x480 25 fps with sound; 60 s (%.0f MiB) and %s" % (
        os.path.getsize(short) / 2**20,
        "%.0f MiB" % (os.path.getsize(big) / 2**20) if big else "no large one"))
    print()
    print("| measure | median | range | target |")
    print("|---|---|---|---|")
    for name, target in (("60 s", 400), ("1 GiB", 1500)):
        if name in opens:
            values = opens[name]
            print("| open to a picture in 4 panes, %s recording (%d opens; first %.0f ms) "
                  "| %.0f ms | %.0f-%.0f ms | < %d ms %s |" % (
                      name, len(values), values[0], median(values), min(values), max(values),
                      target, "met" if median(values) < target else "MISSED"))
    for state in ("playing", "paused"):
        values = seeks[state]
        print("| trackbar drag to the new picture in 4 panes, %s (%d seeks) "
              "| %.0f ms | %.0f-%.0f ms | < 150 ms %s |" % (
                  state, len(values), median(values), min(values), max(values),
                  "met" if median(values) < 150 else "MISSED"))
    cpu = [float(f["cpu_per_s"]) for f in ours]
    both = [float(f["cpu_per_s"]) + f["x_cpu_per_s"] for f in ours]
    print("| CPU s/s, 4 channels + sound, %d s in the window (%d runs), process alone "
          "| %.3f | %.3f-%.3f | |" % (args.seconds, len(cpu), median(cpu), min(cpu), max(cpu)))
    print("| the same, process + X server | %.3f | %.3f-%.3f | <= 0.35 x mpv's |" % (
        median(both), min(both), max(both)))
    before = [float(f["cpu_per_s"]) + f["x_cpu_per_s"] for f in full]
    print("| the same with KORVO_FULL_SIZE_PICTURES=1 (converted at full size), process + X "
          "server | %.3f | %.3f-%.3f | |" % (median(before), min(before), max(before)))
    if peer:
        alone = [p[0] for p in peer]
        mpv = [p[0] + p[1] for p in peer]
        print("| CPU s/s, mpv 2x2 view (lavfi-complex, vo=x11), same files, %d s (%d runs), "
              "process alone | %.3f | %.3f-%.3f | |" % (
                  args.seconds, len(peer), median(alone), min(alone), max(alone)))
        print("| the same, process + X server | %.3f | %.3f-%.3f | |" % (
            median(mpv), min(mpv), max(mpv)))
        ratio = median(both) / median(mpv)
        print("| ours / mpv's, process + X server | %.2f | | <= 0.35 %s |" % (
            ratio, "met" if ratio <= 0.35 else "MISSED"))
    else:
        print("| CPU s/s, mpv | not installed (bash scripts/setup.sh bench) | | |")
    for name, panes in quality.items():
        for which, label in ((0, "the player's full-size frame"), (1, "ffmpeg's decode")):
            worst = max(p[which] for p in panes)
            print("| panes %s (renderer widths %s, panes %s, frames at %s s): mean difference "
                  "from %s scaled to the pane | %.2f worst | %s | <= 2 %s |" % (
                      name, "/".join(str(p[2]) for p in panes),
                      "/".join(str(p[3]) for p in panes), "/".join(p[4] for p in panes), label,
                      worst, " ".join("%.2f" % p[which] for p in panes),
                      "met" if worst <= 2 else "MISSED"))
    for run, f in enumerate(ours, 1):
        print("| run %d: frames painted / rendered / expected, dropped; media s in wall s | "
              "%s / %s / %s, %s; %s in %s | | painted = expected, 0 dropped %s |" % (
                  run, f["painted"], f["rendered"], f["expected"], f["dropped"], f["media_s"],
                  f["wall_s"],
                  "met" if f["painted"] == f["expected"] and f["dropped"] == "0" else "MISSED"))
    print("| channel spread, frames (samples once a second; max over runs) | %.2f | max %.2f "
          "| <= 1 frame %s |" % (figure("spread_frames_median"),
                                 max(float(f["spread_frames_max"]) for f in ours),
                                 "met" if all(float(f["spread_frames_max"]) <= 1 for f in ours)
                                 else "MISSED"))
    print("| media seconds played per wall second | %.3f | | 1.000 |" % median(
        [float(f["media_s"]) / float(f["wall_s"]) for f in ours]))


if __name__ == "__main__":
    main()
