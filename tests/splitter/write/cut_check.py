"""kvxsplit --cut against decoders this project does not share: the cut of a
split channel file decodes without errors, begins with the key picture at or
before the start, ends with the last picture at or before the end, and its
pictures hash as the channel file's over that range; GStreamer plays it; an
existing file is never replaced."""
import os
import subprocess
import sys
import tempfile

kvxsplit, recsim = sys.argv[1], sys.argv[2]


def frames(path):
    """(time ms, key, md5) per decoded picture; ffmpeg's errors fail the check."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "frame=pts_time,key_frame",
                            "-of", "csv=p=0", path], capture_output=True, text=True, check=True)
    md5 = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "framemd5", "-"],
                         capture_output=True, text=True, check=True)
    assert md5.stderr.strip() == "", md5.stderr
    hashes = [l.split(",")[-1].strip() for l in md5.stdout.splitlines() if not l.startswith("#")]
    rows = [l.split(",") for l in probe.stdout.split()]
    times = [(round(float(t) * 1000), k == "1") for k, t in rows]
    assert len(times) == len(hashes), (path, len(times), len(hashes))
    return [(t, k, h) for (t, k), h in zip(times, hashes)]


with tempfile.TemporaryDirectory() as tmp:
    rec = os.path.join(tmp, "rec.kvx")
    subprocess.run([sys.executable, recsim, "-o", rec, "--channels", "1,2", "--size", "320x240",
                    "--gop", "12", "--duration", "4", "--vol", "none", "--start-ms", "1200"],
                   check=True, capture_output=True)
    out = os.path.join(tmp, "out")
    os.mkdir(out)
    subprocess.run([kvxsplit, rec, out], check=True, capture_output=True)
    checked = 0
    for channel in (1, 2):
        source = os.path.join(out, f"Video{channel}.kvx")
        src = frames(source)
        for start, end in ((1500, 2800), (650, 1000), (2090, 2090), (0, 99999)):
            cut = os.path.join(tmp, f"cut{channel}_{start}_{end}.kvx")
            run = subprocess.run([kvxsplit, "--cut", source, cut, str(start), str(end)],
                                 capture_output=True, text=True)
            assert run.returncode == 0, run.stderr
            keys = [t for t, k, _ in src if k and t <= start] or [t for t, k, _ in src if k]
            first = keys[-1] if [t for t, k, _ in src if k and t <= start] else keys[0]
            want = [(t, h) for t, _, h in src if first <= t <= end]
            got = frames(cut)
            assert got[0][1], f"{cut}: does not begin with a key picture"
            assert [h for _, _, h in got] == [h for _, h in want], f"{cut}: pictures differ"
            shift = want[0][0] - got[0][0]
            assert [t + shift for t, _, _ in got] == [t for t, _ in want], f"{cut}: times"
            gst = subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={cut}", "!",
                                  "asfdemux", "!", "decodebin", "!", "fakesink"],
                                 capture_output=True, text=True, timeout=120)
            assert gst.returncode == 0, gst.stdout + gst.stderr
            checked += 1
        # A file that is there already is the user's: refused, left as it was.
        with open(cut, "rb") as f:
            before = f.read()
        run = subprocess.run([kvxsplit, "--cut", source, cut, "0", "1000"], capture_output=True)
        assert run.returncode == 1
        with open(cut, "rb") as f:
            assert f.read() == before
    print(f"{checked} cuts checked")
