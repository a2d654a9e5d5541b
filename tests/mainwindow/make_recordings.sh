#!/bin/sh
# Recordings for the window tests, made by the recorder simulator at test
# time: small pictures and short lengths keep the suite fast.
#   make_recordings.sh OUT PYTHON RECSIM
set -eu
out=$1
python=$2
recsim=$3
mkdir -p "$out"
cd "$out"

record() {
    name=$1
    shift
    "$python" "$recsim" -o "$name.kvx" --size 160x128 "$@" > /dev/null
}

# Four channels with sound owned by channel 1; long enough to watch move.
record quad --duration 3
# The cameras' own size, for pictures shown smaller than decoded.
record vga --duration 2 --size 640x480
# Channels 1 and 3: the split leaves Video2 and Video4 empty (mask 0b0101).
record mask0101 --channels 1,3 --duration 1
# Channel 2 missing (mask 0b1101); sound owned by channel 3.
record mask1101 --channels 1,3,4 --duration 1 --channel-byte 2
# Only channel 3 has pictures: split, one graph.
record lone3 --channels 3 --duration 1
# One video stream and nothing else: played from its own file.
record single --channels 1 --duration 1 --no-sound --no-audio-stream
# Every broken variant as broken_<name>.kvx, two channels.
record broken --channels 1,2 --duration 1 --break all
# Cut short in its seventh packet, as when the recorder loses power: six
# whole packets are there. The same with the header the recorder starts with
# (no packet count, no length), and cut right behind the header (no whole
# packet at all).
record cut_short --duration 3 --gop 10 --cut-at 234376
record unfinished --duration 3 --gop 10 --unfinished-header --cut-at 234376
record cut_at_packets --channels 1,2 --duration 1 --cut-at 32768
# Channel 3 films a still scene while the others move; a key picture every
# 0.4 s, so a range starts well after the file's first one.
record still3 --duration 4 --still 3 --gop 10
# Cameras switched on late: channel 2 1.5 s and channel 4 3 s after the
# others. And a late first object with a preroll, so every channel file's
# times are moved, channel 3's camera first.
record staggered --duration 2 --channel-start 2:1500,4:3000
record staggered_preroll --duration 2 --start-ms 1200 --preroll 3000 --channel-start 1:700,2:400,4:1000
# A key picture every 3 s over 12 s: most times lie seconds after the key
# picture they are decoded from.
record gop3s --duration 12 --gop 75
# Thirty seconds with sound for the output choices: the sound is heard on
# one output, then on another, then back on the first. On a two-core
# machine each of those waits took up to 4 s (the test's null outputs lag
# over a second), so that the 12 s recording had ended before the last.
record long_sound --duration 30
# Ten seconds of four channels with sound, to hear the sound in step with
# the pictures after opens, seeks, pauses and output choices.
record sync --duration 10
# Four still scenes, three of which move at known times (in the manifest's
# "motion"); camera 4 switched on 2 s late. The jumps between stretches of
# activity go from one movement to the next.
record motion --size 320x240 --duration 12 --still 1,2,3,4 --channel-start 4:2000 \
    --motion 2:2-3.5,4:5-6,1:8-9
