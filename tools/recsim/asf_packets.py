"""Data packets as the recorder writes them.

Multiple payloads (length type flags 0x11), 11 bytes of packet header:
    0 flags 0x11 | 1 property flags 0x5D | 2 padding u16 | 4 send time u32 |
    8 duration u16 | 10 payload flags 0x80 | count
Single payload (0x10): the same without the payload flags byte, 10 bytes.
Payload header, 17 bytes (15 without the u16 length in single-payload packets):
    0 stream number | key 0x80 | 1 media object number | 2 offset into object u32 |
    6 replicated length 8 | 7 object size u32 | 11 presentation time u32 | 15 length u16
"""

import struct
from dataclasses import dataclass, field

from asf_header import PACKET_SIZE

MULTI_FLAGS, SINGLE_FLAGS, PROPERTY_FLAGS = 0x11, 0x10, 0x5D
MAX_PAYLOADS = 63


@dataclass
class MediaObject:
    stream: int
    number: int
    key: bool
    time_ms: int  # without preroll
    data: bytes
    ref: tuple  # ("video", channel, frame position) or ("sound", object position)


@dataclass
class Payload:
    obj: MediaObject
    offset: int
    length: int
    header_pos: int = 0  # within the packet, set when serialised


@dataclass
class Packet:
    single: bool
    payloads: list = field(default_factory=list)

    @property
    def header_size(self):
        return 10 if self.single else 11

    @property
    def payload_header_size(self):
        return 15 if self.single else 17

    def room(self):
        used = sum(self.payload_header_size + p.length for p in self.payloads)
        return PACKET_SIZE - self.header_size - used - self.payload_header_size


def pack(objects, single_share, rng, single_continuations=False):
    """Fills packets to the last byte in object order; an object larger than the room
    left continues at the start of the next packet. A continuation that does not end
    its object fills a packet alone, so it takes the single-payload form (a reader
    works out a continuation's length in a multiple-payload packet from the object)."""
    cur = None
    for obj in objects:
        off, size = 0, len(obj.data)
        while off < size:
            if cur is None:
                single = rng.random() < single_share
                if off > 0 and (size - off > PACKET_SIZE - 28 or single_continuations):
                    single = True
                cur = Packet(single)
            room = cur.room()
            if room <= 0 or len(cur.payloads) >= MAX_PAYLOADS or (cur.single and cur.payloads):
                yield cur
                cur = None
                continue
            take = min(room, size - off)
            cur.payloads.append(Payload(obj, off, take))
            off += take
            if off < size or cur.single:
                yield cur
                cur = None
    if cur is not None and cur.payloads:
        yield cur


def serialize(packet, preroll):
    first = packet.payloads[0].obj.time_ms
    last = max(p.obj.time_ms for p in packet.payloads)
    out = bytearray(PACKET_SIZE)
    pos = packet.header_size
    for p in packet.payloads:
        p.header_pos = pos
        o = p.obj
        head = struct.pack("<BBIBII", o.stream | (0x80 if o.key else 0), o.number & 0xFF,
                           p.offset, 8, len(o.data), (o.time_ms + preroll) & 0xFFFFFFFF)
        if not packet.single:
            head += struct.pack("<H", p.length)
        out[pos:pos + len(head)] = head
        pos += len(head)
        out[pos:pos + p.length] = o.data[p.offset:p.offset + p.length]
        pos += p.length
    padding = PACKET_SIZE - pos
    flags = SINGLE_FLAGS if packet.single else MULTI_FLAGS
    struct.pack_into("<BBHIH", out, 0, flags, PROPERTY_FLAGS, padding, first,
                     min(last - first, 0xFFFF))
    if not packet.single:
        out[10] = 0x80 | len(packet.payloads)
    return bytes(out)
