#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, with a macro group
that F8 switches on and off and that shows its toggling.

Usage: make-toggle-group-macros.py OUT
The group "Toggled Tools" starts off; F8 toggles it, and while it is on F9 logs
"Log: Toggled group ran".
"""
import plistlib
import sys

from macro_file import F8, F9, log, macro, uid


def main():
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(600),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{
            "Name": "Toggled Tools",
            "UID": uid(601),
            "Activate": "ToggleWithTrigger",
            "KeyCode": F8,
            "Modifiers": 0,
            "DisplayToggle": True,
            "Macros": [macro("Toggled macro", 602, F9, [log("Toggled group ran")])],
        }],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
