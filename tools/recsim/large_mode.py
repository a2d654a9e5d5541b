"""Big recordings for benchmarks: one short encode, its objects repeated with shifted
times until the file reaches the size asked for. Written straight to disk."""

import random

from asf_header import PACKET_SIZE, build_header, data_object_header
from asf_packets import pack, serialize
from recording import build_sources, file_id, make_facts
from timeline import SOUND_STREAM, media_objects


def _repetitions(videos, sound_objects, segment_ms, enough):
    numbers, r = {}, 0
    while not enough():
        yield from media_objects(videos, sound_objects, r * segment_ms, numbers)
        r += 1


def write_large(opts, path, mebibytes):
    videos, sound = build_sources(opts)
    sound_objects = sound.objects if opts.sound else []
    segment_ms = round(opts.frame_count * 1000 / opts.fps)
    target = mebibytes * 1024 * 1024
    state = {"packets": 0, "payload_bytes": 0, "last_ms": 0}
    offsets = []

    def enough():
        return opts.header_bytes + state["packets"] * PACKET_SIZE >= target

    objects = _repetitions(videos, sound_objects, segment_ms, enough)
    with open(path, "wb") as f:
        f.write(b"\0" * opts.header_bytes)
        for pkt in pack(objects, opts.single_share, random.Random(opts.seed)):
            blob = serialize(pkt, opts.preroll)
            for p in pkt.payloads:
                state["payload_bytes"] += p.length
                if p.obj.stream == SOUND_STREAM and len(offsets) < 8000:
                    offsets.append(opts.header_bytes + state["packets"] * PACKET_SIZE +
                                   p.header_pos)
            state["last_ms"] = max(state["last_ms"], pkt.payloads[-1].obj.time_ms)
            f.write(blob)
            state["packets"] += 1
        end_ms = state["last_ms"] + round(1000 / opts.fps)
        facts = make_facts(opts, state["packets"], state["payload_bytes"], end_ms)
        facts.max_bitrate = int(state["payload_bytes"] * 8 * 1000 / max(end_ms, 1))
        f.seek(0)
        f.write(build_header(opts, facts, sound, offsets))
        f.write(data_object_header(facts.file_id, state["packets"]))
    return {"format_version": 1, "options": opts.as_dict(), "large_mebibytes": mebibytes,
            "header": {"packet_count": facts.packet_count, "file_size": facts.file_size,
                       "play_duration": facts.play_duration, "preroll_ms": opts.preroll,
                       "file_id": file_id(opts).hex(), "first_packet_offset": opts.header_bytes},
            "segment_ms": segment_ms, "repetitions": -(-end_ms // segment_ms),
            "segment_frames": {v.channel: len(v.frames) for v in videos},
            "segment_sound_blocks": len(sound.blocks)}
