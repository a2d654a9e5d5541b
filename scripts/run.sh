#!/usr/bin/env bash
# Builds the product and runs it on a recording (a demo recording made by the
# recorder simulator when none is given).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

RECORDING=${1:-}
if [ -z "$RECORDING" ]; then
  RECORDING=build/demo/demo.kvx
  if [ ! -f "$RECORDING" ]; then
    echo "run: making a demo recording with the recorder simulator"
    mkdir -p build/demo
    /usr/bin/python3 tools/recsim/recsim.py --out "$RECORDING" --seconds 10 \
      --manifest build/demo/demo.json
  fi
fi

echo "run: kvxsplit --info $RECORDING"
build/cli/kvxsplit --info "$RECORDING"
