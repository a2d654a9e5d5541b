"""Thin wrapper over the ffmpeg command line, shared by the video and sound sources."""

import subprocess

# Output flags that keep encoder output identical from run to run: no version
# strings, no metadata.
BITEXACT = ["-fflags", "+bitexact", "-flags", "+bitexact"]


class FfmpegError(RuntimeError):
    pass


def run_ffmpeg(args, stdin_bytes=None):
    """Runs ffmpeg with args and returns what it wrote to standard output."""
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"] + list(args)
    proc = subprocess.run(cmd, input=stdin_bytes, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    if proc.returncode != 0:
        raise FfmpegError("ffmpeg failed (%d): %s\n%s" %
                          (proc.returncode, " ".join(cmd), proc.stderr.decode(errors="replace")))
    return proc.stdout
