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


def run_batch(jobs):
    """Runs several one-input, one-output conversions in a single ffmpeg process (each
    process start costs ~0.4 s of library loading here). A job is (input args ending in
    "-i SOURCE", output args ending in the output path); stream selection is added."""
    args = []
    for input_args, _ in jobs:
        args += input_args
    for k, (_, output_args) in enumerate(jobs):
        args += ["-map", "%d" % k] + output_args
    run_ffmpeg(["-y"] + args)
