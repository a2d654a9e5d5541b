#!/usr/bin/python3
"""Recorder simulator: writes a recording the way the camera recorder does (real MPEG-4
Part 2 video per channel, real MS ADPCM sound in E1 1E-marked blocks, 32768-byte
packets) and a JSON manifest of everything it put in. See README.md."""

import argparse
import os
import sys
from dataclasses import replace

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from breakage import BREAKS, NO_BREAK  # noqa: E402
from ffmpeg_tools import FfmpegError  # noqa: E402
from large_mode import write_large  # noqa: E402
from manifest import build_manifest, write_manifest  # noqa: E402
from options import Options  # noqa: E402
from recording import build_recording, build_sources  # noqa: E402
from sound_source import CUT_MODES, MARKER_POLICIES  # noqa: E402
from video_source import VOL_MODES  # noqa: E402


def _int_list(text):
    return [int(x) for x in text.split(",") if x.strip()] if text else []


def _size(text):
    w, h = text.lower().split("x")
    return int(w), int(h)


def _late_starts(text):
    starts = {}
    for item in filter(None, text.split(",")):
        channel, _, ms = item.partition(":")
        starts[int(channel)] = int(ms)
    return starts


def _motion(text):
    """CHANNEL:START-END,... into [channel, start, end] items, in the order given."""
    windows = []
    for item in filter(None, text.split(",")):
        channel, _, span = item.partition(":")
        start, _, end = span.partition("-")
        windows.append([int(channel), float(start), float(end)])
    return windows


def parser():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("-o", "--output", required=False, help="recording to write (.kvx)")
    p.add_argument("--manifest", help="manifest path (default: OUTPUT.json)")
    p.add_argument("--channels", default="1,2,3,4", help="channels present, e.g. 1,3")
    p.add_argument("--size", default="320x240", type=_size, help="WxH")
    p.add_argument("--fps", type=int, default=25)
    p.add_argument("--gop", type=int, default=25, help="key frame interval in frames")
    p.add_argument("--duration", type=float, default=4.0, help="seconds")
    p.add_argument("--qscale", type=int, default=5, help="mpeg4 quantiser 2..31")
    p.add_argument("--preroll", type=int, default=0, help="ms, added to presentation times")
    p.add_argument("--start-ms", type=int, default=0, help="media time of the first object")
    p.add_argument("--channel-start", default="",
                   help="cameras that start late: CHANNEL:MS,... after the first object")
    p.add_argument("--channel-byte", type=lambda s: int(s, 0), default=0,
                   help="byte 649: low nibble = channel owning the sound - 1 (5..15 invalid)")
    p.add_argument("--leading-p", default="", help="channels whose first I-frame is dropped")
    p.add_argument("--still", default="", help="channels that film a still scene")
    p.add_argument("--motion", default="", type=_motion,
                   help="still channels whose scene moves for a while: CHANNEL:START-END,... "
                   "in seconds on the recording's clock")
    p.add_argument("--vol", default="ffmpeg",
                   help="headers on key frames: %s, or four comma-separated, one per channel"
                   % "|".join(VOL_MODES))
    p.add_argument("--fourcc", default="MP4S", help="recorder's fourcc of the video stream")
    p.add_argument("--single-share", type=float, default=0.0,
                   help="share (0..1) of packets written with a single payload")
    p.add_argument("--no-sound", action="store_true", help="write no sound payloads")
    p.add_argument("--no-audio-stream", action="store_true",
                   help="leave the sound's Stream Properties Object out of the header")
    p.add_argument("--sample-rate", type=int, default=8000)
    p.add_argument("--block-align", type=int, default=256)
    p.add_argument("--markers", choices=MARKER_POLICIES, default="avoid",
                   help="E1 1E pairs inside ADPCM data: avoid, keep as encoded, or force one")
    p.add_argument("--sound-cut", choices=CUT_MODES, default="random")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--break", dest="break_name", choices=sorted(BREAKS) + ["all"], default="",
                   help="write a broken variant; 'all' writes every one, named OUTPUT_NAME.kvx")
    p.add_argument("--list-breaks", action="store_true")
    p.add_argument("--cut-at", type=int, metavar="BYTES", default=None,
                   help="end the file after BYTES bytes, as an interrupted recording does")
    p.add_argument("--unfinished-header", action="store_true",
                   help="leave the header as the recorder starts it: packet count, durations "
                   "and file size 0")
    p.add_argument("--large", type=int, metavar="MIB", default=0,
                   help="repeat the content until the file holds at least MIB mebibytes")
    return p


def options_from(args):
    vol = args.vol.split(",")
    opts = Options(channels=sorted(set(_int_list(args.channels))), width=args.size[0],
                   height=args.size[1], fps=args.fps, gop=args.gop, duration=args.duration,
                   qscale=args.qscale, preroll=args.preroll, start_ms=args.start_ms,
                   channel_byte=args.channel_byte,
                   channel_start=_late_starts(args.channel_start), leading_p=_int_list(args.leading_p),
                   still=_int_list(args.still), motion=args.motion,
                   vol=vol, fourcc=args.fourcc, single_share=args.single_share,
                   sound=not args.no_sound, audio_stream=not args.no_audio_stream,
                   sample_rate=args.sample_rate, block_align=args.block_align,
                   markers=args.markers, sound_cut=args.sound_cut, seed=args.seed,
                   break_name=args.break_name, cut_at=args.cut_at,
                   unfinished_header=args.unfinished_header)
    problems = []
    if any(c not in (1, 2, 3, 4) for c in opts.channels + opts.leading_p + opts.still):
        problems.append("channels are 1..4")
    if any(c not in (1, 2, 3, 4) or ms < 0 for c, ms in opts.channel_start.items()):
        problems.append("--channel-start takes CHANNEL:MS with channels 1..4 and MS >= 0")
    if any(c not in opts.still or not 0 <= start < end for c, start, end in opts.motion):
        problems.append("--motion takes CHANNEL:START-END of --still channels, 0 <= START < END")
    if len(vol) not in (1, 4) or any(m not in VOL_MODES for m in vol):
        problems.append("--vol takes one of %s, or four of them" % ", ".join(VOL_MODES))
    if len(opts.fourcc) != 4 or not opts.fourcc.isascii():
        problems.append("--fourcc takes four ASCII characters")
    if not 0.0 <= opts.single_share <= 1.0:
        problems.append("--single-share lies in 0..1")
    if not 0 <= opts.channel_byte <= 255:
        problems.append("--channel-byte is one byte")
    if opts.width % 2 or opts.height % 2 or not 16 <= opts.width <= 4096:
        problems.append("--size needs even dimensions from 16 to 4096")
    if not 32 <= opts.block_align <= 8192 or opts.fps < 1 or opts.gop < 1:
        problems.append("--block-align 32..8192, --fps and --gop at least 1")
    if opts.cut_at is not None and opts.cut_at < 0:
        problems.append("--cut-at takes a byte count")
    if (opts.cut_at is not None or opts.unfinished_header) and args.large:
        problems.append("--cut-at and --unfinished-header do not go with --large")
    return opts, problems


def main(argv=None):
    args = parser().parse_args(argv)
    if args.list_breaks:
        for name in sorted(BREAKS):
            b = BREAKS[name]
            print("%-28s %-6s %-6s %s" % (name, b.expect, b.stage, b.about))
        return 0
    if not args.output:
        parser().error("--output is required")
    opts, problems = options_from(args)
    if problems:
        parser().error("; ".join(problems))
    manifest_path = args.manifest or args.output + ".json"
    try:
        if args.large:
            write_manifest(manifest_path, write_large(opts, args.output, args.large))
            return 0
        if opts.break_name == "all":
            write_all_breaks(opts, args.output)
        else:
            write_one(opts, opts.break_name, args.output, manifest_path)
    except FfmpegError as e:
        print("recsim: %s" % e, file=sys.stderr)
        return 1
    except StopIteration:
        print("recsim: break %s needs a packet layout these options do not give"
              % opts.break_name, file=sys.stderr)
        return 1
    return 0


def write_one(opts, break_name, path, manifest_path, sources=None):
    brk = BREAKS.get(break_name, NO_BREAK)
    rec = build_recording(opts, brk, sources)
    with open(path, "wb") as f:
        f.write(rec.data)
    write_manifest(manifest_path, build_manifest(rec, break_name, brk))


def write_all_breaks(opts, output):
    """Every broken variant from one encode: OUTPUT without extension, _NAME.kvx."""
    stem = os.path.splitext(output)[0]
    sources = build_sources(opts)
    for name in sorted(BREAKS):
        path = "%s_%s.kvx" % (stem, name.replace("-", "_"))
        write_one(replace(opts, break_name=name), name, path, path + ".json", sources)


if __name__ == "__main__":
    sys.exit(main())
