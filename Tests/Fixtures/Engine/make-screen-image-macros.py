#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros capture
the front window onto the system clipboard and look for pictures on the screen.

Usage: make-screen-image-macros.py OUT PATTERN_PNG LATER_PNG
PATTERN_PNG is a picture already on the screen; LATER_PNG one that appears after the search has
started.
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000001"


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def find(path, variable, selection, wait=False):
    entry = {
        "MacroActionType": "FindImage",
        "ImageSource": "File",
        "ImagePath": path,
        "Fuzz": 15,
        "Selection": selection,
        "Variable": variable,
        "DisplayMatches": True,
        "ScreenArea": {"ScreenAreaType": "ScreenAll"},
    }
    if selection != "Unique":
        entry["Unique"] = False
    if wait:
        entry["WaitForImage"] = True
    return entry


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    out, pattern, later = sys.argv[1], sys.argv[2], sys.argv[3]
    capture = [
        {"MacroActionType": "ScreenCapture", "ScreenArea": {"ScreenAreaType": "WindowFront"},
         "IncludeShadows": True, "AlwaysNominalResolution": False},
        log("Front window captured"),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5A1E4B00-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Screen", "UID": GROUP_UID, "Macros": [
            macro("Capture", 10, capture),
            macro("Find", 11, [find(pattern, "Found", "Top"), log("Pattern looked for")]),
            # The second search runs while the first one's matches are still flashing.
            macro("Find Twice", 13, [find(pattern, "First", "Top"), find(pattern, "Again", "Top"),
                                     log("Pattern looked for twice")]),
            macro("Wait", 12, [find(later, "Waited", "Unique", wait=True), log("Later pattern looked for")]),
        ]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
