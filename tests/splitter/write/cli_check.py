#!/usr/bin/python3
"""Runs kvxsplit's split mode into a scratch folder and checks its exit status, what it
prints, and (with --check) the channel files it made.

    cli_check.py KVXSPLIT RECORDING --status N [--av-sync] [--config-av-sync]
                 [--says TEXT] [--check]

--config-av-sync puts a Config.INI with iSupportAVSyncFunc=1 where kvxsplit looks for
it; otherwise the folder it looks in holds none."""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kvxsplit")
    p.add_argument("recording")
    p.add_argument("--status", type=int, required=True)
    p.add_argument("--av-sync", action="store_true")
    p.add_argument("--config-av-sync", action="store_true")
    p.add_argument("--says", default="")
    p.add_argument("--check", action="store_true")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        config, out = os.path.join(tmp, "config"), os.path.join(tmp, "out")
        os.mkdir(config)
        if a.config_av_sync:
            with open(os.path.join(config, "Config.INI"), "w") as f:
                f.write("[SYS_SETTING]\niSupportAVSyncFunc=1\n")
        env = dict(os.environ, KORVO_CONFIG_DIR=config)
        cmd = [a.kvxsplit] + (["--av-sync"] if a.av_sync else []) + [a.recording, out]
        r = subprocess.run(cmd, env=env, capture_output=True, text=True)
        said = r.stdout + r.stderr
        problems = []
        if r.returncode != a.status:
            problems.append("exit status %d, not %d" % (r.returncode, a.status))
        if a.says not in said:
            problems.append("no %r in its output" % a.says)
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
