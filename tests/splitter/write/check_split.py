#!/usr/bin/python3
"""Checks the channel files of a split against the recording and its simulator
manifest, with decoders and parsers this project does not share.

    check_split.py RECORDING FOLDER [--av-sync] [--no-gst]

Video: ffmpeg decodes every channel file without a message and its pictures equal the
manifest's from the first key frame on; objects reassemble from their fragments;
payload times follow the 650 ms rebase; the header is the recording's header with
exactly the fields the rewrite changes; the simple index is where and what it should
be; GStreamer plays the file and an accurate seek lands on the asked frame.
Sound: Audio1.wav (or the owner's file in AV-sync mode) holds exactly the blocks after
the owner's first key frame, its header fields are those of the recording's stream, and
ffmpeg decodes it to the expected number of samples."""

import hashlib
import json
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import asf_layout as asf  # noqa: E402
import gst_checks  # noqa: E402

MP4S = b"MP4S"
REBASE_MS = 650


class Failure(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failure(what)


def md5(data):
    return hashlib.md5(data).hexdigest()


def ffmpeg(args):
    p = subprocess.run(["ffmpeg", "-nostdin", "-v", "error"] + args, capture_output=True)
    return p.stdout, p.stderr.decode(errors="replace").strip()


class Recording:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        with open(path + ".json") as f:
            self.m = json.load(f)
        self.header = self.m["header"]
        self.size = self.header["first_packet_offset"]  # H
        audio = self.header["audio_stream_object"]
        self.w, self.r = (audio["offset"], audio["size"]) if audio else (0, 0)
        self.preroll = self.header["preroll_ms"]
        self.base = os.path.splitext(os.path.basename(path))[0]
        owner = self.m["sound"]["owner_channel"]
        self.owner = owner

    def channels(self):
        return {c["channel"]: c for c in self.m["channels"]}

    def video_path(self, folder, ch, av_sync):
        name = "%s_Video%d.asf" % (self.base, ch) if av_sync else "Video%d.kvx" % ch
        return os.path.join(folder, name)


def expected_header(rec, out, ch, av_sync, pkts, audio_offsets):
    """The recording's header with the rewrite's changes, worked out independently."""
    cut = not av_sync or ch != rec.owner
    r = rec.r if cut else 0
    h = bytearray(rec.data[:rec.size])
    h0, count = struct.unpack_from("<II", h, 16)[0], struct.unpack_from("<I", h, 24)[0]
    if r:
        h0, count = h0 - r, count - 1
    struct.pack_into("<QI", h, 16, h0, count)
    if av_sync:
        h[650], h[651], h[653] = rec.header["resolution_index"], 1, 0
        if cut:
            h[659] = 0
        else:
            for i, off in enumerate(audio_offsets):
                if 661 + 4 * i + 4 > h0:
                    break
                struct.pack_into(">I", h, 661 + 4 * i, off)
    last = pkts[-1]
    send_ms = last.send + last.duration
    file_size = rec.size - r + len(pkts) * asf.PACKET_SIZE
    struct.pack_into("<Q", h, 70, file_size)
    struct.pack_into("<QQQ", h, 86, len(pkts), (rec.preroll + send_ms) * 10000, send_ms * 10000)
    struct.pack_into("<I", h, 252, ch + 1)
    h[285:289] = MP4S
    if cut:
        if r:
            h[rec.w:] = rec.data[rec.w + r:rec.size]
        h[617 - r:621 - r] = MP4S
    struct.pack_into("<Q", h, h0 + 16, 50 + len(pkts) * asf.PACKET_SIZE)
    struct.pack_into("<Q", h, h0 + 40, len(pkts))
    return bytes(h[:rec.size - r]), (rec.preroll + send_ms) * 10000


def sound_offsets(pkts):
    """File offsets of sound payload headers that do not open their packet."""
    return [p.file_pos for pkt in pkts for i, p in enumerate(pkt.payloads)
            if p.stream == 1 and i > 0][:8000]


def check_packets(rec, pkts, entry, av_sync, ch):
    expect(pkts, "no packets")
    for pkt in pkts:
        n = len(pkt.payloads)
        if pkt.flags & 1:
            expect(pkt.payload_flags == 0x80 | n, "packet %d: payload flags %#x for %d payloads"
                   % (pkt.index, pkt.payload_flags, n))
        else:
            expect(n == 1, "single-payload form with %d payloads" % n)
    frames = [f for f in entry["frames"] if not f["before_first_key"]]
    stream = entry["stream"]
    objects = asf.media_objects(pkts, stream)
    expect(len(objects) == len(frames), "%d objects for %d frames" % (len(objects), len(frames)))
    first_ms = frames[0]["time_ms"]
    rebase = first_ms - REBASE_MS if first_ms >= REBASE_MS else 0
    expect(pkts[0].send == first_ms - rebase, "first send time %d, not %d"
           % (pkts[0].send, first_ms - rebase))
    for obj, f in zip(objects, frames):
        want = (f["time_ms"] + rec.preroll - rebase) & 0xFFFFFFFF
        expect(obj["pts"] == want, "frame %d at %d ms, not %d" % (f["index"], obj["pts"], want))
        data = bytes(obj["data"])
        if obj is objects[0] and entry["vol_mode"] != "template":
            # The key frame does not start with the template: it goes in front.
            vol = bytes.fromhex(rec.header["vol_template"])
            expect(data[:19] == vol and md5(data[19:]) == f["data_md5"],
                   "first key frame is not the template followed by the recorder's frame")
        else:
            expect(md5(data) == f["data_md5"], "frame %d bytes differ" % f["index"])
    return frames


def check_decode(path, frames, width, height):
    raw, err = ffmpeg(["-i", path, "-map", "0:v", "-fps_mode", "passthrough", "-pix_fmt",
                       "yuv420p", "-f", "rawvideo", "-"])
    expect(not err, "ffmpeg says: %s" % err[:300])
    size = width * height * 3 // 2
    got = [md5(raw[i:i + size]) for i in range(0, len(raw), size)]
    want = [f["md5"] for f in frames]
    bad = [i for i, (a, b) in enumerate(zip(got, want)) if a != b]
    expect(len(got) == len(want) and not bad,
           "decoded %d pictures for %d, first differing at %s" % (len(got), len(want), bad[:1]))


def check_video(rec, folder, ch, entry, av_sync, use_gst):
    path = rec.video_path(folder, ch, av_sync)
    with open(path, "rb") as f:
        data = f.read()
    pkts = asf.packets(data)
    frames = check_packets(rec, pkts, entry, av_sync, ch)
    owner = av_sync and ch == rec.owner
    want_header, play = expected_header(rec, data, ch, av_sync, pkts,
                                         sound_offsets(pkts) if owner else [])
    got_header = data[:len(want_header)]
    diff = [i for i in range(len(want_header)) if got_header[i] != want_header[i]]
    expect(not diff, "header differs at %s" % diff[:8])
    h0, data_size, _ = asf.data_object(data)
    index = asf.index_object(data, h0, data_size)
    if av_sync and not owner:
        expect(index is None, "an index in a channel that does not own the sound")
    else:
        expect(index is not None, "no index")
        guid, entries, _ = index
        expect(guid == (asf.INDEX_GUID_AV_SYNC if av_sync else asf.INDEX_GUID), "index GUID")
        expect(entries == asf.expected_index(pkts, rec.preroll, play), "index entries")
        expect(len(data) == h0 + data_size + 56 + 6 * len(entries), "bytes behind the index")
    check_decode(path, frames, rec.m["options"]["width"], rec.m["options"]["height"])
    if use_gst:
        gst_checks.check_channel(path, frames, rec.m["options"]["width"],
                                 rec.m["options"]["height"], expect)
    return pkts


WAV_TEMPLATE = (b"RIFF" + bytes(4) + b"WAVEfmt " + struct.pack("<IHHIIHHH", 50, 2, 2, 0, 0, 0, 4, 32)
                + bytes(32) + b"fact" + struct.pack("<II", 4, 0) + b"data" + bytes(4))


def check_wav_header(rec, wav, data_bytes):
    s = rec.m["sound"]
    if not s["declared"]:
        expect(wav[:90] == WAV_TEMPLATE[:4] + struct.pack("<I", 82) + WAV_TEMPLATE[8:],
               "template WAV header without a sound stream")
        return
    head = struct.unpack_from("<4sI4s4sIHHIIHHH", wav, 0)
    expect(head[0] == b"RIFF" and head[1] == data_bytes + 82 and head[2:4] == (b"WAVE", b"fmt ")
           and head[4] == 50, "RIFF/fmt framing")
    send = rec.header["send_duration"]
    avg = int(data_bytes / (send / 1e7)) if send else 0
    expect(head[5:] == (2, s["channels"], s["sample_rate"], avg, s["block_align"], 4, 32),
           "fmt fields %s" % (head[5:],))
    extra_at = rec.w + 78 + 18
    expect(wav[38:70] == rec.data[extra_at:extra_at + 32], "ADPCM coefficients")
    samples = data_bytes // s["block_align"] * s["samples_per_block"]
    expect(wav[70:82] == b"fact" + struct.pack("<II", 4, samples), "fact chunk")
    expect(wav[82:90] == b"data" + struct.pack("<I", data_bytes), "data chunk header")


def first_taken_sound_object(rec):
    """Without an owner channel the sound opens with the first key frame of any channel;
    objects are written in time order, frames before sound at equal times."""
    key_times = [f["time_ms"] for c in rec.m["channels"] for f in c["frames"]
                 if not f["before_first_key"]]
    if not key_times:
        return None
    first_key = min(key_times)
    return next((i for i, o in enumerate(rec.m["sound"]["objects"]) if o["time_ms"] >= first_key),
                None)


def expected_blocks(rec, av_sync):
    """MD5s of the sound blocks the split keeps, in order."""
    s = rec.m["sound"]
    if not s["present"] or not s["declared"]:
        return []
    if rec.owner is not None:
        first = s["first_kept_block"]
    elif av_sync:
        return []
    else:
        i = first_taken_sound_object(rec)
        if i is None:
            return []
        first = -(-s["objects"][i]["start"] // (s["block_align"] + 2))
    return s["block_md5"][first:]


def check_blocks(rec, data, want, where):
    ba = rec.m["sound"]["block_align"]
    got = [md5(data[i:i + ba]) for i in range(0, len(data), ba)]
    expect(got == want, "sound blocks in %s: %d of them, %d expected, first differing at %s"
           % (where, len(got), len(want), [i for i, (a, b) in enumerate(zip(got, want))
                                              if a != b][:1]))


def check_sound_normal(rec, folder):
    path = os.path.join(folder, "Audio1.wav")
    with open(path, "rb") as f:
        wav = f.read()
    check_wav_header(rec, wav, len(wav) - 90)
    want = expected_blocks(rec, False)
    check_blocks(rec, wav[90:], want, "Audio1.wav")
    if want:
        pcm, err = ffmpeg(["-i", path, "-f", "s16le", "-"])
        expect(not err, "ffmpeg says: %s" % err[:300])
        samples = len(want) * rec.m["sound"]["samples_per_block"]
        expect(len(pcm) // 2 == samples, "%d samples decoded, %d expected"
               % (len(pcm) // 2, samples))


def check_sound_av_sync(rec, path, pkts):
    want = expected_blocks(rec, True)
    sound = asf.media_objects(pkts, 1)
    check_blocks(rec, b"".join(o["data"] for o in sound), want, "the owner's file")
    ba = rec.m["sound"]["block_align"]
    expect(all(o["size"] % ba == 0 for o in sound), "a sound object of partial blocks")
    if want:
        pcm, err = ffmpeg(["-i", path, "-map", "0:a", "-f", "s16le", "-"])
        expect(not err, "ffmpeg says about the sound: %s" % err[:300])
        samples = len(want) * rec.m["sound"]["samples_per_block"]
        expect(len(pcm) // 2 == samples, "%d samples decoded from the owner's file, %d expected"
               % (len(pcm) // 2, samples))


def main(argv):
    av_sync, use_gst = "--av-sync" in argv, "--no-gst" not in argv
    args = [a for a in argv if not a.startswith("--")]
    rec = Recording(args[0])
    folder = args[1]
    owner_pkts = None
    try:
        for ch in range(1, 5):
            entry = rec.channels().get(ch)
            path = rec.video_path(folder, ch, av_sync)
            expect(os.path.exists(path), "%s missing" % path)
            if entry is None or entry["first_key_position"] is None:
                expect(os.path.getsize(path) == 0, "channel %d got no frame but is not empty" % ch)
                continue
            try:
                pkts = check_video(rec, folder, ch, entry, av_sync, use_gst)
            except Failure as e:
                raise Failure("channel %d: %s" % (ch, e))
            if av_sync and ch == rec.owner:
                owner_pkts = pkts
        if av_sync:
            expect(not os.path.exists(os.path.join(folder, "Audio1.wav")), "a WAV in AV-sync mode")
            if owner_pkts is not None:
                check_sound_av_sync(rec, rec.video_path(folder, rec.owner, True), owner_pkts)
        else:
            check_sound_normal(rec, folder)
    except Failure as e:
        print("check_split: %s: %s" % (args[0], e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
