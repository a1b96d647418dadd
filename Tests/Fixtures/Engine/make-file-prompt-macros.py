#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot keys show
the file panel and the list prompt.

Usage: make-file-prompt-macros.py OUT FOLDER
F6 asks for files in FOLDER (panel title "Pick the inputs") into the variable Chosen, then logs
"Log: Files chosen". F7 offers two lines with Prompt With List, then logs "Log: Listed".
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000501"

# Virtual key codes as the macro file stores them.
F6, F7 = 97, 98


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def hot_key(code):
    return {"MacroTriggerType": "HotKey", "KeyCode": code, "Modifiers": 0, "FireType": "Pressed"}


def macro(name, n, key, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [hot_key(key)], "Actions": actions}


def main():
    folder = sys.argv[2]
    macros = [
        macro("Choose files", 10, F6, [
            {"MacroActionType": "PromptForFile", "FileType": "Files", "Variable": "Chosen",
             "Parameter": "txt", "WindowTitle": "Pick the inputs", "Location": folder},
            log("Files chosen"),
        ]),
        macro("Choose a line", 11, F7, [
            {"MacroActionType": "PromptWithList", "PromptUID": uid(12), "Source": "Text",
             "Text": "Safari\nMail", "Destination": "Variable", "DestinationVariable": "Line"},
            log("Listed"),
        ]),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(500),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "File prompts", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
