"""korvo-thumbnailer from the outside: the PNG it writes against ffmpeg's own
decode of the key picture the recording's manifest says should be shown, and
its refusals of damaged recordings and of bad command lines.

Needs KORVO_THUMBNAILER, KVXSPLIT and KORVO_RECSIM in the environment, and
the ffmpeg command."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

THUMBNAILER = os.environ["KORVO_THUMBNAILER"]
KVXSPLIT = os.environ["KVXSPLIT"]
RECSIM = os.environ["KORVO_RECSIM"]

# ffmpeg's filters for the rotation modes as they look on screen: 1 a quarter
# turn clockwise, 2 a half turn, 3 anticlockwise, 4 upside down, 5 mirrored,
# 6 transposed with the top-left corner kept.
TURNS = {0: [], 1: ["transpose=clock"], 2: ["hflip", "vflip"], 3: ["transpose=cclock"],
         4: ["vflip"], 5: ["hflip"], 6: ["transpose=cclock_flip"]}

# Mean absolute difference per colour byte: the right picture measured 1.2 to
# 2.1, the next key picture 5.9 to 10.3; another channel or turn differs by
# tens. Qt's and ffmpeg's scaling differ more the more a detailed picture is
# made smaller (4.4 for 640x480 at a fifth), so the 640x480 case is made
# 512 pixels wide.
SAME_PICTURE = 3.0
BLACK = 2.0


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def make_recording(folder, name, options):
    path = os.path.join(folder, name + ".kvx")
    done = run([sys.executable, RECSIM, "-o", path] + options)
    if done.returncode != 0:
        raise RuntimeError(done.stderr.decode())
    with open(path + ".json") as f:
        return path, json.load(f)


def chosen_frame(channel):
    """Position in the channel's frames of the first key picture at or after a
    tenth of the way from its first picture to its last."""
    frames = channel["frames"]
    first, last = frames[0]["time_ms"], frames[-1]["time_ms"]
    target = first + (last - first) // 10
    return next(i for i, f in enumerate(frames) if f["key"] and f["time_ms"] >= target)


def rgb_of(args, width, height):
    done = run(["ffmpeg", "-v", "error"] + args + ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"])
    if done.returncode != 0:
        raise RuntimeError(done.stderr.decode())
    assert len(done.stdout) == width * height * 3, (len(done.stdout), width, height)
    return done.stdout


def mosaic_size(width, height, limit):
    scale = min(1.0, limit / max(2 * width, 2 * height))
    return 2 * int(width * scale + 0.5), 2 * int(height * scale + 0.5)


def expected_quadrant(channel_file, frame, mode, cell):
    """ffmpeg's decode of picture `frame` of the split channel file, turned,
    fitted into the cell keeping its aspect and centred on black."""
    w, h = cell
    chain = ["select=eq(n\\,%d)" % frame] + TURNS[mode] + [
        "scale=%d:%d:force_original_aspect_ratio=decrease:flags=area" % (w, h),
        "pad=%d:%d:(ow-iw)/2:(oh-ih)/2:black" % (w, h)]
    return rgb_of(["-i", channel_file, "-vf", ",".join(chain), "-frames:v", "1"], w, h)


def quadrant(rgb, size, q):
    """The bytes of quadrant q (0 top left .. 3 bottom right) of a mosaic."""
    w, h = size[0] // 2, size[1] // 2
    x0, y0 = (q % 2) * w, (q // 2) * h
    rows = [rgb[((y0 + y) * size[0] + x0) * 3:((y0 + y) * size[0] + x0 + w) * 3] for y in range(h)]
    return b"".join(rows)


def mean_difference(a, b):
    assert len(a) == len(b)
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def write_rotate_ini(config_home, shared, per_channel):
    folder = os.path.join(config_home, "KorvoMediaPlayer")
    os.makedirs(folder, exist_ok=True)
    lines = ["[KorvoMediaPlayer]", "Rotation=%d" % shared]
    lines += ["RotationChannel%d=%d" % (c, m) for c, m in per_channel.items()]
    with open(os.path.join(folder, "Rotate.ini"), "w") as f:
        f.write("\n".join(lines) + "\n")


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="thumb-test-")
        self.home = os.path.join(self.dir, "home")
        self.config = os.path.join(self.home, "config")
        os.makedirs(self.config)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config,
                        GST_REGISTRY=os.path.join(self.dir, "gst-registry.bin"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def thumbnail(self, *args):
        return run([THUMBNAILER] + list(args), env=self.env)


class PicturesTest(Scratch):
    """Each quadrant against ffmpeg's decode of the picture the manifest names."""

    # name, recsim options, thumbnail size, Rotate.ini ("Rotation", per channel)
    CASES = [
        # A camera switched on 1.5 s late (channel 2), no channel 3, channel 1
        # turned a quarter clockwise and channel 4 mirrored; key pictures
        # without, with the exact and with ffmpeg's own headers.
        ("late_missing_turned",
         ["--channels", "1,2,4", "--channel-start", "2:1500", "--duration", "5", "--gop", "10",
          "--vol", "none,template,ffmpeg,none", "--single-share", "0.3"],
         256, (0, {1: 1, 4: 5})),
        # All four channels transposed by the shared key; channel 3 starts with
        # predicted pictures, which count for its length but are never shown.
        ("quad_transposed",
         ["--duration", "4", "--gop", "15", "--leading-p", "3", "--size", "352x288"],
         200, (6, {})),
        # Channel 3 switched on as channel 1 goes off: each is alone for more than
        # the 64 packets read at either end (about 80 at 640x480), so where channel 3
        # begins and channel 1 ends is found by bisecting the packets.
        ("ends_bisected",
         ["--channels", "1,3", "--size", "640x480", "--qscale", "2", "--duration", "5",
          "--channel-start", "3:4500", "--gop", "10"],
         512, (3, {1: 0})),
    ]

    def test_quadrants_match_ffmpeg(self):
        for name, options, size, (shared, per_channel) in self.CASES:
            with self.subTest(name):
                self.check_recording(name, options, size, shared, per_channel)

    def check_recording(self, name, options, size, shared, per_channel):
        path, manifest = make_recording(self.dir, name, options)
        write_rotate_ini(self.config, shared, per_channel)
        png = os.path.join(self.dir, name + ".png")
        done = self.thumbnail("-s", str(size), path, png)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        opts = manifest["options"]
        width, height = opts["width"], opts["height"]
        mosaic = mosaic_size(width, height, size)
        got = rgb_of(["-i", png], *mosaic)
        split = os.path.join(self.dir, name + "-split")
        os.makedirs(split)
        done = run([KVXSPLIT, path, split])
        self.assertEqual(done.returncode, 0, done.stdout.decode())
        cell = (mosaic[0] // 2, mosaic[1] // 2)
        present = {c["channel"]: c for c in manifest["channels"]}
        for q in range(4):
            actual = quadrant(got, mosaic, q)
            if q + 1 not in present:
                self.assertLess(mean_difference(actual, bytes(len(actual))), BLACK,
                                "%s: channel %d is absent, its quadrant black" % (name, q + 1))
                continue
            channel = present[q + 1]
            frame = chosen_frame(channel) - channel["first_key_position"]
            mode = per_channel.get(q + 1, shared)
            expected = expected_quadrant(os.path.join(split, "Video%d.kvx" % (q + 1)), frame,
                                         mode, cell)
            diff = mean_difference(actual, expected)
            self.assertLess(diff, SAME_PICTURE, "%s: channel %d" % (name, q + 1))
            # The neighbouring key picture must not pass: the check can tell.
            other = expected_quadrant(os.path.join(split, "Video%d.kvx" % (q + 1)),
                                      frame + int(opts["gop"]), mode, cell)
            self.assertGreater(mean_difference(actual, other), SAME_PICTURE,
                               "%s: channel %d, the next key picture" % (name, q + 1))
        if 2 in present:
            self.check_channel_file(name, os.path.join(split, "Video2.kvx"), size, got, mosaic)

    def test_channel_without_key_pictures(self):
        """Channel 1 has one key picture, at its start, so that one is shown; channel 2
        has none (its first was dropped and no other comes), so its quadrant is black."""
        path, _ = make_recording(self.dir, "few_keys", ["--channels", "1,2", "--duration", "2",
                                                         "--gop", "1000", "--leading-p", "2"])
        png = os.path.join(self.dir, "few_keys.png")
        done = self.thumbnail("-s", "256", path, png)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        mosaic = mosaic_size(320, 240, 256)
        got = rgb_of(["-i", png], *mosaic)
        split = os.path.join(self.dir, "few_keys-split")
        os.makedirs(split)
        run([KVXSPLIT, path, split])
        shown = quadrant(got, mosaic, 0)
        cell = (mosaic[0] // 2, mosaic[1] // 2)
        # Measured 4.3 against the first picture and 16 against the picture 0.4 s
        # later: closer to the first by far.
        first, later = (mean_difference(shown, expected_quadrant(
            os.path.join(split, "Video1.kvx"), n, 0, cell)) for n in (0, 10))
        self.assertLess(first, later / 2)
        second = quadrant(got, mosaic, 1)
        self.assertLess(mean_difference(second, bytes(len(second))), BLACK)

    def check_channel_file(self, name, channel_file, size, recording_rgb, mosaic):
        """A channel file the split made (one channel, behind an index) shows that
        channel's quadrant as the recording does, the others black."""
        png = os.path.join(self.dir, name + "-video2.png")
        done = self.thumbnail("-s", str(size), channel_file, png)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        got = rgb_of(["-i", png], *mosaic)
        for q in range(4):
            actual = quadrant(got, mosaic, q)
            expected = quadrant(recording_rgb, mosaic, q) if q == 1 else bytes(len(actual))
            self.assertLess(mean_difference(actual, expected), 0.5,
                            "%s: Video2.kvx, quadrant %d" % (name, q + 1))


class RefusalTest(Scratch):
    """Damaged input: status 1, one line on standard error, no file left."""

    def damaged_inputs(self):
        good, _ = make_recording(self.dir, "good", ["--channels", "1,2", "--duration", "2"])
        with open(good, "rb") as f:
            data = f.read()
        cut, _ = make_recording(self.dir, "cut", ["--channels", "1,2", "--duration", "2",
                                                  "--cut-at", str(len(data) // 2)])
        broken, _ = make_recording(self.dir, "broken", ["--channels", "1", "--duration", "1",
                                                        "--break", "truncated-header"])
        unfinished, _ = make_recording(self.dir, "unfinished", ["--channels", "1", "--duration",
                                                                "1", "--unfinished-header"])
        files = {"empty.kvx": b"", "text.kvx": b"not a recording\n" * 100,
                 "head_only.kvx": data[:20000], "one_packet_short.kvx": data[:-1]}
        for name, content in files.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(content)
        # Damage inside packets that the split refuses: in the packets the
        # thumbnailer reads of so short a recording.
        damaged_packets = [
            ("packet damage: " + name,
             make_recording(self.dir, name, ["--channels", "1,2", "--duration", "2",
                                             "--break", name])[0])
            for name in ("stream-0", "stream-6", "object-size-short", "fragment-size-mismatch",
                         "compressed-payload", "replicated-length-4", "ec-opaque")]
        return [("missing", os.path.join(self.dir, "missing.kvx"))] + [
            (n, os.path.join(self.dir, n)) for n in files] + [
            ("cut in the middle", cut), ("truncated header", broken),
            ("unfinished header", unfinished)] + damaged_packets

    def test_damaged_recordings_are_refused(self):
        out_dir = os.path.join(self.dir, "out")
        os.makedirs(out_dir)
        for name, path in self.damaged_inputs():
            with self.subTest(name):
                output = os.path.join(out_dir, "thumb.png")
                done = self.thumbnail("-s", "128", path, output)
                self.assertEqual(done.returncode, 1, name)
                lines = done.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(path, lines[0])
                self.assertEqual(os.listdir(out_dir), [], "left behind")

    def test_unwritable_output_is_refused(self):
        good, _ = make_recording(self.dir, "writable", ["--channels", "1", "--duration", "1"])
        output = os.path.join(self.dir, "no-such-folder", "thumb.png")
        done = self.thumbnail("-s", "128", good, output)
        self.assertEqual(done.returncode, 1)
        lines = done.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(output, lines[0])
        self.assertFalse(os.path.exists(os.path.dirname(output)))

    def test_usage_errors(self):
        good, _ = make_recording(self.dir, "usage", ["--channels", "1", "--duration", "1"])
        output = os.path.join(self.dir, "thumb.png")
        for args in ([], ["-s", "128", good], ["-s", "0", good, output],
                     ["-s", "big", good, output], ["--size", "128", good, output],
                     ["-s", "128", good, output, "extra"]):
            with self.subTest(args=args):
                done = self.thumbnail(*args)
                self.assertEqual(done.returncode, 2)
                self.assertIn("usage", done.stderr.decode())
                self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
