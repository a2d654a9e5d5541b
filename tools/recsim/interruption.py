"""Recordings the recorder never finished: a header still holding the counts it starts
with, and a file that ends at some byte (power lost, card pulled, a copy stopped).

Both are applied to the finished recording, after any break, and the manifest's `cut`
entry says what is left: how many packets are whole, and which frames and sound
objects lie wholly in them."""

import struct

from asf_header import DATA_HEADER_SIZE, PACKET_SIZE

FILE_SIZE_POS = 30 + 40  # File Properties: file size, packet count, play and send duration
DATA_SIZE_FIELD = 16  # within the Data Object: its size, then File ID and total packets
DATA_PACKETS_FIELD = 40


def unfinish_header(rec, data):
    """The header as the recorder writes it when it starts: no file size, packet count
    or durations yet, a Data Object of its own header only."""
    struct.pack_into("<Q", data, FILE_SIZE_POS, 0)
    struct.pack_into("<QQQ", data, FILE_SIZE_POS + 16, 0, 0, 0)
    struct.pack_into("<Q", data, rec.header_size + DATA_SIZE_FIELD, DATA_HEADER_SIZE)
    struct.pack_into("<Q", data, rec.header_size + DATA_PACKETS_FIELD, 0)


def _last_packets(rec):
    """Index of the packet holding the last byte of each object, by its ref."""
    last = {}
    for i, pkt in enumerate(rec.packets):
        for p in pkt.payloads:
            if p.offset + p.length == len(p.obj.data):
                last[p.obj.ref] = i
    return last


def _packet_end_ms(pkt):
    """Send time plus duration, as the packet header gives them."""
    first = pkt.payloads[0].obj.time_ms
    last = max(p.obj.time_ms for p in pkt.payloads)
    return first + min(last - first, 0xFFFF)


def _whole_prefix(last, refs, whole):
    """How many of `refs`, in order, end in the first `whole` packets."""
    kept = 0
    for ref in refs:
        if last.get(ref, whole) >= whole:
            break
        kept += 1
    return kept


def cut_entry(rec, cut_at, unfinished):
    """What is left of the recording when it ends after `cut_at` bytes (None: not cut)."""
    size = len(rec.data)
    first = rec.first_packet_offset
    whole = min(max(0, size - first) // PACKET_SIZE, len(rec.packets))
    last = _last_packets(rec)
    frames = {str(v.channel): _whole_prefix(last, [("video", v.channel, pos)
                                                   for pos in range(len(v.frames))], whole)
              for v in rec.videos}
    sound_objects = rec.sound.objects if rec.opts.sound else []
    sound = _whole_prefix(last, [("sound", pos) for pos in range(len(sound_objects))], whole)
    return {"at": cut_at, "unfinished_header": unfinished, "file_size": size,
            "in_header": size < first, "whole_packets": whole,
            "partial_packet_bytes": max(0, size - first) - whole * PACKET_SIZE,
            "end_ms": _packet_end_ms(rec.packets[whole - 1]) if whole else None,
            "frames_whole": frames, "sound_objects_whole": sound}


def interrupt(rec, cut_at, unfinished):
    """Applies the options to the finished bytes."""
    if unfinished:
        unfinish_header(rec, rec.data)
    if cut_at is not None:
        del rec.data[cut_at:]
