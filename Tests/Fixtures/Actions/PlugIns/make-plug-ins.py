#!/usr/bin/env python3
"""Writes the plug-in action folders the tests install into "Quavrel Actions":

- "Echo Parameters": one parameter of each kind (and entries with problems), an icon, a tool tip,
  Timeout 0, and a script that prints the QVPARAM_ variables it was given. The script is written
  without the execute bit; the tests make sure it stays that way when they copy it.
- "Nameless": no Name, a time-out of 12 seconds, parameters that are no array.
- "Slash Script": a Script naming a file in another folder.
- "Apple Plug": an AppleScript script.

Usage: make-plug-ins.py OUTFOLDER
"""
import os
import plistlib
import struct
import sys
import zlib


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def folder(out, name, description, files):
    path = os.path.join(out, name)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "Quavrel Action.plist"), "wb") as f:
        plistlib.dump(description, f, fmt=plistlib.FMT_XML)
    for file_name, contents in files.items():
        file_path = os.path.join(path, file_name)
        with open(file_path, "wb") as f:
            f.write(contents)
        os.chmod(file_path, 0o644)


def main():
    out = sys.argv[1]
    folder(out, "Echo Parameters", {
        "Name": "Echo Parameters",
        "Title": "Echo the parameters",
        "Script": "echo_params.sh",
        "Icon": "icon.png",
        "Author": "Test Author",
        "Help": "Prints its parameters.\nOne per field.",
        "Timeout": 0,
        "Parameters": [
            {"Label": "Search Text", "Type": "TokenString"},
            {"Label": "Plain", "Type": "String", "Default": "plain default"},
            {"Label": "Sum", "Type": "Calculation"},
            {"Label": "Mode", "Type": "PopupMenu", "Default": "fast"},
            {"Label": "Hidden Value", "Type": "Hidden", "Default": "hidden v2"},
            "not a dictionary",
            {"Label": "1bad", "Type": "String"},
            {"Label": "Odd", "Type": "Colour"},
            {"Label": "Count", "Type": "String", "Default": 5},
            {"Label": "Gone", "Type": "INVALID", "Default": "never"},
        ],
    }, {
        "echo_params.sh": b"#!/bin/sh\nprintf '%s|%s|%s|%s|%s|%s|%s' \"$QVPARAM_Search_Text\" \"$QVPARAM_Plain\" "
                          b"\"$QVPARAM_Sum\" \"$QVPARAM_Mode\" \"$QVPARAM_Hidden_Value\" \"$QVPARAM_Count\" "
                          b"\"${QVPARAM_Gone-unset}\"\n",
        "icon.png": png(4, 4, (200, 30, 30)),
    })
    folder(out, "Nameless", {
        "Script": "quiet.sh",
        "Time Out": 12,
        "Parameters": "oops",
        "URL": "https://example.invalid/plug",
    }, {"quiet.sh": b"#!/bin/sh\nexit 0\n"})
    folder(out, "Slash Script", {"Name": "Slash Script", "Script": "a/b.sh"}, {"b.sh": b"#!/bin/sh\necho no\n"})
    folder(out, "Apple Plug", {"Name": "Apple Plug", "Script": "run.scpt"}, {"run.scpt": b"return 1\n"})


if __name__ == "__main__":
    main()
