#!/usr/bin/python3
"""Makes damaged recordings out of the simulator's intact ones, each with a fault the
simulator's own breaks do not place:

    craft_damaged.py FIXTURES OUTPUT_FOLDER

foreign_first_packet.kvx  one_gop's first packet (every key frame of both channels)
                          replaced by a later packet of quad_320
continuation_size.kvx     single_payload with the continuation in packet 1 (the rest of
                          channel 1's first key frame) naming an object one byte larger
stream_6_later.kvx        quad_320 with the last payload of packet 5 moved to stream 6"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import asf_layout as asf  # noqa: E402

SIZE_IN_HEADER = 7  # stream, object number, offset u32, replicated length, then the size


def load(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    return data, asf.packets(data)


def packet_start(pkt):
    return pkt.payloads[0].file_pos - (11 if pkt.flags & 1 else 10)


def foreign_first_packet(fixtures):
    data, pkts = load(os.path.join(fixtures, "split", "one_gop.kvx"))
    donor, donor_pkts = load(os.path.join(fixtures, "quad_320.kvx"))
    # A packet of the donor's middle: no key frame of any channel in it.
    take = next(p for p in donor_pkts[2:]
                if not any(q.key and q.stream != 1 for q in p.payloads))
    at, src = packet_start(pkts[0]), packet_start(take)
    data[at:at + asf.PACKET_SIZE] = donor[src:src + asf.PACKET_SIZE]
    return data


def continuation_size(fixtures):
    data, pkts = load(os.path.join(fixtures, "single_payload.kvx"))
    p = pkts[1].payloads[0]
    assert p.offset > 0 and p.key, "packet 1 no longer continues a key frame"
    struct.pack_into("<I", data, p.file_pos + SIZE_IN_HEADER, p.size + 1)
    return data


def stream_6_later(fixtures):
    data, pkts = load(os.path.join(fixtures, "quad_320.kvx"))
    p = pkts[5].payloads[-1]
    data[p.file_pos] = (data[p.file_pos] & 0x80) | 6
    return data


CRAFTS = {
    "foreign_first_packet": foreign_first_packet,
    "continuation_size": continuation_size,
    "stream_6_later": stream_6_later,
}


def main():
    fixtures, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, craft in CRAFTS.items():
        with open(os.path.join(out, name + ".kvx"), "wb") as f:
            f.write(craft(fixtures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
