#!/usr/bin/python3
"""scripts/archive_report.sh over a folder tree of 200 recordings, some damaged, some
under names with spaces, quotes, a newline or an upper-case extension: every recording
is one row of the report, damaged ones with their code; a run killed after some jobs
and run again runs kvxsplit only for the jobs its job log does not hold, a recording
added after that runs alone in the next run, and the final report is complete.

    archive_check.py KVXSPLIT RECSIM ARCHIVE_REPORT

The 200 are hard links to five distinct files, of which the simulator makes two."""

import csv
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

COUNT = 200
# The distinct files: how to make them, and the code --info gives each.
SOURCES = [
    ("pair", ["--channels", "1,3", "--duration", "1", "--channel-start", "3:500"], 1),
    ("stream6", ["--channels", "1,2", "--duration", "1", "--break", "stream-6"], -9005),
]
PACKET = 32768
NOT_A_RECORDING = b"not a recording\n" * 64
FOLDERS = ["", "day 1", "day 2/cam's \"north\"", "sub/deeper"]
NAMES = ["rec %03d.kvx", "rec_%03d.KVX", "it's %03d.asf", "line\nbreak %03d.Asf", "q\"%03d\".kvx"]
# Every run of the wrapper leaves one byte here, whatever the file's name.
WRAPPER = """#!/bin/sh
printf x >> "%s"
exec "%s" "$@"
"""


def make_sources(recsim, tmp):
    sources = []
    for name, options, code in SOURCES:
        path = os.path.join(tmp, name + ".kvx")
        subprocess.run([sys.executable, recsim, "-o", path] + options, check=True,
                       capture_output=True)
        sources.append((path, code))
    # The first one cut in its last packet, as a copy that stopped.
    with open(sources[0][0], "rb") as f:
        data = f.read()
    path = os.path.join(tmp, "cut.kvx")
    with open(path, "wb") as f:
        f.write(data[:len(data) - PACKET // 2])
    sources.append((path, -201))
    path = os.path.join(tmp, "text.kvx")
    with open(path, "wb") as f:
        f.write(NOT_A_RECORDING)
    sources.append((path, None))  # refused at open; its code is the reader's
    return sources


def make_archive(root, sources):
    """{path: code the report must give (None: any refusal)} for COUNT hard links."""
    want = {}
    for i in range(COUNT):
        folder = os.path.join(root, FOLDERS[i % len(FOLDERS)])
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, NAMES[i % len(NAMES)] % i)
        source, code = sources[(i // 3) % len(sources)]
        os.link(source, path)
        want[path] = code
    # Files the report must pass over.
    for other in ("notes.txt", "rec.kvx.json", "clip.mp4"):
        open(os.path.join(root, other), "w").close()
    return want


def joblog_entries(joblog):
    try:
        with open(joblog) as f:
            return max(0, len(f.read().splitlines()) - 1)
    except OSError:
        return 0


def runs(counter):
    try:
        return os.path.getsize(counter)
    except OSError:
        return 0


def report_problems(out, want):
    with open(out, newline="", encoding="utf-8", errors="surrogateescape") as f:
        rows = list(csv.DictReader(f))
    problems = []
    paths = [r["path"] for r in rows]
    if sorted(paths) != sorted(want):
        problems.append("the report has %d rows for %d recordings (%d distinct)" %
                        (len(rows), len(want), len(set(paths))))
    for r in rows:
        code = want.get(r["path"], "absent")
        if r["name"] == "NO_RESULT":
            problems.append("%r has no result" % r["path"])
        elif code is None:
            if r["status"] != "1" or int(r["code"]) >= 0 or "not a recording" not in r["reason"]:
                problems.append("%r: %s" % (r["path"], r))
        elif int(r["code"]) != code or (r["status"] == "0") != (code == 1):
            problems.append("%r: code %s status %s, want %s" % (r["path"], r["code"],
                                                                 r["status"], code))
        elif code == 1 and not r["channels"]:
            problems.append("%r: no channels" % r["path"])
    return problems


def main():
    kvxsplit, recsim, script = sys.argv[1:4]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        sources = make_sources(recsim, tmp)
        want = make_archive(os.path.join(tmp, "archive"), sources)
        counter = os.path.join(tmp, "runs")
        wrapper = os.path.join(tmp, "kvxsplit")
        with open(wrapper, "w") as f:
            f.write(WRAPPER % (counter, kvxsplit))
        os.chmod(wrapper, 0o755)
        env = dict(os.environ, KVXSPLIT=wrapper)
        out = os.path.join(tmp, "report dir", "report.csv")
        os.makedirs(os.path.dirname(out))
        cmd = [script, os.path.join(tmp, "archive"), out, "-j", "2"]
        # The first run, killed with its parallel once some jobs are logged.
        first = subprocess.Popen(cmd, env=env, start_new_session=True,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while joblog_entries(out + ".joblog") < 40 and time.time() < deadline:
            time.sleep(0.05)
        os.killpg(first.pid, signal.SIGKILL)
        first.wait()
        # Jobs parallel had started run on in their own process groups; their
        # ends are in no job log, so they run again.
        while True:
            settled = runs(counter)
            time.sleep(0.5)
            if runs(counter) == settled:
                break
        done = joblog_entries(out + ".joblog")
        before = runs(counter)
        if not 40 <= done < COUNT:
            problems.append("the killed run logged %d jobs" % done)
        second = subprocess.run(cmd, env=env, capture_output=True, text=True)
        rerun = runs(counter) - before
        if second.returncode != 0:
            problems.append("the second run's status %d\n%s" % (second.returncode, second.stderr))
        if rerun != COUNT - done:
            problems.append("the second run ran kvxsplit %d times, %d jobs were left" %
                            (rerun, COUNT - done))
        if joblog_entries(out + ".joblog") != COUNT:
            problems.append("the job log holds %d jobs" % joblog_entries(out + ".joblog"))
        # A recording added to the folder after a complete run: the next run
        # lists it behind the others and runs kvxsplit for it alone.
        added = os.path.join(tmp, "archive", "day 1", "added later.kvx")
        os.link(sources[0][0], added)
        want[added] = sources[0][1]
        before = runs(counter)
        third = subprocess.run(cmd, env=env, capture_output=True, text=True)
        if third.returncode != 0 or runs(counter) - before != 1:
            problems.append("the run after one recording was added: status %d, kvxsplit ran %d"
                            " times\n%s" % (third.returncode, runs(counter) - before, third.stderr))
        problems += report_problems(out, want)
    for p in problems[:20]:
        print(p, file=sys.stderr)
    print("archive_check: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
