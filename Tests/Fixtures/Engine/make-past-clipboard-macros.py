#!/usr/bin/env python3
"""Writes PastClipboardMacros.plist: a macro file whose one macro, without triggers, copies the
past clipboard number 2 into the variable "Past Two", made by a tool that shares no code with the
engine.

Usage: make-past-clipboard-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "6C2E4B80-0000-4000-8000-000000000001"
MAIN_UID = "6C2E4B80-0000-4000-8000-0000000000F0"


def main():
    actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Past Two", "Text": "%PastClipboard%2%"},
    ]
    macros = [{"Name": "Past Clipboard Main", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "6C2E4B80-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Past Clipboards", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
