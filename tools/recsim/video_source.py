"""Per-channel MPEG-4 Part 2 video: encoding, frame split, VO/VOL handling, picture hashes."""

import hashlib
import os
import tempfile
from dataclasses import dataclass, field

from ffmpeg_tools import BITEXACT, run_batch

START_CODE = b"\x00\x00\x01"
VOP_START = b"\x00\x00\x01\xb6"

# The VO/VOL header the splitter puts in front of a channel's first key frame
# when that frame does not already begin with it (time resolution 30000, 640x480).
VOL_TEMPLATE = bytes.fromhex("00000100000001200" "0c888ba98514043c14183")

# Ways a key frame can carry its stream headers in the recording.
VOL_MODES = ("ffmpeg", "template", "none")

# One distinct, moving test picture per channel.
CHANNEL_SOURCES = {
    1: "testsrc2=size={w}x{h}:rate={fps}",
    2: "testsrc=size={w}x{h}:rate={fps}",
    3: "testsrc2=size={w}x{h}:rate={fps},hflip,hue=h=120",
    4: "testsrc=size={w}x{h}:rate={fps},vflip,negate",
}

# A still scene: colour bars that never change, so every predicted picture
# codes to next to nothing.
STILL_SOURCE = "smptebars=size={w}x{h}:rate={fps}"


# A still scene in which a moving test picture a third of its size crosses the
# bars while `enable` holds: its predicted pictures grow as a camera's do
# when something moves in front of it.
MOVING_STILL_SOURCE = ("smptebars=size={w}x{h}:rate={fps}[bars];"
                       "testsrc2=size={pw}x{ph}:rate={fps}[patch];"
                       "[bars][patch]overlay=x='mod(t*80,W-w)':y='(H-h)/2':enable='{enable}'")


def source_filter(channel, opts):
    """The lavfi source of a channel's pictures."""
    if channel not in opts.still:
        return CHANNEL_SOURCES[channel].format(w=opts.width, h=opts.height, fps=opts.fps)
    windows = opts.motion_windows(channel)
    if not windows:
        return STILL_SOURCE.format(w=opts.width, h=opts.height, fps=opts.fps)
    enable = "+".join("gte(t,%g)*lt(t,%g)" % (start, end) for start, end in windows)
    return MOVING_STILL_SOURCE.format(w=opts.width, h=opts.height, fps=opts.fps,
                                      pw=opts.width // 6 * 2, ph=opts.height // 6 * 2,
                                      enable=enable)


@dataclass
class Frame:
    index: int  # position in the encoder's output
    key: bool
    time_ms: int  # presentation time without preroll
    data: bytes
    md5: str  # of the decoded yuv420p picture


@dataclass
class ChannelVideo:
    channel: int
    frames: list = field(default_factory=list)  # as written to the recording
    dropped: list = field(default_factory=list)  # encoder frames left out


def patch_vol_template(width, height):
    """The template with its 13-bit width and height fields replaced, other bits kept."""
    t = bytearray(VOL_TEMPLATE)
    t[13] = (t[13] & 0xF0) | ((width >> 9) & 0x0F)
    t[14] = (width >> 1) & 0xFF
    t[15] = (t[15] & 0x40) | ((width & 1) << 7) | ((height >> 7) & 0x3F)
    t[16] = (t[16] & 0x01) | ((height & 0x7F) << 1)
    return bytes(t)


def split_frames(es):
    """Cuts an elementary stream into frames: each runs from the first start code
    after the previous VOP to the start code that ends its own VOP."""
    codes = []
    pos = es.find(START_CODE)
    while pos >= 0 and pos + 3 < len(es):
        codes.append(pos)
        pos = es.find(START_CODE, pos + 3)
    frames, begin = [], None
    for i, pos in enumerate(codes):
        if begin is None:
            begin = pos
        if es[pos + 3] == 0xB6:
            end = codes[i + 1] if i + 1 < len(codes) else len(es)
            frames.append(es[begin:end])
            begin = None
    return frames


def is_key(frame):
    vop = frame.index(VOP_START)
    return (frame[vop + 4] >> 6) == 0  # vop_coding_type I


def with_vol_mode(frame, mode, template):
    if mode == "ffmpeg" or not is_key(frame):
        return frame
    vop = frame[frame.index(VOP_START):]
    return template + vop if mode == "template" else vop


def encode_job(channel, opts, path):
    src = source_filter(channel, opts)
    return (["-f", "lavfi", "-i", src + ",format=yuv420p"],
            ["-frames:v", str(opts.frame_count), "-threads", "1", "-c:v", "mpeg4",
             "-fps_mode", "passthrough", "-enc_time_base", "1:30000", "-g", str(opts.gop),
             "-bf", "0", "-q:v", str(opts.qscale)] + BITEXACT + ["-f", "m4v", path])


def decode_job(es_path, raw_path):
    return (["-f", "m4v", "-i", es_path],
            ["-fps_mode", "passthrough", "-pix_fmt", "yuv420p", "-f", "rawvideo", raw_path])


def picture_hashes(raw, width, height):
    size = width * height * 3 // 2
    return [hashlib.md5(raw[i:i + size]).hexdigest() for i in range(0, len(raw), size)]


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def channel_video(channel, es, hashes, opts):
    pieces = split_frames(es)
    if len(hashes) != len(pieces):
        raise RuntimeError("channel %d: %d frames split, %d decoded" %
                           (channel, len(pieces), len(hashes)))
    template = patch_vol_template(opts.width, opts.height)
    mode = opts.vol_mode(channel)
    video = ChannelVideo(channel)
    for i, piece in enumerate(pieces):
        t = opts.start_ms + opts.late_ms(channel) + round(i * 1000 / opts.fps)
        frame = Frame(i, is_key(piece), t, with_vol_mode(piece, mode, template), hashes[i])
        drop = i == 0 and channel in opts.leading_p
        (video.dropped if drop else video.frames).append(frame)
    return video


def build_video(opts):
    """All present channels: one ffmpeg run encodes them, a second decodes them."""
    with tempfile.TemporaryDirectory(prefix="recsim") as tmp:
        es_paths = {c: os.path.join(tmp, "ch%d.m4v" % c) for c in opts.channels}
        raw_paths = {c: os.path.join(tmp, "ch%d.yuv" % c) for c in opts.channels}
        run_batch([encode_job(c, opts, es_paths[c]) for c in opts.channels])
        run_batch([decode_job(es_paths[c], raw_paths[c]) for c in opts.channels])
        return [channel_video(c, _read(es_paths[c]),
                              picture_hashes(_read(raw_paths[c]), opts.width, opts.height),
                              opts) for c in opts.channels]
