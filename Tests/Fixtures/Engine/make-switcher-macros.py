#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, with one macro that
opens the application switcher on Command-Tab (the Control and Tab keys) in the given window type.

Usage: make-switcher-macros.py OUT WINDOWTYPE
"""
import plistlib
import sys


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def main():
    out, window_type = sys.argv[1], sys.argv[2]
    switcher = {"MacroActionType": "ProgramSwitcher", "WindowType": window_type, "SortOrder": "SortByUse",
                "ActionUID": 7001}
    hot_key = {"MacroTriggerType": "HotKey", "KeyCode": 48, "Modifiers": 256, "FireType": "Pressed"}
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(900),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Switching", "UID": uid(1), "Macros": [
            {"Name": "Switch", "UID": uid(10), "Triggers": [hot_key], "Actions": [switcher]}]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
