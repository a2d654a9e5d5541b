#!/usr/bin/python3
"""kvxsplit's failing runs, one table: for each, the exit status and the reason its
message gives (the system's words for a file that cannot be opened or written, the
check that refused a file it could open), the code where the splitter answers one,
and what became of the files in the output folder.

    cli_failures_check.py KVXSPLIT RECSIM

Runs that need a user without root's rights (an unreadable file, a read-only folder)
run as root with those rights dropped from the bounding set (setpriv); where that is
not allowed they are skipped and said so."""

import json
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

NO_DAC = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
SOMEONES = b"someone's notes, not a channel file\n"
FULL_DEVICE = "/dev/full"  # put in the folder as a link to it


def without_root_rights():
    """The prefix that runs a command without the rights that let root read and write
    anything; [] when not root; None when it cannot be had."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv") is None:
        return None
    ok = subprocess.run(NO_DAC + ["true"], capture_output=True).returncode == 0
    return NO_DAC if ok else None


def file_size_limit(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def make_recordings(recsim, tmp):
    def record(name, *options):
        path = os.path.join(tmp, name)
        subprocess.run([sys.executable, recsim, "-o", path, "--channels", "1,2",
                        "--duration", "1"] + list(options), check=True, capture_output=True)
        return path
    rec = {"good": record("good.kvx"), "byte": record("byte.kvx", "--channel-byte", "5"),
           "cut": record("cut.kvx", "--duration", "2", "--break", "truncated")}
    rec["missing"] = os.path.join(tmp, "missing.kvx")
    rec["empty"] = os.path.join(tmp, "empty.kvx")
    open(rec["empty"], "wb").close()
    rec["text"] = os.path.join(tmp, "notes.kvx")
    with open(rec["text"], "wb") as f:
        f.write(b"these are no pictures\n" * 100)
    with open(rec["cut"] + ".json") as f:
        rec["cut_packets"] = json.load(f)["header"]["packet_count"]
    rec["locked"] = os.path.join(tmp, "locked.kvx")
    shutil.copy(rec["good"], rec["locked"])
    os.chmod(rec["locked"], 0)
    return rec


def cases(rec, tmp):
    """(name, argv after kvxsplit, status, texts the output must hold, options):
    options may set 'rights' (run without root's), 'limit' (file size limit),
    'before' (files put in the output folder first, name: bytes or FULL_DEVICE),
    'mode' (of that folder) and 'after' (the
    folder's files afterwards that must hold those bytes, or not)."""
    out = os.path.join(tmp, "out")
    cut_packets = "the recording ends after %d of %d packets" % (
        rec["cut_packets"] - 1, rec["cut_packets"])
    return [
        ("missing file", [rec["missing"], out], 1,
         ["No such file or directory", "KVX_ERROR_FAIL_OPEN_FILE (-9000)"], {}),
        ("missing file, --info", ["--info", rec["missing"]], 1,
         ["missing.kvx: No such file or directory"], {}),
        ("unreadable file", [rec["locked"], out], 1,
         ["locked.kvx: Permission denied", "(-9000)"], {"rights": True}),
        ("empty file", [rec["empty"], out], 1, ["empty.kvx: the file is empty", "(-201)"], {}),
        ("not a recording", ["--info", rec["text"]], 1,
         ["not a recording: it does not start with an ASF header"], {}),
        ("wrong channel byte", [rec["byte"], out], 1,
         ["the channel byte is not one the recorder writes (0x05", "(-9000)"], {}),
        ("wrong channel byte, --info", ["--info", rec["byte"]], 1,
         ["the channel byte is not one the recorder writes", "(-9000)"], {}),
        ("truncated recording", [rec["cut"], out], 1,
         [cut_packets, "KVX_ERROR_EOF (-201)"], {}),
        ("truncated recording, --activity", ["--activity", rec["cut"]], 1,
         [cut_packets, "(-201)"], {}),
        ("read-only output folder", [rec["good"], out], 1,
         ["Permission denied", "KVX_FAILURE (0)"], {"rights": True, "before": {}, "mode": 0o555}),
        ("read-only parent folder", [rec["good"], os.path.join(out, "new")], 1,
         ["is not a folder that can be written: Permission denied"],
         {"rights": True, "before": {}, "mode": 0o555}),
        ("file size limit", [rec["good"], out], 1,
         ["cannot write", "File too large", "KVX_ERROR_WRITE (-9102)"],
         {"limit": 40000, "after": {"Video1.kvx": None}}),
        # A channel file that is the full device: every write meets a full disk.
        ("full disk", ["--force", rec["good"], out], 1,
         ["cannot write %s: No space left on device" % os.path.join(out, "Video1.kvx"),
          "KVX_ERROR_WRITE (-9102)"], {"before": {"Video1.kvx": FULL_DEVICE}}),
        ("unknown option", ["--foo", rec["good"], out], 2,
         ["kvxsplit: unknown option --foo", "usage: kvxsplit"], {}),
        ("unknown option, --info", ["--info", "--jsn", rec["good"]], 2,
         ["kvxsplit: unknown option --jsn", "usage: kvxsplit"], {}),
        ("channel files there, no --force", [rec["good"], out], 1,
         [os.path.join(out, "Video2.kvx") + " exists already", "--force"],
         {"before": {"Video2.kvx": SOMEONES}, "after": {"Video2.kvx": SOMEONES,
                                                        "Video1.kvx": None}}),
        ("channel files there, --force", ["--force", rec["good"], out], 0,
         ["packets split into"],
         {"before": {"Video2.kvx": SOMEONES}, "after": {"Video2.kvx": "replaced"}}),
    ]


def prepare(out, options):
    shutil.rmtree(out, ignore_errors=True)
    if "before" not in options:
        return
    os.makedirs(out)
    for name, data in options["before"].items():
        if data == FULL_DEVICE:
            os.symlink(FULL_DEVICE, os.path.join(out, name))
            continue
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    if "mode" in options:
        os.chmod(out, options["mode"])


def folder_problems(out, after):
    problems = []
    for name, want in after.items():
        path = os.path.join(out, name)
        if want is None:
            if os.path.exists(path):
                problems.append("%s is there" % name)
            continue
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            problems.append("%s: %s" % (name, e))
            continue
        if want == "replaced" and (data == SOMEONES or len(data) < 1000):
            problems.append("%s was not replaced by a channel file" % name)
        if want != "replaced" and data != want:
            problems.append("%s was changed" % name)
    return problems


def main():
    kvxsplit, recsim = sys.argv[1], sys.argv[2]
    prefix = without_root_rights()
    problems, skipped = [], []
    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o755)
        rec = make_recordings(recsim, tmp)
        out = os.path.join(tmp, "out")
        for name, argv, status, texts, options in cases(rec, tmp):
            cmd = [kvxsplit] + argv
            if options.get("rights"):
                if prefix is None:
                    skipped.append(name)
                    continue
                cmd = prefix + cmd
            prepare(out, options)
            r = subprocess.run(cmd, capture_output=True, text=True,
                               preexec_fn=file_size_limit(options["limit"])
                               if "limit" in options else None)
            said = r.stdout + r.stderr
            if os.path.isdir(out):
                os.chmod(out, 0o755)
            found = [] if r.returncode == status else ["status %d, not %d" % (r.returncode, status)]
            found += ["no %r" % t for t in texts if t not in said]
            found += folder_problems(out, options.get("after", {}))
            if found:
                problems.append("%s: %s\n%s" % (name, "; ".join(found), said))
    for p in problems:
        print(p, file=sys.stderr)
    if skipped:
        print("skipped (root's rights cannot be dropped here): %s" % ", ".join(skipped))
    print("cli_failures_check: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
