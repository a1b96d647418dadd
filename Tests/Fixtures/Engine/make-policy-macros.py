#!/usr/bin/env python3
"""Writes PolicyMacros.plist: a macro file, made by a tool that shares no code with the engine,
whose main macro takes a semaphore, pauses, logs, gives the semaphore back and then gives it back
once more, which fails and by default stops the macro before its last action.

Usage: make-policy-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "9A5E0C40-0000-4000-8000-000000000001"
MAIN_UID = "9A5E0C40-0000-4000-8000-0000000000F0"
NEVER_UID = "9A5E0C40-0000-4000-8000-000000000100"


def semaphore(kind):
    return {"MacroActionType": "Semaphore", "SemaphoreAction": kind, "SemaphoreName": "Policy Facts"}


def main():
    main_actions = [
        semaphore("Lock"),
        {"MacroActionType": "Pause", "Time": "1", "Unit": "Hundredths"},
        {"MacroActionType": "Log", "Text": "Policy facts logged"},
        semaphore("Unlock"),
        semaphore("Unlock"),
        {"MacroActionType": "ExecuteMacro", "MacroUID": NEVER_UID, "Asynchronously": False,
         "UseParameter": False},
    ]
    macros = [
        {"Name": "Policy Main", "UID": MAIN_UID, "Triggers": [], "Actions": main_actions},
        {"Name": "Mark Never", "UID": NEVER_UID, "Triggers": [],
         "Actions": [{"MacroActionType": "Comment", "Title": "Never", "Text": "Never"}]},
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "9A5E0C40-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Policy", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
