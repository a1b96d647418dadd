#!/usr/bin/env python3
"""Writes ReadWriteFileMacros.plist: macros that read files from "~/ReadWrite" (made by the
test) into a variable and onto the clipboard and write them back as text, RTF, PNG and GIF.
Each macro ends by setting "ReadWrite Done" to its own word, so a test knows when its files are
on disk and its clipboard is placed.

It also writes the two pictures the macros read beside OUT, in the folder "ReadWrite": a red
30 x 10 PNG at 72 dots per inch and a blue 40 x 20 one at 144 named with "@2x".

Usage: make-read-write-file-macros.py OUT
"""
import os
import plistlib
import struct
import sys
import zlib

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000041"
W = "~/ReadWrite/"


def read(source, destination, variable=None):
    action = {"MacroActionType": "ReadFile", "Destination": destination, "Source": W + source}
    if variable is not None:
        action["Variable"] = variable
    return action


def write(source, destination, fmt, legacy, encoding="UTF8", variable=None):
    action = {"MacroActionType": "WriteFile", "Source": source, "Destination": W + destination,
              "Format2": fmt, "Format": legacy, "Encoding": encoding, "Append": False}
    if variable is not None:
        action["Variable"] = variable
    return action


def done(word):
    return {"MacroActionType": "SetVariableToText", "Variable": "ReadWrite Done", "Text": word}


def png(width, height, rgb, dots_per_inch):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    per_metre = round(dots_per_inch / 0.0254)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    macros = [
        ("ReadWrite Text", "5B1F3A70-0000-4000-8000-000000000401", [
            read("wide.txt", "Variable", "ReadWrite Text"),
            write("Variable", "wide-out.txt", "PlainText", "PlainText", variable="ReadWrite Text"),
            read("styled.rtf", "Clipboard"),
            write("Clipboard", "styled-out.rtf", "RTF", "RTF"),
            done("text"),
        ]),
        ("ReadWrite Image", "5B1F3A70-0000-4000-8000-000000000402", [
            read("picture.png", "Clipboard"),
            write("Clipboard", "picture-out.png", "PNG", "PNG"),
            write("Clipboard", "picture-out.gif", "GIF", "GIF"),
            done("image"),
        ]),
        ("ReadWrite Retina", "5B1F3A70-0000-4000-8000-000000000403", [
            read("retina@2x.png", "Clipboard"),
            done("retina"),
        ]),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F041",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Read and Write", "UID": GROUP_UID, "Macros": [
            {"Name": name, "UID": uid, "Triggers": [], "Actions": actions} for name, uid, actions in macros]}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)
    pictures = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "ReadWrite")
    os.makedirs(pictures, exist_ok=True)
    for name, data in (("picture.png", png(30, 10, (200, 20, 20), 72)),
                       ("retina@2x.png", png(40, 20, (20, 20, 200), 144))):
        with open(os.path.join(pictures, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
