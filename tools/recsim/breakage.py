"""Broken variants of a recording for the parser's and splitter's error paths.

Each entry names the result a reader following the recorder's format is expected to
give (None: the file is acceptable) and whether it shows at open or while splitting."""

import struct
from dataclasses import dataclass
from typing import Callable, Optional

from asf_header import PACKET_SIZE, file_properties, video_stream
from asf_packets import MULTI_FLAGS, PROPERTY_FLAGS

EOF_ = -201
INVALID_LENGTH, INVALID_VALUE, INVALID_OBJECT = -300, -301, -302
INVALID_PACKET_SIZE, MULTIPAYLOAD_SIZE, STREAM_NUMBER = -9003, -9004, -9005

FILE_PROPERTIES_POS = 30
HEADER_EXTENSION_POS = 134
BITMAP_WIDTH_POS = 273


def _nothing(*_):
    return None


@dataclass
class Break:
    expect: Optional[int]
    stage: Optional[str]  # "open", "split" or None
    about: str
    single_continuations: bool = False
    facts: Callable = _nothing  # (facts) -> None, before the header is built
    extras: Callable = lambda rec: []  # (recording) -> extra header objects
    count_delta: int = 0
    packets: Callable = lambda rec: []  # (recording) -> raw packets appended
    mutate: Callable = _nothing  # (recording, bytearray) -> None, on the finished file


def _packet_pos(rec, index):
    return rec.first_packet_offset + index * PACKET_SIZE


def _payloads(rec):
    """(packet index, packet, payload) in file order."""
    for i, pkt in enumerate(rec.packets):
        for p in pkt.payloads:
            yield i, pkt, p


def _first_multi(rec):
    return next(i for i, pkt in enumerate(rec.packets) if not pkt.single)


def _patch_payload_byte(pos_in_header, value_of):
    def mutate(rec, data):
        i = _first_multi(rec)
        p = rec.packets[i].payloads[0]
        at = _packet_pos(rec, i) + p.header_pos + pos_in_header
        data[at] = value_of(data[at])
    return mutate


def _set_packet_byte(offset, value):
    def mutate(rec, data):
        data[_packet_pos(rec, 0) + offset] = value
    return mutate


def _set_payload_flags(value):
    def mutate(rec, data):
        data[_packet_pos(rec, _first_multi(rec)) + 10] = value
    return mutate


def _short_object(rec, data):
    """A whole payload whose object size is one less than its length."""
    i, _, p = next((i, k, p) for i, k, p in _payloads(rec)
                   if not k.single and p.offset == 0 and p.length == len(p.obj.data))
    at = _packet_pos(rec, i) + p.header_pos + 7
    struct.pack_into("<I", data, at, p.length - 1)


def _continuation_size(rec, data):
    """A continuation of a taken video frame that names a different object size."""
    i, _, p = next((i, k, p) for i, k, p in _payloads(rec)
                   if k.single and p.offset > 0 and p.obj.ref[0] == "video" and
                   p.obj.ref[2] >= rec.first_key_position(p.obj.ref[1]))
    at = _packet_pos(rec, i) + p.header_pos + 7
    struct.pack_into("<I", data, at, len(p.obj.data) + 1)


def _compressed_packet(rec):
    """One packet at the end holding a compressed sound payload of two sub-payloads."""
    subs = [b"\xe1\x1e" + bytes(range(40)), b"\xe1\x1e" + bytes(40)]
    body = b"".join(bytes([len(s)]) + s for s in subs)
    t = rec.end_ms
    head = struct.pack("<BBIBBH", 0x81, 0, t + rec.opts.preroll, 1, 20, len(body))
    used = 11 + len(head) + len(body)
    out = struct.pack("<BBHIHB", MULTI_FLAGS, PROPERTY_FLAGS, PACKET_SIZE - used, t, 0, 0x81)
    return [(out + head + body).ljust(PACKET_SIZE, b"\0")]


def _xor_byte(pos_of, mask=0xFF):
    def mutate(rec, data):
        data[pos_of(rec)] ^= mask
    return mutate


def _set_u64(pos_of, value_of):
    def mutate(rec, data):
        struct.pack_into("<Q", data, pos_of(rec), value_of(rec))
    return mutate


def _truncate(keep_of):
    def mutate(rec, data):
        del data[keep_of(rec, data):]
    return mutate


def _max_packet(value):
    def change(facts):
        facts.max_packet = value
    return change


def _both_packet_sizes(value):
    def change(facts):
        facts.min_packet = facts.max_packet = value
    return change


BREAKS = {
    "truncated": Break(EOF_, "split", "last packet cut in half",
                       mutate=_truncate(lambda rec, d: len(d) - PACKET_SIZE // 2)),
    "truncated-header": Break(EOF_, "open", "file ends at byte 700, inside the header",
                              mutate=_truncate(lambda rec, d: 700)),
    "packet-size-65536": Break(INVALID_PACKET_SIZE, "open", "min = max packet size 65536",
                               facts=_both_packet_sizes(65536)),
    "max-packet-size": Break(INVALID_VALUE, "open", "max packet size 32769, min 32768",
                             facts=_max_packet(32769)),
    "no-header-extension": Break(INVALID_OBJECT, "open",
                                 "header extension GUID altered in its last byte",
                                 mutate=_xor_byte(lambda rec: HEADER_EXTENSION_POS + 15, 0x01)),
    "object-count-large": Break(INVALID_VALUE, "open", "header declares one object more",
                                count_delta=1),
    "header-trailing-bytes": Break(INVALID_VALUE, "open",
                                   "header declares one object less, its bytes remain",
                                   count_delta=-1),
    "two-file-properties": Break(INVALID_OBJECT, "open", "a second File Properties Object",
                                 extras=lambda rec: [file_properties(rec.facts)]),
    "duplicate-stream-number": Break(INVALID_OBJECT, "open",
                                     "a second Stream Properties Object for stream 2",
                                     extras=lambda rec: [video_stream(rec.opts)]),
    "bitmap-width-mismatch": Break(INVALID_VALUE, "open",
                                   "BITMAPINFOHEADER width differs from the encoded width",
                                   mutate=_xor_byte(lambda rec: BITMAP_WIDTH_POS, 0x08)),
    "data-file-id-mismatch": Break(INVALID_VALUE, "open", "Data Object file id differs",
                                   mutate=_xor_byte(lambda rec: rec.header_size + 24)),
    "data-packet-count-mismatch": Break(INVALID_VALUE, "open",
                                       "Data Object total packets one more",
                                       mutate=_set_u64(lambda rec: rec.header_size + 40,
                                                       lambda rec: rec.facts.packet_count + 1)),
    "data-packet-count-zero": Break(None, None, "Data Object total packets 0 (accepted)",
                                    mutate=_set_u64(lambda rec: rec.header_size + 40,
                                                    lambda rec: 0)),
    "ec-opaque": Break(INVALID_VALUE, "split", "first packet begins 0x90 (opaque data)",
                       mutate=_set_packet_byte(0, 0x90)),
    "ec-length-3": Break(INVALID_VALUE, "split", "first packet begins 0x83 (length 3)",
                         mutate=_set_packet_byte(0, 0x83)),
    "payload-flags-0x41": Break(INVALID_VALUE, "split", "payload length type byte",
                                mutate=_set_payload_flags(0x41)),
    "payload-flags-0x80": Break(INVALID_VALUE, "split", "payload count 0",
                                mutate=_set_payload_flags(0x80)),
    "replicated-length-4": Break(INVALID_LENGTH, "split", "a payload with 4 replicated bytes",
                                 mutate=_patch_payload_byte(6, lambda b: 4)),
    "stream-0": Break(STREAM_NUMBER, "split", "a payload of stream 0",
                      mutate=_patch_payload_byte(0, lambda b: b & 0x80)),
    "stream-6": Break(STREAM_NUMBER, "split", "a payload of stream 6",
                      mutate=_patch_payload_byte(0, lambda b: (b & 0x80) | 6)),
    "object-size-short": Break(MULTIPAYLOAD_SIZE, "split",
                               "a whole payload one byte longer than its object",
                               mutate=_short_object),
    "fragment-size-mismatch": Break(MULTIPAYLOAD_SIZE, "split",
                                    "a single-payload continuation naming another object size",
                                    single_continuations=True, mutate=_continuation_size),
    "compressed-payload": Break(None, "split",
                                "a last packet with a compressed sound payload (replicated "
                                "length 1); what the splitter does with it is its own choice",
                                packets=_compressed_packet),
    "trailing-file-bytes": Break(None, None, "4096 bytes of junk after the last packet",
                                 mutate=lambda rec, d: d.extend(b"\xa5" * 4096)),
}

NO_BREAK = Break(None, None, "")
