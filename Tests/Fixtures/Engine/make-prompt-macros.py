#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot keys show
an alert and drive the progress panel.

Usage: make-prompt-macros.py OUT
F6 shows an alert and then logs the button that closed it ("Log: After alert Continue"); the
log line never comes when Stop cancels the macro. F7, F8 and F9 display progress 30, 60 and 100,
each then logging "Log: Progress N".
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000401"

# Virtual key codes as the macro file stores them.
F6, F7, F8, F9 = 97, 98, 100, 101


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def hot_key(code):
    return {"MacroTriggerType": "HotKey", "KeyCode": code, "Modifiers": 0, "FireType": "Pressed"}


def macro(name, n, key, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [hot_key(key)], "Actions": actions}


def progress(value):
    return {"MacroActionType": "DisplayProgress", "Title": "Copying", "Progress": str(value)}


def main():
    macros = [
        macro("Alert", 10, F6, [
            {"MacroActionType": "Alert", "Title": "Check the files",
             "Text": "The copy is about to start.", "SoundPath": ""},
            log("After alert %AlertButton%"),
        ]),
        macro("Progress 30", 11, F7, [progress(30), log("Progress 30")]),
        macro("Progress 60", 12, F8, [progress(60), log("Progress 60")]),
        macro("Progress 100", 13, F9, [progress(100), log("Progress 100")]),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(400),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Prompts", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
