#!/usr/bin/env bash
# Builds the product and starts the player on a recording: the one given, or
# a four-channel demo recording with sound that the recorder simulator makes.
# With no display, the player runs on a virtual one (Xvfb) and a screenshot
# of its window, playing, is saved.
set -euo pipefail
# A recording named relative to where the command was given.
RECORDING=${1:-}
if [ -n "$RECORDING" ]; then RECORDING=$(realpath -- "$RECORDING"); fi
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ -z "$RECORDING" ]; then
  RECORDING=build/demo/demo.kvx
  if [ ! -f "$RECORDING" ]; then
    echo "run: making a demo recording with the recorder simulator"
    mkdir -p build/demo
    /usr/bin/python3 tools/recsim/recsim.py --output "$RECORDING" --duration 10 \
      --size 640x480 --manifest build/demo/demo.json
  fi
fi

echo "run: kvxsplit --info $RECORDING"
build/cli/kvxsplit --info "$RECORDING"

# A player of this build finds its rotation filter by itself.
PLAYER=$ROOT/build/player/app/KorvoMediaPlayer

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: starting the player"
  exec "$PLAYER" "$RECORDING"
fi

echo "run: no display found; starting the player on a virtual display (Xvfb)"
SHOT=$ROOT/build/player-screenshot.png
export KORVO_AUDIO_SINK=${KORVO_AUDIO_SINK:-fakeaudiosink}
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" "$2" & pid=$!
  sleep 4
  if kill -0 "$pid" 2>/dev/null; then
    ffmpeg -v error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$1" \
      && echo "run: screenshot of the window saved to $1"
    echo "run: the player is running on virtual display $DISPLAY (Ctrl+C ends it)"
  fi
  wait "$pid"
' "$PLAYER" "$SHOT" "$RECORDING"
