"""The manifest: what went into a recording, for tests to compare split output against."""

import hashlib
import json

from asf_header import CHANNEL_BYTE_POS, CODEC_INFO_POS, DATA_HEADER_SIZE, resolution_index
from interruption import cut_entry
from sound_source import MARKER
from timeline import SOUND_STREAM, video_stream_number
from video_source import patch_vol_template

FORMAT_VERSION = 1


def _md5(data):
    return hashlib.md5(data).hexdigest()


def taken_sound_objects(rec):
    """Positions of sound objects that arrive after the owner channel's first key frame
    in file order (the splitter drops sound before it)."""
    owner = rec.opts.owner_channel
    owner_stream = video_stream_number(owner) if owner else None
    seen, taken = False, []
    for pkt in rec.packets:
        for p in pkt.payloads:
            o = p.obj
            if o.stream == owner_stream and o.key:
                seen = True
            elif o.stream == SOUND_STREAM and seen and p.offset == 0:
                taken.append(o.ref[1])
    return taken


def _channel_entry(rec, video):
    first_key = rec.first_key_position(video.channel)
    frames = []
    for pos, f in enumerate(video.frames):
        before = pos < first_key
        frames.append({"index": f.index, "key": f.key, "time_ms": f.time_ms,
                       "pts_ms": f.time_ms + rec.opts.preroll, "size": len(f.data),
                       "data_md5": _md5(f.data), "before_first_key": before,
                       "md5": None if before else f.md5})
    return {"channel": video.channel, "stream": video_stream_number(video.channel),
            "vol_mode": rec.opts.vol_mode(video.channel),
            "dropped_encoder_frames": [f.index for f in video.dropped],
            "first_key_position": first_key if first_key < len(frames) else None,
            "frames_before_first_key": min(first_key, len(frames)), "frames": frames}


def _harmful(sound, objects, taken):
    """Collisions in the leading part-block of a taken object: a search for the first
    marker there finds the false pair."""
    unit, out = sound.unit, []
    for pos in taken:
        start = objects[pos].start
        next_marker = -(-start // unit) * unit
        for k, off in sound.collisions:
            at = k * unit + len(MARKER) + off
            if start <= at < next_marker:
                out.append({"object": pos, "block": k, "offset": off})
    return out


def _sound_entry(rec):
    s, opts = rec.sound, rec.opts
    objects = s.objects if opts.sound else []
    taken = taken_sound_objects(rec)
    unit = s.unit
    first_kept = (-(-objects[taken[0]].start // unit)) if taken else len(s.blocks)
    taken_set = set(taken)
    return {
        "present": opts.sound, "declared": opts.audio_stream, "format": "ms_adpcm",
        "format_tag": 2, "channels": 1, "sample_rate": s.rate, "block_align": s.block_align,
        "samples_per_block": s.samples_per_block, "blocks": len(s.blocks),
        "total_samples": len(s.blocks) * s.samples_per_block, "marker": MARKER.hex(),
        "owner_channel": opts.owner_channel, "marker_policy": opts.markers,
        "cut_mode": opts.sound_cut, "first_kept_block": first_kept,
        "blocks_before_gate": first_kept,
        "md5_all_blocks": _md5(b"".join(s.blocks)),
        "md5_kept_blocks": _md5(b"".join(s.blocks[first_kept:])),
        "block_md5": [_md5(b) for b in s.blocks],
        "collisions": [{"block": k, "offset": off} for k, off in s.collisions],
        "harmful_collisions": _harmful(s, objects, taken),
        "planted_collisions_at": s.planted,
        "objects": [{"start": o.start, "size": len(o.data), "time_ms": o.time_ms,
                     "cut": o.cut, "markers": o.data.count(MARKER), "taken": i in taken_set}
                    for i, o in enumerate(objects)],
    }


def _header_entry(rec):
    opts, f = rec.opts, rec.facts
    audio = {"offset": 309, "size": 128} if opts.audio_stream else None
    return {"header_object_size": rec.header_size, "data_object_offset": rec.header_size,
            "first_packet_offset": rec.first_packet_offset,
            "data_object_header_size": DATA_HEADER_SIZE, "packet_size": f.min_packet,
            "packet_count": f.packet_count, "file_size": len(rec.data),
            "declared_file_size": f.file_size, "play_duration": f.play_duration,
            "send_duration": f.send_duration, "preroll_ms": f.preroll, "flags": f.flags,
            "max_bitrate": f.max_bitrate, "file_id": f.file_id.hex(),
            "audio_stream_object": audio, "video_fourcc": opts.fourcc,
            "codec_info_pos": CODEC_INFO_POS, "channel_byte_pos": CHANNEL_BYTE_POS,
            "channel_byte": opts.channel_byte,
            "resolution_index": resolution_index(opts.width, opts.height),
            "vol_template": patch_vol_template(opts.width, opts.height).hex(),
            "sound_offset_table_entries": min(len(rec.sound_offsets), 8000)}


def _packets_entry(rec):
    singles = sum(1 for p in rec.packets if p.single)
    fragmented = {id(p.obj) for pkt in rec.packets for p in pkt.payloads
                  if p.length < len(p.obj.data)}
    return {"single_payload": singles, "multiple_payload": len(rec.packets) - singles,
            "extra": rec.extra_packet_count, "fragmented_objects": len(fragmented),
            "first_send_ms": rec.packets[0].payloads[0].obj.time_ms if rec.packets else None}


def build_manifest(rec, brk_name, brk):
    return {
        "format_version": FORMAT_VERSION, "options": rec.opts.as_dict(),
        "break": {"name": brk_name, "about": brk.about, "expect": brk.expect,
                  "stage": brk.stage} if brk_name else None,
        "header": _header_entry(rec), "packets": _packets_entry(rec),
        "channels": [_channel_entry(rec, v) for v in rec.videos],
        "sound": _sound_entry(rec),
        "motion": [{"channel": c, "start": start, "end": end} for c, start, end in rec.opts.motion],
        "cut": cut_entry(rec, rec.opts.cut_at, rec.opts.unfinished_header)
        if rec.opts.cut_at is not None or rec.opts.unfinished_header else None,
    }


def write_manifest(path, manifest):
    with open(path, "w", encoding="ascii") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")
