#!/bin/sh
# Channel files for the playback tests, made the way the player gets them:
# recordings from the recorder simulator, split by kvxsplit. SET is "graph"
# (the channel graph tests, the default) or "export" (the AVI export tests).
#   make_media.sh OUT PYTHON RECSIM KVXSPLIT [SET]
set -eu
out=$1
python=$2
recsim=$3
kvxsplit=$4
set=${5:-graph}
mkdir -p "$out"
cd "$out"

record() {
    name=$1
    shift
    "$python" "$recsim" -o "$name.kvx" "$@" > /dev/null
    rm -rf "$name"
    mkdir "$name"
    "$kvxsplit" "$name.kvx" "$name" > /dev/null
}

case "$set" in
graph)
    # Long enough to seek to 12.5 s; one key frame a second.
    record long --channels 1,2 --size 640x480 --fps 25 --gop 25 --duration 13.2 --qscale 6
    record short --channels 1,2 --size 640x480 --fps 25 --gop 25 --duration 2 --qscale 8
    record pal --channels 1,3 --size 720x576 --duration 1 --qscale 8
    # A key picture every 5 s: most times lie further after one than a
    # seek first looks back.
    record sparse --channels 1 --size 320x240 --fps 25 --gop 125 --duration 12 --qscale 8
    : > empty.kvx
    ;;
export)
    # Full-size pictures at 25 frames a second, with sound.
    record vga --channels 1,2 --size 640x480 --fps 25 --gop 25 --duration 2 --qscale 8
    # Channels 2 and 4 at 30 frames a second; the sound belongs to channel 2.
    record ntsc --channels 2,4 --channel-byte 1 --size 320x240 --fps 30 --gop 15 --duration 2
    # No sound at all: the split leaves a sound file without blocks.
    record silent --channels 1,2 --size 320x240 --duration 1 --no-sound
    # Long enough that an export can be stopped half-way.
    record long --channels 1 --size 640x480 --duration 20 --qscale 4
    ;;
*)
    echo "make_media.sh: unknown set $set" >&2
    exit 2
    ;;
esac
: > empty.wav
