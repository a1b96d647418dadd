#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, with one macro that
saves the clipboard to the named clipboard "Stash" and one that puts "Stash" back on it.

Usage: make-named-clipboard-macros.py OUT
"""
import plistlib
import sys

STASH_UID = "5A7E0C1B-0000-4000-8000-000000000050"


def uid(n):
    return "5A7E0C1B-0000-4000-8000-%012d" % n


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    stash = {"Name": STASH_UID, "RedundandDisplayName": "Stash"}
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5A7E0C1B-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Named Clipboards", "UID": uid(1), "Macros": [
            macro("Stash It", 10, [dict(stash, MacroActionType="SaveClipboardToNamedClipboard"),
                                   {"MacroActionType": "Log", "Text": "Stashed"}]),
            macro("Unstash It", 11, [dict(stash, MacroActionType="SetClipboardToNamedClipboard"),
                                     {"MacroActionType": "Log", "Text": "Unstashed"}]),
        ]}],
    }
    with open(sys.argv[1], "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


main()
