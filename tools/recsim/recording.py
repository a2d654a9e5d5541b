"""Puts a whole recording together in memory: sources, interleaving, packets, header."""

import hashlib
import random
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

from asf_header import (DATA_HEADER_SIZE, PACKET_SIZE, build_header, data_object_header)
from asf_packets import pack, serialize
from breakage import NO_BREAK
from interruption import interrupt
from sound_source import build_sound
from timeline import SOUND_STREAM, media_objects
from video_source import build_video


@dataclass
class Facts:
    file_id: bytes
    file_size: int = 0
    packet_count: int = 0
    play_duration: int = 0  # 100 ns units, preroll included
    send_duration: int = 0  # 100 ns units
    preroll: int = 0  # ms
    flags: int = 2  # seekable
    min_packet: int = PACKET_SIZE
    max_packet: int = PACKET_SIZE
    max_bitrate: int = 0


@dataclass
class Recording:
    opts: object
    videos: list
    sound: object
    packets: list = field(default_factory=list)
    facts: Facts = None
    data: bytearray = None
    sound_offsets: list = field(default_factory=list)
    extra_packet_count: int = 0

    @property
    def header_size(self):
        return self.opts.header_bytes - DATA_HEADER_SIZE

    @property
    def first_packet_offset(self):
        return self.opts.header_bytes

    @property
    def end_ms(self):
        return (self.opts.start_ms + self.opts.latest_start_ms +
                round(self.opts.frame_count * 1000 / self.opts.fps))

    def first_key_position(self, channel):
        frames = next(v.frames for v in self.videos if v.channel == channel)
        return next((i for i, f in enumerate(frames) if f.key), len(frames))


def file_id(opts):
    return hashlib.md5(b"recsim file %d" % opts.seed).digest()


def make_facts(opts, packet_count, payload_bytes, end_ms):
    facts = Facts(file_id(opts), preroll=opts.preroll)
    facts.packet_count = packet_count
    facts.file_size = opts.header_bytes + packet_count * PACKET_SIZE
    facts.play_duration = (end_ms + opts.preroll) * 10000
    facts.send_duration = end_ms * 10000
    seconds = max(opts.duration, 0.001)
    facts.max_bitrate = int(payload_bytes * 8 / seconds)
    return facts


def sound_payload_offsets(rec):
    """File offsets of every sound payload header: the recorder's own table."""
    out = []
    for i, pkt in enumerate(rec.packets):
        for p in pkt.payloads:
            if p.obj.stream == SOUND_STREAM:
                out.append(rec.first_packet_offset + i * PACKET_SIZE + p.header_pos)
    return out


def build_sources(opts):
    """The encoded channels and sound; the slow part, shared by variants of one recording."""
    with ThreadPoolExecutor(max_workers=1) as pool:
        sound = pool.submit(build_sound, opts)
        videos = build_video(opts) if opts.channels else []
        return videos, sound.result()


def build_recording(opts, brk=NO_BREAK, sources=None):
    videos, sound = sources or build_sources(opts)
    rec = Recording(opts, videos, sound)
    objects = media_objects(videos, sound.objects if opts.sound else [])
    rec.packets = list(pack(objects, opts.single_share, random.Random(opts.seed),
                            brk.single_continuations))
    blobs = [serialize(p, opts.preroll) for p in rec.packets]
    blobs += brk.packets(rec)
    rec.extra_packet_count = len(blobs) - len(rec.packets)
    rec.sound_offsets = sound_payload_offsets(rec)
    rec.facts = make_facts(opts, len(blobs), sum(len(o.data) for o in objects), rec.end_ms)
    brk.facts(rec.facts)
    header = build_header(opts, rec.facts, sound, rec.sound_offsets, brk.extras(rec),
                          brk.count_delta)
    rec.data = bytearray(header + data_object_header(rec.facts.file_id, len(blobs)) +
                         b"".join(blobs))
    brk.mutate(rec, rec.data)
    interrupt(rec, opts.cut_at, opts.unfinished_header)
    return rec
