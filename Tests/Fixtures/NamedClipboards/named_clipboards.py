#!/usr/bin/env python3
"""An independent reader and writer of the named-clipboards file, written from the tag format
alone (struct only), so that the tests check the C++ code against a second implementation.

  named_clipboards.py read FILE          prints the named clipboards as JSON
  named_clipboards.py write FILE JSON    writes [{"name": ..., "uid": ..., "text": ...}, ...]
"""
import json
import struct
import sys

INDEXED = 0x01000000
REFERENCE = 0x02000000
END = 1
FLAVOR_TYPE, FLAVOR_DATA = 10001, 10002
NAME, UID, CLIP_END = 30001, 30002, 30003
TEXT_TYPE = "public.utf8-plain-text"


def chunks(data):
    """Yields (tag, flags, payload) until the end word or the data runs out."""
    pos = 0
    while pos + 4 <= len(data):
        (word,) = struct.unpack_from("<I", data, pos)
        pos += 4
        tag, cls = word & 0xFFFFFF, word >> 28
        if cls <= 12:
            length = cls
        else:
            size = {13: 1, 14: 2, 15: 4}[cls]
            if pos + size > len(data):
                return
            length = int.from_bytes(data[pos:pos + size], "little")
            pos += size
        if pos + length > len(data):
            return
        yield tag, word & (INDEXED | REFERENCE), data[pos:pos + length]
        pos += length
        if tag == END:
            return


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    index, clips, current, ended = [], [], None, False
    for tag, flags, payload in chunks(data):
        if tag == END:
            ended = True
            break
        if flags & REFERENCE:
            (number,) = struct.unpack("<I", payload)
            text, ref = index[number], True
        else:
            text, ref = payload.decode("utf-8", "replace"), False
            if flags & INDEXED:
                index.append(text)
        if current is None:
            current = {"name": "", "uid": "", "name_ref": False, "flavors": {}, "type": None}
        if tag == FLAVOR_TYPE:
            current["type"] = text
        elif tag == FLAVOR_DATA and current["type"] is not None:
            current["flavors"][current["type"]] = payload.decode("utf-8", "replace")
            current["type"] = None
        elif tag == NAME:
            current["name"], current["name_ref"] = text, ref
        elif tag == UID:
            current["uid"] = text
        elif tag == CLIP_END:
            del current["type"]
            clips.append(current)
            current = None
    print(json.dumps({"clipboards": clips, "ended": ended}))


def chunk(tag, payload=b""):
    n = len(payload)
    if n <= 12:
        return struct.pack("<I", tag | (n << 28)) + payload
    if n < 0x100:
        return struct.pack("<IB", tag | (13 << 28), n) + payload
    if n < 0x10000:
        return struct.pack("<IH", tag | (14 << 28), n) + payload
    return struct.pack("<II", tag | (15 << 28), n) + payload


def write(path, clips):
    out, index = bytearray(), {}
    for clip in clips:
        if TEXT_TYPE in index:
            out += struct.pack("<II", FLAVOR_TYPE | REFERENCE | (4 << 28), index[TEXT_TYPE])
        else:
            index[TEXT_TYPE] = len(index)
            out += chunk(FLAVOR_TYPE | INDEXED, TEXT_TYPE.encode())
        out += chunk(FLAVOR_DATA, clip["text"].encode())
        out += chunk(NAME, clip["name"].encode())
        out += chunk(UID, clip["uid"].encode())
        out += chunk(CLIP_END)
    out += chunk(END)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        read(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        sys.exit(__doc__)
