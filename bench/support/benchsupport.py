"""What the benchmark drivers (bench/*/run_*.py) share: recordings made by the recorder
simulator and split into channel files, the figure lines the bench programs print, the
CPU time and memory of a process, the virtual X display with the player's environment on
it, and the command lines of the peers the figures are compared with.

Every driver imports it the same way, by the path from its own folder, so that it runs
as it is, from any working directory, with no PYTHONPATH:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                    "support"))
    import benchsupport  # noqa: E402
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECSIM = os.path.join(ROOT, "tools", "recsim", "recsim.py")
# The system interpreter, as the build runs the simulator: one first on PATH (pyenv and
# the like) may lack what the simulator imports.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


# Folders

def tmpfs_folder(name):
    """/dev/shm/NAME where there is a tmpfs, so that no disk write-back blurs the runs;
    else NAME under the temporary folder."""
    parent = "/dev/shm" if os.path.isdir("/dev/shm") else tempfile.gettempdir()
    return os.path.join(parent, name)


@contextlib.contextmanager
def scratch_folder(prefix, parent=None, keep=None):
    """The folder `keep` (made when missing, left in place) or, without it, a new folder
    named PREFIX... in `parent` (the temporary folder by default), removed after the
    block however it ends."""
    if keep:
        os.makedirs(keep, exist_ok=True)
        yield keep
        return
    folder = tempfile.mkdtemp(prefix=prefix, dir=parent)
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def warm(*paths):
    """Reads the files once, so that the runs find them in the page cache."""
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass


# Recordings

def make_recording(path, options, reuse=True):
    """Makes the recording `path` with the recorder simulator (recsim.py --output PATH
    OPTIONS) and flushes it to disk, so that its write-back does not compete with what is
    timed next; returns `path`. With `reuse`, a recording already there is kept."""
    if reuse and os.path.exists(path):
        return path
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    print("making %s ..." % path, flush=True)
    subprocess.run([PYTHON, RECSIM, "--output", path] + [str(o) for o in options], check=True,
                   stdout=subprocess.DEVNULL)
    descriptor = os.open(path, os.O_RDONLY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)
    return path


def remove_recording(path):
    """Removes a recording and the manifest the simulator wrote beside it."""
    for leftover in (path, path + ".json"):
        if os.path.exists(leftover):
            os.unlink(leftover)


def channel_files(folder, channels=4):
    """The files kvxsplit writes into `folder` for `channels` video channels with sound:
    ([Video1.kvx, ...], Audio1.wav)."""
    videos = [os.path.join(folder, "Video%d.kvx" % i) for i in range(1, channels + 1)]
    return videos, os.path.join(folder, "Audio1.wav")


def split_recording(build, recording, folder, channels=4, reuse=True):
    """Splits `recording` into `folder` with the build's kvxsplit; returns channel_files.
    With `reuse`, a folder that holds the last video channel already is taken as it is."""
    videos, sound = channel_files(folder, channels)
    if not (reuse and os.path.exists(videos[-1])):
        os.makedirs(folder, exist_ok=True)
        subprocess.run([os.path.join(build, "cli", "kvxsplit"), recording, folder], check=True,
                       stdout=subprocess.DEVNULL)
    return videos, sound


# The bench programs' figures

def figures(text):
    """The key=value words of `text` as a dict (other words are passed over)."""
    return dict(word.split("=", 1) for word in text.split() if "=" in word)


def figure_lines(text):
    """The lines of `text` as (first word, figures of the line) pairs, blank lines left out;
    the first word is "" when the line starts with a figure."""
    lines = []
    for line in text.splitlines():
        words = line.split()
        if words:
            lines.append(("" if "=" in words[0] else words[0], figures(line)))
    return lines


def run_figures(command, env=None, timeout=None):
    """Runs a bench program to its end; returns figure_lines of what it printed. When it
    fails, its error output is passed on and RuntimeError names the command and status."""
    command = [str(word) for word in command]
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=timeout)
    lines = figure_lines(done.stdout)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), done.returncode, lines))
    return lines


def run_marked(command, env, timeout, marks):
    """Runs a bench program to its end, calling marks[word]() the moment it prints a line
    that starts with `word` (flushed as it goes); returns figure_lines of its output and
    {word: the value marks[word] gave} for the marks seen. Fails like run_figures."""
    command = [str(word) for word in command]
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    seen, output = {}, []
    deadline = time.monotonic() + timeout
    for line in process.stdout:
        output.append(line)
        words = line.split()
        if words and words[0] in marks:
            seen[words[0]] = marks[words[0]]()
        if time.monotonic() > deadline:
            process.kill()
            break
    errors = process.stderr.read()
    process.wait()
    lines = figure_lines("".join(output))
    if process.returncode != 0:
        sys.stderr.write(errors)
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), process.returncode, lines))
    return lines, seen


def load_line(before, after):
    """The line that reports the machine's load average before and after the runs."""
    return ("load average (1/5/15 min): before %.2f %.2f %.2f, after %.2f %.2f %.2f"
            % (tuple(before) + tuple(after)))


# CPU time and memory of a process

def run_timed(command, env=None):
    """Runs `command` to its end; returns (its output, CPU seconds of the process (user +
    system, all threads), wall seconds)."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    output = process.stdout.read().decode()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise RuntimeError("%s failed (%d)" % (command[0], status))
    return output, usage.ru_utime + usage.ru_stime, wall


def cpu_seconds(pid):
    """User + system CPU seconds of a running process so far (all threads), from /proc."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_resident_kib(pid):
    """A process's resident high-water mark so far (its own, not what it inherited), or 0
    once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_peak_memory(command):
    """Runs `command` to its end, its resident high-water mark sampled every 2 ms; returns
    (wall seconds, peak resident KiB). A failure ends the driver."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while process.poll() is None:
        peak = max(peak, peak_resident_kib(process.pid))
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit("failed: %s" % " ".join(command))
    return elapsed, peak


def cpu_per_second(command, env, seconds, after=2.0, also=()):
    """Starts `command` and samples its CPU time from /proc over `seconds` of wall time,
    from `after` seconds after its start (past its start-up); returns its CPU seconds per
    second, or with `also` (running processes: an X server) a list of the command's
    figure and each of theirs over the same time. The process is ended after the sample;
    ending before it is an error."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    pids = [process.pid] + list(also)
    try:
        time.sleep(after)
        start_cpu, start = [cpu_seconds(pid) for pid in pids], time.monotonic()
        time.sleep(seconds)
        end_cpu, wall = [cpu_seconds(pid) for pid in pids], time.monotonic() - start
        if process.poll() is not None:
            raise RuntimeError("%s ended early (%d)" % (command[0], process.returncode))
    finally:
        process.terminate()
        process.wait()
    per_second = [(end - begin) / wall for begin, end in zip(start_cpu, end_cpu)]
    return per_second if also else per_second[0]


# The virtual display and the player's environment on it

# The process id of the X server of each display virtual_display() keeps running.
_SERVERS = {}


def display_server_pid(display):
    """The process id of the X server behind a display of virtual_display()."""
    return _SERVERS[display]


@contextlib.contextmanager
def virtual_display():
    """An Xvfb server (1280x1024, 24 bits) for the block; yields its DISPLAY name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    display = None
    try:
        number = b""
        try:
            while not number.endswith(b"\n"):
                chunk = os.read(read, 16)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        finally:
            os.close(read)
        display = ":" + number.decode().strip()
        _SERVERS[display] = server.pid
        yield display
    finally:
        _SERVERS.pop(display, None)
        server.terminate()
        server.wait()


def player_environment(build, display, bench, home=None):
    """The environment of a bench program of bench/BENCH on `display`: the X platform, the
    sound to fakeaudiosink (real time, no device), the build's registry and plug-ins, a
    plug-in registry of its own. With `home`, HOME and the XDG folders lie in it, so that
    no setting of the user's reaches the run."""
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               KORVO_AUDIO_SINK="fakeaudiosink",
               KORVO_REGISTRY=os.path.join(build, "registry"),
               GST_PLUGIN_PATH=os.path.join(build, "gst-plugins"),
               GST_REGISTRY=os.path.join(build, "bench", bench, "gst-registry.bin"))
    if home is not None:
        env["HOME"] = home
        for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            env[name] = os.path.join(home, name.lower())
            os.makedirs(env[name], mode=0o700, exist_ok=True)
    return env


# The peers

def installed(program):
    """Whether `program` is on PATH (`bash scripts/setup.sh bench` installs the peers)."""
    return shutil.which(program) is not None


def mpv_quad(videos, sound, end_s=None):
    """mpv showing four channel files as one 2x2 picture on X with the sound file's track
    (not played: --ao=null), to its end or to `end_s` seconds."""
    graph = "[vid1][vid2]hstack[t];[vid3][vid4]hstack[b];[t][b]vstack[vo];[aid1]anull[ao]"
    command = ["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
               "--geometry=800x600", "--external-files=" + ":".join(videos[1:]),
               "--audio-file=" + sound, "--lavfi-complex=" + graph]
    if end_s is not None:
        command.append("--end=%d" % end_s)
    return command + [videos[0]]


def ffmpeg_avi(video, audio, target):
    """ffmpeg writing a channel file's video as it is and its sound as PCM into an AVI."""
    return ["ffmpeg", "-v", "error", "-y", "-i", video, "-i", audio, "-map", "0:v", "-map",
            "1:a", "-c:v", "copy", "-c:a", "pcm_s16le", target]


def ffmpeg_remux(recording, target):
    """ffmpeg copying every stream of a recording into an ASF file, nothing decoded."""
    return ["ffmpeg", "-nostdin", "-v", "quiet", "-y", "-i", recording, "-map", "0", "-c", "copy",
            target]


def cp(source, target):
    """GNU cp: copies inside the kernel (copy_file_range); the bytes never reach user
    space."""
    return ["cp", source, target]


def dd(source, target):
    """dd: the same bytes through a plain read/write loop of 1 MiB blocks."""
    return ["dd", "if=" + source, "of=" + target, "bs=1M", "status=none"]
