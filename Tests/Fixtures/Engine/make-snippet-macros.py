#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot key F7
shows a Prompt for Snippet window with two one-line fields and types the rebuilt snippet into
the front window, then logs "Log: Snippet typed OK".

Usage: make-snippet-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000601"

# Virtual key code of F7 as the macro file stores it.
F7 = 98


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def main():
    actions = [
        {"MacroActionType": "PromptForSnippet", "Title": "Greeting", "Text": "Dear %Ask:friend%, from %Ask%!",
         "DisplayKind": "Typing"},
        {"MacroActionType": "Log", "Text": "Snippet typed %PromptButton%"},
    ]
    macros = [{"Name": "Snippet", "UID": uid(10),
               "Triggers": [{"MacroTriggerType": "HotKey", "KeyCode": F7, "Modifiers": 0, "FireType": "Pressed"}],
               "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(500),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Snippets", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
