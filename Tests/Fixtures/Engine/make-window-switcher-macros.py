#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, with a macro that
opens the window switcher on Command-grave (the Control and grave keys), one that opens the
application launcher, over the installed applications, on Command-space, and one that shows the
Trigger Macro by Name window on F6.

Usage: make-window-switcher-macros.py OUT
"""
import plistlib
import sys


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def main():
    out = sys.argv[1]
    switcher = {"MacroActionType": "WindowSwitcher", "ActionUID": 7101}
    hot_key = {"MacroTriggerType": "HotKey", "KeyCode": 50, "Modifiers": 256, "FireType": "Pressed"}
    launcher = {"MacroActionType": "ApplicationLauncher", "ActionUID": 7102, "ApplicationMask": 1}
    launcher_key = {"MacroTriggerType": "HotKey", "KeyCode": 49, "Modifiers": 256, "FireType": "Pressed"}
    by_name_key = {"MacroTriggerType": "HotKey", "KeyCode": 97, "Modifiers": 0, "FireType": "Pressed"}
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(901),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Windows", "UID": uid(2), "Macros": [
            {"Name": "Windows", "UID": uid(20), "Triggers": [hot_key], "Actions": [switcher]},
            {"Name": "Launcher", "UID": uid(21), "Triggers": [launcher_key], "Actions": [launcher]},
            {"Name": "Pick a macro", "UID": uid(22), "Triggers": [by_name_key],
             "Actions": [{"MacroActionType": "TriggerByName", "ActionUID": 7103}]}]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
