"""The recorder's header: ASF objects laid out so that every fixed position the
splitter reads or patches holds the field it expects.

    0    Header Object preamble (30)
    30   File Properties Object (104)
    134  Header Extension Object, empty (46)
    180  Stream Properties, video stream 2 (129): flags u16 at 252, fourcc at 285
    309  Stream Properties, sound stream 1 (128), MS ADPCM WAVEFORMATEX + 32 extra bytes
    437  Codec List Object, one entry whose 4-byte codec information lies at 617
    621  Padding Object holding the recorder's own bytes: 649 channel definition,
         650.. recorder fields, 661 + 4i the sound payload offset table
    H0   Data Object header (50), then 32768-byte packets
"""

import struct
import uuid

PACKET_SIZE = 32768
DATA_HEADER_SIZE = 50


def guid(text):
    return uuid.UUID(text).bytes_le


HEADER = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C")
DATA = guid("75B22636-668E-11CF-A6D9-00AA0062CE6C")
FILE_PROPERTIES = guid("8CABDCA1-A947-11CF-8EE4-00C00C205365")
STREAM_PROPERTIES = guid("B7DC0791-A9B7-11CF-8EE6-00C00C205365")
HEADER_EXTENSION = guid("5FBF03B5-A92E-11CF-8EE3-00C00C205365")
HEADER_EXTENSION_RESERVED = guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365")
CODEC_LIST = guid("86D15240-311D-11D0-A3A4-00A0C90348F6")
CODEC_LIST_RESERVED = guid("86D15241-311D-11D0-A3A4-00A0C90348F6")
PADDING = guid("1806D474-CADF-4509-A4BA-9AABCB96AAE8")
AUDIO_MEDIA = guid("F8699E40-5B4D-11CF-A8FD-00805F5C442B")
VIDEO_MEDIA = guid("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B")
NO_ERROR_CORRECTION = guid("20FB5700-5B55-11CF-A8FD-00805F5C442B")

# 2015-06-01 00:00 UTC as a FILETIME: a fixed date keeps output reproducible.
CREATION_DATE = 130775616000000000

CODEC_INFO_POS = 617
CHANNEL_BYTE_POS = 649
AUDIO_TABLE_POS = 661
AUDIO_TABLE_MAX = 8000

RESOLUTIONS = {(160, 128): 0, (176, 144): 1, (320, 240): 2, (320, 256): 3, (352, 288): 4,
               (640, 480): 5, (800, 600): 6, (1024, 768): 7, (1600, 1200): 8}


def resolution_index(width, height):
    return RESOLUTIONS.get((width, height), 2)


def asf_object(object_guid, body):
    return object_guid + struct.pack("<Q", 24 + len(body)) + body


def file_properties(facts):
    body = (facts.file_id + struct.pack("<QQQQQQ", facts.file_size, CREATION_DATE,
                                        facts.packet_count, facts.play_duration,
                                        facts.send_duration, facts.preroll) +
            struct.pack("<IIII", facts.flags, facts.min_packet, facts.max_packet,
                        facts.max_bitrate))
    return asf_object(FILE_PROPERTIES, body)


def header_extension():
    return asf_object(HEADER_EXTENSION, HEADER_EXTENSION_RESERVED + struct.pack("<HI", 6, 0))


def stream_properties(stream_type, stream_number, type_specific):
    body = (stream_type + NO_ERROR_CORRECTION + struct.pack("<QII", 0, len(type_specific), 0) +
            struct.pack("<HI", stream_number, 0) + type_specific)
    return asf_object(STREAM_PROPERTIES, body)


def video_stream(opts, stream_number=2, bitmap_width=None):
    w, h = opts.width, opts.height
    bitmap = struct.pack("<IiiHH4sIiiII", 40, w if bitmap_width is None else bitmap_width, h,
                         1, 24, opts.fourcc.encode("ascii"), w * h * 3, 0, 0, 0, 0)
    # encoded width/height, reserved flags (always 2), format data size
    return stream_properties(VIDEO_MEDIA, stream_number,
                             struct.pack("<IIBH", w, h, 2, len(bitmap)) + bitmap)


def sound_stream(sound):
    avg = sound.rate * sound.block_align // sound.samples_per_block
    wave = struct.pack("<HHIIHHH", 2, 1, sound.rate, avg, sound.block_align, 4, 32) + sound.extra
    return stream_properties(AUDIO_MEDIA, 1, wave)


def _wide(text):
    return struct.pack("<H", len(text) + 1) + (text + "\0").encode("utf-16-le")


def codec_list(opts, start):
    """One video entry; the description is padded so the codec information lands at 617."""
    name = "MPEG-4 Video"
    fixed = 24 + 16 + 4 + 2 + 2 * 3  # object head, reserved, count, type, three lengths
    chars = (CODEC_INFO_POS - start - fixed) // 2 - (len(name) + 1) - 1
    desc = ("%dx%d %d fps" % (opts.width, opts.height, opts.fps)).ljust(chars)
    entry = (struct.pack("<H", 1) + _wide(name) + _wide(desc) + struct.pack("<H", 4) +
             opts.fourcc.encode("ascii"))
    body = CODEC_LIST_RESERVED + struct.pack("<I", 1) + entry
    assert start + 24 + len(body) == CODEC_INFO_POS + 4
    return asf_object(CODEC_LIST, body)


def recorder_fields(opts, size, sound_offsets):
    """The recorder's own bytes from file offset 645 (the padding object's data)."""
    mask = sum(1 << (c - 1) for c in opts.channels)
    head = b"KVXH" + bytes([opts.channel_byte & 0xFF,
                            resolution_index(opts.width, opts.height), len(opts.channels), mask,
                            1 if opts.sound else 0, opts.fps & 0xFF, opts.gop & 0xFF, 0, 0, 0,
                            1 if sound_offsets else 0, 0])
    room = (size - len(head)) // 4
    table = b"".join(struct.pack(">I", o) for o in sound_offsets[:min(room, AUDIO_TABLE_MAX)])
    return (head + table).ljust(size, b"\0")


def build_header(opts, facts, sound, sound_offsets, extra_objects=(), object_count_delta=0):
    """Header Object with all its objects; extra objects follow the padding, which shrinks
    by their size so the header keeps its size."""
    objs = [file_properties(facts), header_extension(), video_stream(opts)]
    if opts.audio_stream:
        objs.append(sound_stream(sound))
    pos = 30 + sum(len(o) for o in objs)
    objs.append(codec_list(opts, pos))
    pos += len(objs[-1])
    header_size = opts.header_bytes - DATA_HEADER_SIZE
    extras_size = sum(len(o) for o in extra_objects)
    pad_size = header_size - pos - extras_size - 24
    assert pos + 24 <= CHANNEL_BYTE_POS and pad_size >= AUDIO_TABLE_POS - pos - 24
    objs.append(asf_object(PADDING, recorder_fields(opts, pad_size, sound_offsets)))
    objs.extend(extra_objects)
    body = b"".join(objs)
    preamble = HEADER + struct.pack("<QIBB", 30 + len(body), len(objs) + object_count_delta, 1, 2)
    return preamble + body


def data_object_header(file_id, packet_count, total_packets=None):
    count = packet_count if total_packets is None else total_packets
    return DATA + struct.pack("<Q", DATA_HEADER_SIZE + packet_count * PACKET_SIZE) + file_id + \
        struct.pack("<QH", count, 0x0101)
