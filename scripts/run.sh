#!/usr/bin/env bash
# Builds the product and starts the player. A demo recording is made by the
# recorder simulator and split by kvxsplit first, so there is something to
# open. With no display, the player runs on a virtual one (Xvfb) and a
# screenshot of its window is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

RECORDING=${1:-}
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

# The player finds the rotation filter through the build's class registry.
export KORVO_REGISTRY=$ROOT/build/registry
export GST_PLUGIN_PATH=$ROOT/build/gst-plugins
PLAYER=$ROOT/build/player/app/KorvoMediaPlayer

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: starting the player"
  exec "$PLAYER"
fi

echo "run: no display found; starting the player on a virtual display (Xvfb)"
SHOT=$ROOT/build/player-screenshot.png
export KORVO_AUDIO_SINK=${KORVO_AUDIO_SINK:-fakeaudiosink}
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" & pid=$!
  sleep 4
  if kill -0 "$pid" 2>/dev/null; then
    ffmpeg -v error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$1" \
      && echo "run: screenshot of the window saved to $1"
    echo "run: the player is running on virtual display $DISPLAY (Ctrl+C ends it)"
  fi
  wait "$pid"
' "$PLAYER" "$SHOT"
