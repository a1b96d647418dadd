#!/usr/bin/env python3
# Writes the macro file the command-line program's tests start the engine on, as another
# program writes property lists: a group "Tools" with the macros the tests call by name.
#   write-macro-file.py OUT
import plistlib
import sys


def macro(name, number, actions):
    return {"Name": name, "UID": "5A1E0C00-0000-4000-8000-%012d" % number, "Actions": actions, "Triggers": []}


def action(kind, **keys):
    return dict(MacroActionType=kind, **keys)


root = {
    "MacroDefaultsVersion": 1,
    "MacroPreferencesVersion": 1,
    "PreferenceSaveUUID": "5A1E0C00-0000-4000-8000-00000000F001",
    "MacroGroups": [
        {
            "Name": "Tools",
            "UID": "5A1E0C00-0000-4000-8000-000000000100",
            "Macros": [
                macro("Echo", 1, [action("Return", Text="%TriggerValue%")]),
                macro("Slow", 2, [action("Pause", Time="3"), action("Log", Text="Slow has finished")]),
                macro("Twin", 3, [action("Log", Text="first twin")]),
                macro("Twin", 4, [action("Log", Text="second twin")]),
                macro("Quiet", 5, [action("Log", Text="Quiet ran with %TriggerValue%")]),
            ],
        }
    ],
}
with open(sys.argv[1], "wb") as out:
    plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)
