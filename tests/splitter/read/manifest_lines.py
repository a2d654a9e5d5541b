"""Flattens a recorder-simulator manifest into lines a C++ test can read:

  header NAME VALUE
  break EXPECT STAGE          (EXPECT/STAGE "none" when absent)
  frame STREAM KEY TIME_MS SIZE DATA_MD5
  sound TIME_MS SIZE
"""
import json
import sys


def main(path):
    with open(path) as f:
        m = json.load(f)
    h = m["header"]
    audio = h.get("audio_stream_object") or {"offset": 0, "size": 0}
    fields = {
        "header_object_size": h["header_object_size"],
        "data_object_offset": h["data_object_offset"],
        "packet_count": h["packet_count"],
        "packet_size": h["packet_size"],
        "play_duration": h["play_duration"],
        "send_duration": h["send_duration"],
        "preroll_ms": h["preroll_ms"],
        "flags": h["flags"],
        "max_bitrate": h["max_bitrate"],
        "file_id": h["file_id"],
        "channel_byte": h["channel_byte"],
        "audio_offset": audio["offset"],
        "audio_size": audio["size"],
    }
    for name, value in fields.items():
        print("header", name, value)
    b = m.get("break") or {}
    print("break", b.get("expect") if b.get("expect") is not None else "none",
          b.get("stage") or "none")
    for ch in m["channels"]:
        for fr in ch["frames"]:
            print("frame", ch["stream"], int(fr["key"]), fr["time_ms"], fr["size"], fr["data_md5"])
    sound = m.get("sound") or {}
    if sound.get("present"):
        for obj in sound["objects"]:
            print("sound", obj["time_ms"], obj["size"])


if __name__ == "__main__":
    main(sys.argv[1])
