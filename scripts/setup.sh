#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the player need.
# Packages already present are skipped, so a second run costs nothing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  # The evidence manifest: SHA-256 through libcrypto, JSON through nlohmann-json.
  libssl-dev nlohmann-json3-dev
  qt6-base-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-plugins-base-apps
  ffmpeg xvfb xauth python3-gi
  desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl file
  # The sound tests play into a private sound server's null outputs.
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
  # scripts/archive_report.sh runs kvxsplit --json (nlohmann-json, above) with GNU parallel.
  parallel
  # The player's MPRIS service (Qt D-Bus is in qt6-base-dev); its tests run
  # on a private session bus (dbus-run-session) with gdbus as the client.
  dbus libglib2.0-bin
)

# The Debian package check in a fresh root (packaging/check_debian_package.sh)
# needs debootstrap; `setup.sh package` adds it.
if [ "${1:-}" = "package" ]; then
  PACKAGES+=(debootstrap)
fi

# The benchmarks compare with other players; `setup.sh bench` adds them.
if [ "${1:-}" = "bench" ]; then
  PACKAGES+=(mpv)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
