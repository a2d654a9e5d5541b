#!/bin/sh
# Renders the PNG sizes of the application icon from its SVG. Run it after
# changing the SVG and commit the PNGs (the build does not need a renderer).
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$size"
  ffmpeg -v error -y -c:v librsvg -width "$size" -height "$size" -i KorvoMediaPlayer.svg \
    -frames:v 1 -pix_fmt rgba "$size/KorvoMediaPlayer.png"
done
