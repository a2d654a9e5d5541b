"""MS ADPCM sound: encoding, the recorder's E1 1E block markers, and cutting into objects."""

import os
import random
import struct
import tempfile
from dataclasses import dataclass, field

from ffmpeg_tools import BITEXACT, run_ffmpeg

MARKER = b"\xe1\x1e"
BLOCK_HEADER = 7  # mono MS ADPCM: predictor, delta, two samples
MARKER_POLICIES = ("avoid", "keep", "force")
CUT_MODES = ("random", "aligned")


@dataclass
class SoundObject:
    start: int  # offset into the marker+block byte stream
    data: bytes
    time_ms: int
    cut: str  # how the object's first byte relates to the block layout


@dataclass
class Sound:
    rate: int
    block_align: int
    samples_per_block: int
    extra: bytes  # the 32 WAVEFORMATEX extra bytes
    blocks: list
    collisions: list = field(default_factory=list)  # (block, offset in block)
    planted: list = field(default_factory=list)  # stream offsets of forced collisions
    objects: list = field(default_factory=list)

    @property
    def unit(self):
        return self.block_align + len(MARKER)

    @property
    def stream(self):
        return b"".join(MARKER + b for b in self.blocks)


def samples_per_block(block_align):
    return (block_align - BLOCK_HEADER) * 2 + 2


def _source_expr(seed):
    f1, f2 = 220 + seed % 180, 900 + (seed * 37) % 600
    return "0.45*sin(2*PI*%d*t)+0.25*sin(2*PI*%d*t)*sin(2*PI*0.7*t)" % (f1, f2)


def _riff_chunks(wav):
    pos, chunks = 12, {}
    while pos + 8 <= len(wav):
        tag, size = wav[pos:pos + 4], struct.unpack_from("<I", wav, pos + 4)[0]
        chunks[tag] = wav[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return chunks


def encode_blocks(opts, block_count):
    spb = samples_per_block(opts.block_align)
    src = "aevalsrc=%s:s=%d:n=%d" % (_source_expr(opts.seed), opts.sample_rate, spb)
    fd, path = tempfile.mkstemp(suffix=".wav")
    os.close(fd)
    try:
        run_ffmpeg(["-y", "-f", "lavfi", "-i", src, "-frames:a", str(block_count), "-ac", "1",
                    "-c:a", "adpcm_ms", "-block_size", str(opts.block_align)] + BITEXACT +
                   ["-f", "wav", path])
        with open(path, "rb") as f:
            chunks = _riff_chunks(f.read())
    finally:
        os.unlink(path)
    fmt, data = chunks[b"fmt "], chunks[b"data"]
    extra = fmt[18:18 + 32]
    b = opts.block_align
    return extra, [data[i:i + b] for i in range(0, len(data) - b + 1, b)]


def find_collisions(blocks):
    found = []
    for k, block in enumerate(blocks):
        pos = block.find(MARKER)
        while pos >= 0:
            found.append((k, pos))
            pos = block.find(MARKER, pos + 1)
    return found


def avoid_collisions(blocks):
    """Turns each E1 of an E1 1E pair into E0: one nibble off by one, and no new pair can form."""
    out = []
    for block in blocks:
        b = bytearray(block)
        pos = b.find(MARKER)
        while pos >= 0:
            b[pos] = 0xE0
            pos = b.find(MARKER, pos + 1)
        out.append(bytes(b))
    return out


def _cut_points(total, unit, rng, opts):
    """Object boundaries in the marker stream. Every fifth boundary falls inside a
    marker and every fifth on a marker, so both awkward cases occur in short files."""
    points, pos, i = [], 0, 0
    while True:
        i += 1
        if opts.sound_cut == "aligned":
            pos = (pos // unit + rng.randint(1, 3)) * unit
        else:
            pos += rng.randint(opts.sound_object_min, opts.sound_object_max)
            if i % 5 == 1:
                pos = (pos // unit) * unit + 1
            elif i % 5 == 3:
                pos = (pos // unit) * unit
        if pos >= total:
            return points
        if not points or pos > points[-1]:
            points.append(pos)


def _cut_kind(start, unit):
    r = start % unit
    return "at_marker" if r == 0 else "in_marker" if r == 1 else "mid_block"


def cut_objects(sound, opts, rng):
    stream, unit = sound.stream, sound.unit
    bounds = [0] + _cut_points(len(stream), unit, rng, opts) + [len(stream)]
    ms_per_block = sound.samples_per_block * 1000 / sound.rate
    return [SoundObject(a, stream[a:b], opts.start_ms + int(a * ms_per_block / unit),
                        _cut_kind(a, unit)) for a, b in zip(bounds, bounds[1:])]


def _plant_collision(sound):
    """Puts an E1 1E pair into the leading part-block of an object three quarters in,
    where a splitter searching for the first marker would stop too early."""
    unit = sound.unit
    candidates = [o for o in sound.objects
                  if len(MARKER) + BLOCK_HEADER <= o.start % unit <= unit - 3]
    if not candidates:
        return
    obj = candidates[len(candidates) * 3 // 4]
    # One byte in, so the search meets the false pair before the real marker.
    k, off = obj.start // unit, obj.start % unit - len(MARKER) + 1
    block = bytearray(sound.blocks[k])
    block[off:off + 2] = MARKER
    sound.blocks[k] = bytes(block)
    sound.planted.append(obj.start)


def build_sound(opts):
    spb = samples_per_block(opts.block_align)
    # The sound runs from the first camera's start to the last one's end.
    frames = opts.frame_count + opts.latest_start_ms * opts.fps // 1000
    block_count = -(-frames * opts.sample_rate // (opts.fps * spb))
    extra, blocks = encode_blocks(opts, block_count)
    if opts.markers == "avoid":
        blocks = avoid_collisions(blocks)
    sound = Sound(opts.sample_rate, opts.block_align, spb, extra, blocks)
    rng = random.Random(opts.seed * 7919 + 1)
    sound.objects = cut_objects(sound, opts, rng)
    if opts.markers == "force":
        _plant_collision(sound)
        sound.objects = cut_objects(sound, opts, random.Random(opts.seed * 7919 + 1))
    sound.collisions = find_collisions(sound.blocks)
    return sound
