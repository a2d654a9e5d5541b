#!/bin/sh
# Channel files for the channel graph tests, made the way the player gets
# them: recordings from the recorder simulator, split by kvxsplit.
#   make_media.sh OUT PYTHON RECSIM KVXSPLIT
set -eu
out=$1
python=$2
recsim=$3
kvxsplit=$4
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

# Long enough to seek to 12.5 s; one key frame a second.
record long --channels 1,2 --size 640x480 --fps 25 --gop 25 --duration 13.2 --qscale 6
record short --channels 1,2 --size 640x480 --fps 25 --gop 25 --duration 2 --qscale 8
record pal --channels 1,3 --size 720x576 --duration 1 --qscale 8
: > empty.kvx
: > empty.wav
