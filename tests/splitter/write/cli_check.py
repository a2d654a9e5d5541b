#!/usr/bin/python3
"""Runs kvxsplit's split mode into a scratch folder and checks its exit status, what it
prints, and (with --check) the channel files it made.

    cli_check.py KVXSPLIT RECORDING --status N [--av-sync] [--config-av-sync]
                 [--keep-partial] [--says TEXT] [--check] [--left FILES] [--existing]
                 [--info-agrees] [--blocker NAME]

--config-av-sync puts a Config.INI with iSupportAVSyncFunc=1 where kvxsplit looks for
it; otherwise the folder it looks in holds none.
--left FILES: the folder must hold exactly these files afterwards, a comma list of NAME
or NAME=SIZE ("none" for none; a folder kvxsplit made and left nothing in must be gone).
--existing: the folder exists beforehand and holds a file of someone else's, which must
come through unchanged (it is not counted in --left).
--blocker NAME: with --existing, a folder of that name stands where the split wants a
channel file; it must come through too.
--info-agrees: kvxsplit --info, in the same mode, must give the same status and say the
same last line (the refused code, or that nothing would be split out)."""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STRANGER, STRANGER_BYTES = "notes.txt", b"not the split's\n"
KEPT = "what the split made is kept"


def run(cmd, env):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr, r.stderr.strip().splitlines()


def folder_problems(out, left, existing, blocker):
    """What differs between the folder and --left (and the stranger's file). Unless it
    existed, the folder is made two levels deep; when nothing is left both must go."""
    want = {}
    for item in filter(None, "" if left == "none" else left.split(",")):
        name, _, size = item.partition("=")
        want[name] = int(size) if size else None
    if not existing and not want:
        parent = os.path.dirname(out)
        return ["kvxsplit left the folders it made"] if os.path.exists(parent) else []
    if not os.path.isdir(out):
        return ["the folder is gone"]
    have = {n: os.path.getsize(os.path.join(out, n)) for n in os.listdir(out)}
    problems = []
    if existing:
        with open(os.path.join(out, STRANGER), "rb") as f:
            if f.read() != STRANGER_BYTES:
                problems.append("%s was changed" % STRANGER)
        have.pop(STRANGER, None)
    if blocker:
        if not os.path.isdir(os.path.join(out, blocker)):
            problems.append("the folder %s is gone" % blocker)
        have.pop(blocker, None)
    if set(have) != set(want):
        problems.append("the folder holds %s, not %s" % (sorted(have), sorted(want)))
    for name, size in want.items():
        if size is not None and have.get(name) != size:
            problems.append("%s has %s bytes, not %d" % (name, have.get(name), size))
    return problems


def info_problems(a, env, status, last_line):
    mode = ["--av-sync"] if a.av_sync else []
    info_status, said, lines = run([a.kvxsplit, "--info"] + mode + [a.recording], env)
    problems = []
    if info_status != status:
        problems.append("--info exit status %d, the split's %d" % (info_status, status))
    # The split names its step ("split failed: ..."); the code and what follows must match.
    tail = lambda line: line.rsplit(": ", 1)[-1] if line else ""
    if tail(lines[-1] if lines else "") != tail(last_line):
        problems.append("--info says %r, the split %r\n%s" % (lines[-1:], last_line, said))
    return problems


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kvxsplit")
    p.add_argument("recording")
    p.add_argument("--status", type=int, required=True)
    p.add_argument("--av-sync", action="store_true")
    p.add_argument("--config-av-sync", action="store_true")
    p.add_argument("--keep-partial", action="store_true")
    p.add_argument("--says", default="")
    p.add_argument("--check", action="store_true")
    p.add_argument("--left")
    p.add_argument("--existing", action="store_true")
    p.add_argument("--info-agrees", action="store_true")
    p.add_argument("--blocker")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        config, out = os.path.join(tmp, "config"), os.path.join(tmp, "out", "split")
        os.mkdir(config)
        if a.existing:
            os.makedirs(out)
            with open(os.path.join(out, STRANGER), "wb") as f:
                f.write(STRANGER_BYTES)
            if a.blocker:
                os.mkdir(os.path.join(out, a.blocker))
        if a.config_av_sync:
            with open(os.path.join(config, "Config.INI"), "w") as f:
                f.write("[SYS_SETTING]\niSupportAVSyncFunc=1\n")
        env = dict(os.environ, KORVO_CONFIG_DIR=config)
        switches = (["--av-sync"] if a.av_sync else []) + (
            ["--keep-partial"] if a.keep_partial else [])
        status, said, lines = run([a.kvxsplit] + switches + [a.recording, out], env)
        problems = []
        if status != a.status:
            problems.append("exit status %d, not %d" % (status, a.status))
        if a.says not in said:
            problems.append("no %r in its output" % a.says)
        if a.left is not None:
            problems += folder_problems(out, a.left, a.existing, a.blocker)
        if a.info_agrees:
            verdict = [line for line in lines if KEPT not in line]
            problems += info_problems(a, env, status, verdict[-1] if verdict else "")
        if a.check and not problems:
            mode = ["--av-sync"] if a.av_sync or a.config_av_sync else []
            c = subprocess.run([sys.executable, os.path.join(HERE, "check_split.py"), a.recording,
                                out, "--no-gst"] + mode, capture_output=True, text=True)
            if c.returncode != 0:
                problems.append(c.stdout + c.stderr)
        if problems:
            print("cli_check: %s\n%s" % ("; ".join(problems), said), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
