#!/usr/bin/env python3
"""Writes StandInTriggerMacros.plist: a macro file, made by a tool that shares no code with the
engine, in which two macros each hold one trigger of every type this system cannot watch yet
(so every such type has two triggers), plus a subroutine trigger, which it can, and a macro
"Started" without triggers that a test runs to know the file has been loaded.

Usage: make-stand-in-trigger-macros.py OUT
"""
import datetime
import plistlib
import sys

GROUP_UID = "5B7E2C90-0000-4000-8000-000000000001"


def trigger(name, **keys):
    entry = {"MacroTriggerType": name}
    entry.update(keys)
    return entry


UNAVAILABLE = [
    trigger("Appearance", Appearance="Dark"),
    trigger("Time", ExecuteType="Launch"),
    trigger("Time", ExecuteType="Login"),
    trigger("Wake"),
    trigger("Sleep"),
    trigger("Volume", VolumeName="Backup", FireType="Mounts"),
    trigger("USBDevice", DeviceName="Keyboard", FireType="Attached", VendorID=1452, ProductID=591),
    trigger("FocussedWindow", FocusedWindowType="Changes", Application={"Name": "Editor"}),
    trigger("Gesture", Gesture="↑→", Requirement="UseModifiers", Modifiers=2048),
    trigger("Remote", Name="Office", UID="D2B4C1E0-0000-4000-8000-000000000001"),
    trigger("Display", DisplayCount=2, FireType="Connects"),
    trigger("Power", PowerType="OnBattery", Level=20.5, Since=datetime.datetime(2024, 3, 1, 8, 0)),
    trigger("Space", SpaceType="Changes"),
]


def macro(name, index, triggers):
    return {"Name": name, "UID": "5B7E2C90-0000-4000-8000-0000000000%02X" % index, "Triggers": triggers,
            "Actions": [{"MacroActionType": "Comment", "Title": name, "Text": name}]}


def main():
    macros = [
        macro("Waiting A", 1, UNAVAILABLE + [trigger("Subroutine", Parameters=[], ReturnsValue=False)]),
        macro("Waiting B", 2, UNAVAILABLE),
        macro("Started", 3, []),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B7E2C90-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Stand-In Triggers", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    assert len(UNAVAILABLE) == 13
    main()
