#!/usr/bin/env python3
"""kvxsplit --verify on an evidence package made here (hashes by Python's
hashlib): the intact package verifies (0); a byte changed in each output in
turn, or the output removed, fails (1) naming that file; a damaged or
missing manifest, or one naming a file outside the folder, has its own
status (5)."""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

KVXSPLIT = sys.argv[1]
OUTPUTS = {
    "channel1.kvx": bytes(range(256)) * 40,
    "channel3.kvx": b"\x00" * 5000 + b"\x01",
    "stills/channel1_start.png": b"\x89PNG fake picture",
    "stills/channel3_start.png": b"another picture",
}


def make_package(folder):
    outputs = []
    for name, data in OUTPUTS.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        outputs.append({"name": name, "size": len(data),
                        "sha256": hashlib.sha256(data).hexdigest()})
    manifest = {
        "format_version": 1,
        "program": {"name": "KorvoMediaPlayer", "version": "test"},
        "exported_utc": "2026-12-17T06:50:00Z",
        "source": {"path": "/recordings/quad.kvx", "size": 10,
                   "sha256": hashlib.sha256(b"0123456789").hexdigest()},
        "range": {"start_seconds": 1.0, "end_seconds": 2.0,
                  "start_shown": "1 s", "end_shown": "2 s"},
        "channels": [{"number": 1, "files": ["channel1.kvx", "stills/channel1_start.png"]},
                     {"number": 3, "files": ["channel3.kvx", "stills/channel3_start.png"]}],
        "outputs": outputs,
    }
    with open(os.path.join(folder, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=2)


def verify(folder):
    run = subprocess.run([KVXSPLIT, "--verify", folder], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def flip_byte(folder, name):
    path = os.path.join(folder, name)
    with open(path, "r+b") as f:
        f.seek(len(OUTPUTS[name]) // 2)
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 0x01]))


def remove(folder, name):
    os.remove(os.path.join(folder, name))


def edit_manifest(change):
    def apply(folder, _name):
        path = os.path.join(folder, "manifest.json")
        with open(path) as f:
            text = f.read()
        text = change(text)
        if text is None:
            os.remove(path)
            return
        with open(path, "w") as f:
            f.write(text)
    return apply


# (case, change, file it concerns, status, words the output must hold)
CASES = [("intact", None, None, 0, ["VERIFIED: 4 files"])]
for name in OUTPUTS:
    CASES.append(("byte changed in " + name, flip_byte, name, 1, ["changed: " + name, "NOT VERIFIED"]))
    CASES.append(("removed " + name, remove, name, 1, ["missing: " + name, "NOT VERIFIED"]))
CASES += [
    ("manifest cut short", edit_manifest(lambda t: t[: len(t) // 2]), None, 5, ["NOT VERIFIED"]),
    ("manifest missing", edit_manifest(lambda t: None), None, 5, ["NOT VERIFIED"]),
    ("manifest not JSON", edit_manifest(lambda t: "garbage"), None, 5, ["NOT VERIFIED"]),
    ("name leaves the folder",
     edit_manifest(lambda t: t.replace('"name": "channel3.kvx"', '"name": "../channel3.kvx"')),
     None, 5, ["outside its folder"]),
    ("absolute name",
     edit_manifest(lambda t: t.replace('"name": "channel3.kvx"', '"name": "/etc/hostname"')),
     None, 5, ["outside its folder"]),
]


def main():
    failures = 0
    for case, change, name, status, words in CASES:
        with tempfile.TemporaryDirectory() as folder:
            make_package(folder)
            if change is not None:
                change(folder, name)
            got, text = verify(folder)
            others = [n for n in OUTPUTS if n != name]
            named_others = [n for n in others if (": " + n + " ") in text]
            ok = got == status and all(w in text for w in words) and not named_others
            print(("ok  " if ok else "FAIL") + f" {case}: status {got}")
            if not ok:
                print(text)
                failures += 1
    with tempfile.TemporaryDirectory() as folder:
        got, _ = verify(folder + "/no such folder")
        print(("ok  " if got == 5 else "FAIL") + f" no folder: status {got}")
        failures += got != 5
        got, _ = subprocess.run([KVXSPLIT, "--verify"], capture_output=True).returncode, ""
        print(("ok  " if got == 2 else "FAIL") + f" no argument: status {got}")
        failures += got != 2
    print(f"{len(CASES) + 2 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
