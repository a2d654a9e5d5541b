#!/bin/sh
# install_layout_test.sh BUILD_DIR
# Installs BUILD_DIR into a staging prefix and checks, from the outside:
# every file in its place, the menu entry valid, the MIME type found by
# xdg-mime, the thumbnailer run as its entry says, the installed player
# starting with no variable of ours and
# finding its filter, a second start handing its file to the first copy,
# and the user's own registry winning over the installed one.
set -eu
BUILD=$1
STAGE=$(mktemp -d /tmp/korvo-install-XXXXXX)
PLAYER_PID=
cleanup() {
  if [ -n "$PLAYER_PID" ]; then kill "$PLAYER_PID" 2>/dev/null || true; fi
  rm -rf "$STAGE"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PREFIX=$STAGE/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

# -- every file in its place
LIBDIR=$(find "$PREFIX" -type d -name korvo -path '*/lib*' | head -n1)
[ -n "$LIBDIR" ] || fail "no lib*/korvo folder"
for f in bin/KorvoMediaPlayer bin/kvxsplit bin/korvo-regsvr bin/korvo-thumbnailer \
         share/thumbnailers/korvo.thumbnailer share/KorvoMediaPlayer/test.kvx share/applications/KorvoMediaPlayer.desktop \
         share/mime/packages/korvo-kvx.xml share/man/man1/kvxsplit.1 \
         share/icons/hicolor/scalable/apps/KorvoMediaPlayer.svg share/korvo/registry; do
  [ -f "$PREFIX/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$PREFIX/share/icons/hicolor/${size}x${size}/apps/KorvoMediaPlayer.png
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$png")"
done
[ -f "$LIBDIR/libTurnFilter.so" ] || fail "missing the filter module"
GSTLINK=$(dirname "$LIBDIR")/gstreamer-1.0/libTurnFilter.so
[ "$(readlink -f "$GSTLINK")" = "$(readlink -f "$LIBDIR/libTurnFilter.so")" ] ||
  fail "the GStreamer folder does not hold the filter module"
GST_PLUGIN_PATH=$(dirname "$GSTLINK") GST_REGISTRY=$STAGE/gst.bin \
  gst-inspect-1.0 "$GSTLINK" | grep -q "Korvo Rotate Filter" || fail "gst-inspect-1.0 does not find it"
grep -q "$LIBDIR/libTurnFilter.so" "$PREFIX/share/korvo/registry" ||
  fail "the install-time registry does not name the installed module"
head -n1 "$PREFIX/share/man/man1/kvxsplit.1" | grep -q '^\.TH KVXSPLIT 1 ' || fail "man page"
for program in KorvoMediaPlayer kvxsplit korvo-regsvr korvo-thumbnailer; do
  "$PREFIX/bin/$program" --version | grep -q "^$program [0-9]" || fail "$program --version"
  "$PREFIX/bin/$program" --help | grep -qi "usage" || fail "$program --help"
done

# -- the menu entry and the MIME type
desktop-file-validate "$PREFIX/share/applications/KorvoMediaPlayer.desktop" ||
  fail "desktop-file-validate"
XDG_DATA_DIRS="$PREFIX/share:/usr/share" update-mime-database "$PREFIX/share/mime"
mkdir -p "$STAGE/files"
cp "$PREFIX/share/KorvoMediaPlayer/test.kvx" "$STAGE/files/camera.kvx"
cp "$STAGE/files/camera.kvx" "$STAGE/files/camera.asf"
cp "$STAGE/files/camera.kvx" "$STAGE/files/camera"
mime() {
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    XDG_DATA_HOME="$STAGE/nothing" XDG_DATA_DIRS="$PREFIX/share:/usr/share" \
    xdg-mime query filetype "$1"
}
[ "$(mime "$STAGE/files/camera.kvx")" = "video/x-korvo-kvx" ] || fail "kvx: $(mime "$STAGE/files/camera.kvx")"
# The freedesktop database names ASF application/vnd.ms-asf, with
# video/x-ms-asf as its alias; either name is the ASF type.
is_asf() { case "$(mime "$1")" in video/x-ms-asf|application/vnd.ms-asf) return 0 ;; esac; return 1; }
is_asf "$STAGE/files/camera.asf" || fail "asf: $(mime "$STAGE/files/camera.asf")"
is_asf "$STAGE/files/camera" || fail "no extension: $(mime "$STAGE/files/camera")"

# -- the thumbnailer entry, run as a file manager runs it: its Exec line
# with %s %i %o filled in, the program found on PATH as TryExec names it.
ENTRY=$PREFIX/share/thumbnailers/korvo.thumbnailer
grep -qx 'TryExec=korvo-thumbnailer' "$ENTRY" || fail "thumbnailer TryExec"
grep -qx 'MimeType=video/x-korvo-kvx;' "$ENTRY" || fail "thumbnailer MimeType"
EXEC=$(sed -n 's/^Exec=//p' "$ENTRY" | sed "s|%s|128|; s|%i|$STAGE/files/camera.kvx|; s|%o|$STAGE/thumb.png|")
env -u XDG_CONFIG_HOME HOME="$STAGE/thumbhome" PATH="$PREFIX/bin:/usr/bin:/bin" sh -c "$EXEC" ||
  fail "the thumbnailer's Exec line failed"
file "$STAGE/thumb.png" | grep -q 'PNG image data, 128 x' || fail "thumbnail: $(file "$STAGE/thumb.png")"

# -- the installed player, as a user starts it: nothing of ours in the
# environment but the log that stands in for clicking message boxes away.
USERHOME=$STAGE/home
mkdir -p "$USERHOME/run"
chmod 700 "$USERHOME/run"
# Runs in place of the calling subshell, so that $! is the player itself.
player() {
  exec env -u KORVO_REGISTRY -u GST_PLUGIN_PATH -u GST_REGISTRY -u KORVO_CONFIG_DIR \
    -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
    HOME="$USERHOME" XDG_RUNTIME_DIR="$USERHOME/run" QT_QPA_PLATFORM=offscreen \
    KORVO_AUDIO_SINK=fakeaudiosink KORVO_MESSAGE_LOG="$USERHOME/messages.log" \
    "$PREFIX/bin/KorvoMediaPlayer" "$@"
}
SOCKET="$USERHOME/run/RU vadoro.socket"
# The first copy listens once its window shows, after its start-up checks.
wait_for_window() {
  i=0
  while [ ! -S "$SOCKET" ]; do
    kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended: $(cat "$USERHOME/messages.log" 2>/dev/null)"
    i=$((i + 1)); [ $i -lt 600 ] || fail "the player's window never showed"
    sleep 0.1
  done
}
wait_for_message() {
  i=0
  while ! grep -q "$1" "$USERHOME/messages.log" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 600 ] || fail "no message '$1': $(cat "$USERHOME/messages.log" 2>/dev/null)"
    sleep 0.1
  done
}
stop_player() {
  kill "$PLAYER_PID"; wait "$PLAYER_PID" || true; PLAYER_PID=
  rm -f "$SOCKET"
}

(player) & PLAYER_PID=$!
wait_for_window
[ ! -s "$USERHOME/messages.log" ] || fail "boxes at start: $(cat "$USERHOME/messages.log")"

# A second start with files gives them to the first copy, which opens the
# first of them as a drop would (a text file: its refusal shows it tried).
echo "not a recording" > "$STAGE/files/notes.txt"
(cd "$STAGE/files" && player notes.txt camera.kvx) || fail "second copy ended with $?"
wait_for_message "Not supported file format"
[ "$(grep -c . "$USERHOME/messages.log")" = 1 ] || fail "$(cat "$USERHOME/messages.log")"
# With no files the second copy ends silently.
(player) || fail "second copy without files ended with $?"
stop_player
rm -f "$USERHOME/messages.log"

# The user's own registry wins: a class registered there to a module that
# is not present is not looked for any further.
REG="$USERHOME/.local/share/korvo/registry"
mkdir -p "$(dirname "$REG")"
sed "s|$LIBDIR/libTurnFilter.so|$STAGE/missing/libTurnFilter.so|" \
  "$PREFIX/share/korvo/registry" > "$REG"
(player) & PLAYER_PID=$!
wait_for_message "Failed to CoCreateInstance(Korvo Rotate Filter)"
stop_player
echo "install layout: all checks passed"
