#!/bin/sh
# Channel-like files for the channel graph tests, made with ffmpeg: MPEG-4
# Part 2 video in ASF (one key frame a second, like the recorder's
# channels) and mono MS ADPCM sound in WAV.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -v error -nostdin -y "$@"; }
ff -f lavfi -i testsrc2=size=640x480:rate=25 -t 14 -c:v mpeg4 -q:v 4 -g 25 -f asf vga.kvx
ff -f lavfi -i testsrc2=size=640x480:rate=25 -t 2 -c:v mpeg4 -q:v 4 -g 25 -f asf short.kvx
ff -f lavfi -i testsrc2=size=720x576:rate=25 -t 1 -c:v mpeg4 -q:v 4 -g 25 -f asf pal.kvx
ff -f lavfi -i sine=f=440:r=8000 -t 20 -ac 1 -c:a adpcm_ms -block_size 256 sound.wav
ff -f lavfi -i sine=f=440:r=8000 -t 1.5 -ac 1 -c:a adpcm_ms -block_size 256 short.wav
: > empty.kvx
: > empty.wav
