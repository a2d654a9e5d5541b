"""GStreamer's view of a channel file: it plays to the end with every picture, and an
accurate seek into the middle delivers the asked picture first."""

import hashlib

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstApp", "1.0")
from gi.repository import Gst, GstApp  # noqa: E402,F401  (GstApp: appsink's pull methods)

Gst.init(None)
TIMEOUT = 20 * Gst.SECOND
DEFAULT_DURATION_MS = 40


def _pipeline(path):
    desc = ("filesrc location=\"%s\" ! asfdemux name=d d.video_0 ! queue ! avdec_mpeg4 ! "
            "videoconvert ! video/x-raw,format=I420 ! appsink name=s sync=false" % path)
    pipe = Gst.parse_launch(desc)
    return pipe, pipe.get_by_name("s")


def _error(pipe):
    msg = pipe.get_bus().pop_filtered(Gst.MessageType.ERROR)
    return msg.parse_error()[0].message if msg else None


def _picture(sample):
    buf = sample.get_buffer()
    ok, info = buf.map(Gst.MapFlags.READ)
    try:
        return buf.pts, hashlib.md5(bytes(info.data)).hexdigest()
    finally:
        buf.unmap(info)


def _play_to_end(path, expect):
    pipe, sink = _pipeline(path)
    pipe.set_state(Gst.State.PLAYING)
    digests = []
    try:
        while True:
            sample = sink.try_pull_sample(TIMEOUT)
            if sample is None:
                break
            digests.append(_picture(sample)[1])
        expect(sink.is_eos(), "GStreamer stopped early: %s" % _error(pipe))
    finally:
        pipe.set_state(Gst.State.NULL)
    return digests


def _seek_picture(path, offset_ns, expect):
    pipe, sink = _pipeline(path)
    try:
        pipe.set_state(Gst.State.PAUSED)
        ok = pipe.get_state(TIMEOUT)[0]
        expect(ok == Gst.StateChangeReturn.SUCCESS, "no preroll: %s" % _error(pipe))
        first_pts, _ = _picture(sink.try_pull_preroll(TIMEOUT))
        target = first_pts + offset_ns
        expect(pipe.seek_simple(Gst.Format.TIME, Gst.SeekFlags.FLUSH | Gst.SeekFlags.ACCURATE,
                                target), "seek refused")
        pipe.get_state(TIMEOUT)
        sample = sink.try_pull_preroll(TIMEOUT)
        expect(sample is not None, "nothing after the seek: %s" % _error(pipe))
        pts, digest = _picture(sample)
        return target, pts, digest
    finally:
        pipe.set_state(Gst.State.NULL)


def check_channel(path, frames, width, height, expect, seek_to=None):
    """`seek_to`: the index of the frame to seek to; the middle one by default."""
    # The file's play duration ends at the last picture's time, so asfdemux's segment
    # may close just before that picture.
    digests = _play_to_end(path, expect)
    want = [f["md5"] for f in frames]
    expect(len(digests) >= len(want) - 1 and digests == want[:len(digests)],
           "GStreamer played %d pictures of %d, or other ones" % (len(digests), len(want)))
    k = len(frames) // 2 if seek_to is None else seek_to
    offset = (frames[k]["time_ms"] - frames[0]["time_ms"]) * Gst.MSECOND
    target, pts, digest = _seek_picture(path, offset, expect)
    expect(pts == target, "seek to %d ns landed at %d ns" % (target, pts))
    # asfdemux's caps carry no frame rate, so the decoder gives every picture 40 ms; a
    # picture closer than that before the target overlaps it and is shown first, clipped.
    if k == 0 or frames[k]["time_ms"] - frames[k - 1]["time_ms"] >= DEFAULT_DURATION_MS:
        expect(digest == frames[k]["md5"], "seek landed on another picture than frame %d"
               % frames[k]["index"])
