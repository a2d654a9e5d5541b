#!/usr/bin/python3
"""kvxsplit --info answers "will this split?": for every recording in the folders given,
in the normal and the AV-sync mode, --info and the split give the same exit status and
the same verdict (the refused code, or that nothing would be split out), and a split
that does not succeed leaves no folder behind. Where the simulator's manifest names the
code a reader should give, both give it.

    cli_agree.py KVXSPLIT FOLDER...

A one-channel recording is not split (status 3); --info then only has to succeed or
refuse it as a split would have."""

import glob
import json
import os
import re
import subprocess
import sys
import tempfile

CODE = re.compile(r"\((-?\d+)\)$")
ONE_CHANNEL = 3


def run(cmd, env):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    lines = [line for line in r.stderr.splitlines() if line.startswith("kvxsplit:")]
    verdict = lines[-1].rsplit(": ", 1)[-1] if lines else ""
    return r.returncode, verdict


def expected_code(recording):
    try:
        with open(recording + ".json") as f:
            broken = json.load(f).get("break")
    except (OSError, ValueError):
        return None
    return broken.get("expect") if broken else None


def check(kvxsplit, recording, mode, env, tmp):
    out = os.path.join(tmp, "made", "out")
    info = run([kvxsplit, "--info"] + mode + [recording], env)
    split = run([kvxsplit] + mode + [recording, out], env)
    problems = []
    if split[0] != 0 and os.path.exists(os.path.dirname(out)):
        problems.append("a split with status %d left %s" % (split[0], os.listdir(out)))
    if split[0] != ONE_CHANNEL and info != split:
        problems.append("--info %r, the split %r" % (info, split))
    want = expected_code(recording)
    for name, (status, verdict) in (("--info", info), ("split", split)):
        got = CODE.search(verdict)
        if want is not None and (status != 1 or not got or int(got.group(1)) != want):
            problems.append("%s says %r (status %d), the manifest expects %d" %
                            (name, verdict, status, want))
    if split[0] == 0:
        subprocess.run(["rm", "-rf", os.path.dirname(out)])
    return problems


def main():
    kvxsplit, folders = sys.argv[1], sys.argv[2:]
    recordings = sorted(p for folder in folders for p in glob.glob(os.path.join(folder, "*.kvx")))
    if len(recordings) < 30:
        print("cli_agree: only %d recordings found" % len(recordings), file=sys.stderr)
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, KORVO_CONFIG_DIR=tmp)  # no Config.INI: the switch decides
        for recording in recordings:
            for mode in ([], ["--av-sync"]):
                for problem in check(kvxsplit, recording, mode, env, tmp):
                    failed += 1
                    print("%s %s: %s" % (os.path.basename(recording), " ".join(mode), problem),
                          file=sys.stderr)
    print("cli_agree: %d recordings, %d problems" % (len(recordings), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
