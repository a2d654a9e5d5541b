#!/bin/sh
# check_debian_package.sh PACKAGE.deb [ROOT]
# Installs the package with apt into a fresh Debian 12 root made with
# debootstrap, checks that it registered the filter and the MIME type and
# that the installed player starts with no variable of ours and shows no
# box, then removes it and checks that nothing of it is left. Needs root and
# network access to a Debian mirror (MIRROR, default deb.debian.org). Too
# slow for the normal test run; run it by hand (see the README).
set -eu
DEB=$(realpath "$1")
ROOT=${2:-$(mktemp -d /tmp/korvo-debroot-XXXXXX)}
MIRROR=${MIRROR:-http://deb.debian.org/debian}
fail() { echo "FAIL: $*" >&2; exit 1; }
in_root() { chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

cleanup() {
  for m in proc dev/pts dev; do umount "$ROOT/$m" 2>/dev/null || true; done
}
trap cleanup EXIT

if [ ! -x "$ROOT/usr/bin/apt" ]; then
  debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR"
fi
mount -t proc proc "$ROOT/proc"
mount --bind /dev "$ROOT/dev"
mount --bind /dev/pts "$ROOT/dev/pts"
cp "$DEB" "$ROOT/tmp/"
PKG=$(dpkg-deb -f "$DEB" Package)
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$DEB")" xdg-utils libfile-mimeinfo-perl gstreamer1.0-tools

# Registered: the filter in the system-wide registry, the MIME type in the
# database (by the shared-mime-info trigger).
grep -q 'libTurnFilter.so' "$ROOT/usr/share/korvo/registry" || fail "filter not registered"
cp "$ROOT/usr/share/KorvoMediaPlayer/test.kvx" "$ROOT/tmp/camera.kvx"
TYPE=$(in_root xdg-mime query filetype /tmp/camera.kvx)
[ "$TYPE" = "video/x-korvo-kvx" ] || fail "xdg-mime says $TYPE"
in_root gst-inspect-1.0 turnfilter >/dev/null 2>&1 ||
  in_root sh -c 'gst-inspect-1.0 2>/dev/null | grep -q "Korvo Rotate Filter"' || fail "gst-inspect-1.0"
in_root kvxsplit --version
in_root KorvoMediaPlayer --version
in_root korvo-thumbnailer -s 128 /tmp/camera.kvx /tmp/camera.png || fail "korvo-thumbnailer"
[ -f "$ROOT/usr/share/thumbnailers/korvo.thumbnailer" ] || fail "no thumbnailer entry"

# The player as a user starts it: the log stands in for clicking boxes away.
in_root sh -c 'mkdir -p /tmp/run && chmod 700 /tmp/run
  XDG_RUNTIME_DIR=/tmp/run QT_QPA_PLATFORM=offscreen KORVO_AUDIO_SINK=fakeaudiosink \
  KORVO_MESSAGE_LOG=/tmp/messages.log KorvoMediaPlayer & pid=$!
  i=0; while [ ! -S "/tmp/run/RU vadoro.socket" ] && kill -0 $pid 2>/dev/null && [ $i -lt 600 ]; do
    i=$((i + 1)); sleep 0.1; done
  [ -S "/tmp/run/RU vadoro.socket" ] || { echo "the window never showed"; cat /tmp/messages.log; exit 1; }
  kill $pid; wait $pid || true
  if [ -s /tmp/messages.log ]; then cat /tmp/messages.log; exit 1; fi' || fail "the player did not start cleanly"

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PKG"
LEFT=$(in_root sh -c 'ls -d /usr/share/korvo /usr/share/KorvoMediaPlayer /usr/lib/*/korvo \
  /usr/lib/*/gstreamer-1.0/libTurnFilter.so /usr/bin/KorvoMediaPlayer \
  /usr/bin/korvo-thumbnailer /usr/share/thumbnailers/korvo.thumbnailer 2>/dev/null' || true)
[ -z "$LEFT" ] || fail "left after removal: $LEFT"
TYPE=$(in_root xdg-mime query filetype /tmp/camera.kvx)
[ "$TYPE" != "video/x-korvo-kvx" ] || fail "the MIME type outlived the package"
echo "Debian package: installs, registers, runs and removes cleanly in $ROOT"
