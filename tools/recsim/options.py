"""What a recording is made of: every knob of the simulator in one record."""

from dataclasses import asdict, dataclass, field
from typing import Optional


@dataclass
class Options:
    channels: list = field(default_factory=lambda: [1, 2, 3, 4])
    width: int = 320
    height: int = 240
    fps: int = 25
    gop: int = 25
    duration: float = 4.0  # seconds
    qscale: int = 5
    preroll: int = 0  # ms
    start_ms: int = 0  # media time of the first object, which is also the first send time
    channel_start: dict = field(default_factory=dict)  # channel -> ms its camera starts late
    channel_byte: int = 0  # byte 649; low nibble = channel owning the sound - 1
    leading_p: list = field(default_factory=list)  # channels that start with P-frames
    still: list = field(default_factory=list)  # channels whose picture never changes
    # [channel, start, end]: a still channel's scene moves from start to end,
    # seconds on the recording's clock (0 at the first camera's first picture)
    motion: list = field(default_factory=list)
    vol: list = field(default_factory=lambda: ["ffmpeg"])  # one mode, or one per channel
    fourcc: str = "MP4S"
    single_share: float = 0.0  # share of packets written in the single-payload form
    sound: bool = True
    audio_stream: bool = True  # header declares the sound stream
    sample_rate: int = 8000
    block_align: int = 256
    markers: str = "avoid"
    sound_cut: str = "random"
    sound_object_min: int = 96
    sound_object_max: int = 1200
    seed: int = 1
    header_bytes: int = 32768  # Header Object plus Data Object header
    break_name: str = ""
    cut_at: Optional[int] = None  # the file ends after this many bytes
    unfinished_header: bool = False  # packet count, durations and sizes as at the start

    @property
    def frame_count(self):
        return max(1, round(self.duration * self.fps))

    def late_ms(self, channel):
        """How long after the first camera this channel's camera starts."""
        return self.channel_start.get(channel, 0)

    def clock_offset_ms(self, channel):
        """How long after the recording clock's 0 this channel's first picture comes."""
        return self.late_ms(channel) - min([self.late_ms(c) for c in self.channels] + [0])

    def motion_windows(self, channel):
        """(start, end) of each time this channel's scene moves, in seconds of its own
        pictures (0 at its first)."""
        shift = self.clock_offset_ms(channel) / 1000.0
        return [(start - shift, end - shift) for c, start, end in self.motion if c == channel]

    @property
    def latest_start_ms(self):
        return max([self.late_ms(c) for c in self.channels] + [0])

    @property
    def owner_channel(self):
        """Channel 1..4 whose first key frame opens the sound, or None."""
        low = self.channel_byte & 0x0F
        return low + 1 if low <= 3 else None

    def vol_mode(self, channel):
        if len(self.vol) == 1:
            return self.vol[0]
        return self.vol[channel - 1]

    def as_dict(self):
        return asdict(self)
