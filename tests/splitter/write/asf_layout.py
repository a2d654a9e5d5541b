"""Reading split channel files byte by byte: header objects, data packets and the
simple index, as laid out in the files the splitter writes."""

import struct
import uuid

PACKET_SIZE = 32768
DATA_HEADER = 50
INDEX_GUID = uuid.UUID("33000890-E5B1-11CF-89F4-00A0C90349CB").bytes_le
INDEX_GUID_AV_SYNC = uuid.UUID("33000891-E5B1-11CF-89F4-00A0C90349CB").bytes_le
INDEX_FILE_ID = uuid.UUID("E6A9E968-EC23-4DCC-859F-071CADD88DF1").bytes_le
DATA_GUID = uuid.UUID("75B22636-668E-11CF-A6D9-00AA0062CE6C").bytes_le


class Payload:
    __slots__ = ("stream", "key", "number", "offset", "size", "pts", "length", "data",
                 "file_pos")


class Packet:
    __slots__ = ("index", "flags", "padding", "send", "duration", "payload_flags", "payloads")


def header_object_size(data):
    return struct.unpack_from("<Q", data, 16)[0]


def data_object(data):
    """(offset, size, packet count) of the Data Object behind the Header Object."""
    h0 = header_object_size(data)
    size, = struct.unpack_from("<Q", data, h0 + 16)
    count, = struct.unpack_from("<Q", data, h0 + 40)
    return h0, size, count


def parse_packet(raw, index, file_pos):
    """One packet in the recorder's layout (no error correction, property flags 0x5D)."""
    pkt = Packet()
    pkt.index, pkt.flags = index, raw[0]
    pkt.padding, pkt.send, pkt.duration = struct.unpack_from("<HIH", raw, 2)
    multi = pkt.flags & 1
    pos = 11 if multi else 10
    pkt.payload_flags = raw[10] if multi else None
    count = raw[10] & 0x3F if multi else 1
    pkt.payloads = []
    for _ in range(count):
        p = Payload()
        p.file_pos = file_pos + pos
        s, p.number, p.offset, _, p.size, p.pts = struct.unpack_from("<BBIBII", raw, pos)
        p.stream, p.key = s & 0x7F, bool(s & 0x80)
        pos += 15
        if multi:
            p.length, = struct.unpack_from("<H", raw, pos)
            pos += 2
        else:
            p.length = PACKET_SIZE - pos - pkt.padding
        p.data = raw[pos:pos + p.length]
        pos += p.length
        pkt.payloads.append(p)
    if pos + pkt.padding != PACKET_SIZE:
        raise AssertionError("packet %d: payloads end at %d, padding %d" % (index, pos,
                                                                          pkt.padding))
    return pkt


def packets(data):
    h0, _, count = data_object(data)
    first = h0 + DATA_HEADER
    return [parse_packet(data[first + k * PACKET_SIZE:first + (k + 1) * PACKET_SIZE], k,
                         first + k * PACKET_SIZE) for k in range(count)]


def media_objects(pkts, stream):
    """Objects of one stream reassembled from their fragments, checking that every
    fragment continues its object where the last one ended."""
    out, cur = [], None
    for pkt in pkts:
        for p in pkt.payloads:
            if p.stream != stream:
                continue
            if p.offset == 0:
                cur = {"size": p.size, "pts": p.pts, "key": p.key, "data": bytearray()}
                out.append(cur)
            if cur is None or p.offset != len(cur["data"]) or p.size != cur["size"]:
                raise AssertionError("packet %d: fragment at %d of a %d-byte object does not "
                                     "continue it" % (pkt.index, p.offset, p.size))
            cur["data"] += p.data
    for o in out:
        if len(o["data"]) != o["size"]:
            raise AssertionError("object of %d bytes holds %d" % (o["size"], len(o["data"])))
    return out


def index_object(data, h0, data_size):
    """(guid, entries, raw) of the object behind the Data Object, or None."""
    pos = h0 + data_size
    if pos + 56 > len(data):
        return None
    guid = data[pos:pos + 16]
    size, = struct.unpack_from("<Q", data, pos + 16)
    raw = data[pos:pos + size]
    count, = struct.unpack_from("<I", data, pos + 52)
    entries = [struct.unpack_from("<IH", data, pos + 56 + 6 * i) for i in range(count)]
    return guid, entries, raw


def expected_index(pkts, preroll_ms, play_duration):
    """The index the splitter derives from its packet times, worked out here again."""
    t = preroll_ms / 1000.0
    s = [p.send / 1000.0 for p in pkts]
    d = [p.duration / 1000.0 for p in pkts]
    n = (-(-play_duration // 10000000)) & 0xFFFF
    entries = [(0, 0)] * n
    m = len(pkts)
    if n and m:
        u = int(s[0] + t + d[0]) & 0xFFFF
        for i in range(min(u + 1, n)):
            entries[i] = (0, 1)
        k, e = 0, u
        for sec in range(u + 1, n):
            for j in range(k, m):
                if t + s[j] < sec <= t + s[j] + d[j]:
                    entries[sec], k, e = (j, 1), j, e + 1
                    break
        if e < n:
            for j in range(k, m):
                if t + s[j] + d[j] < n:
                    entries[e] = (j, 1)
                    break
    return entries
