"""Interleaves every channel's frames and the sound objects in time order, as the
recorder writes them, numbering media objects per stream."""

from asf_packets import MediaObject

SOUND_STREAM = 1


def video_stream_number(channel):
    return channel + 1


def media_objects(videos, sound_objects, time_shift=0, numbers=None):
    """Objects in writing order. At equal times the frames come before the sound and
    lower channels first. numbers carries the per-stream object counters across calls."""
    numbers = {} if numbers is None else numbers
    items = []
    for video in videos:
        for pos, frame in enumerate(video.frames):
            items.append(((frame.time_ms, 0, video.channel, pos),
                          (video_stream_number(video.channel), frame.key, frame.time_ms,
                           frame.data, ("video", video.channel, pos))))
    for pos, obj in enumerate(sound_objects):
        items.append(((obj.time_ms, 1, 0, pos),
                      (SOUND_STREAM, True, obj.time_ms, obj.data, ("sound", pos))))
    items.sort(key=lambda item: item[0])
    out = []
    for _, (stream, key, time_ms, data, ref) in items:
        number = numbers.get(stream, 0)
        numbers[stream] = number + 1
        out.append(MediaObject(stream, number & 0xFF, key, time_ms + time_shift, data, ref))
    return out
