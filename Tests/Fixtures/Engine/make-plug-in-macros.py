#!/usr/bin/env python3
"""Writes PlugInMacros.plist: a macro file whose main macro runs plug-in actions (the folders of
Tests/Fixtures/Actions/PlugIns, which the test installs): one whose parameters reach its script
and whose result goes to a variable, an AppleScript one, one naming a folder that does not
exist and one whose script name leaves its folder. The last action sets "Plug Done", so a test
knows when every result is in place. A second macro, "Answer Back", returns a text, for a caller
that runs it through the HandleIntent bus method.

Usage: make-plug-in-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1E2F30-0000-4000-8000-000000000001"


def plug_in(folder, parameters, **keys):
    action = {"MacroActionType": "PlugIn", "PlugInFolderName": folder, "PlugInParameters": parameters,
              "DisplayKind": "None", "TrimResultsNew": True, "IncludeStdErr": True}
    action.update(keys)
    return action


def main():
    main_actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Needle", "Text": "hay stack"},
        plug_in("Echo Parameters", {"Search Text": "%Variable%Needle%", "Sum": "2+3", "Plain": "as typed",
                                    "Hidden Value": "stored long ago"},
                DisplayKind="Variable", Variable="Plug Result"),
        plug_in("Apple Plug", {}, StopOnFailure=False, ActionUID=911),
        plug_in("Missing Folder", {}, StopOnFailure=False, ActionUID=912),
        plug_in("Slash Script", {}, StopOnFailure=False, ActionUID=913),
        {"MacroActionType": "SetVariableToText", "Variable": "Plug Done", "Text": "yes"},
    ]
    answer_actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Answered", "Text": "%TriggerValue%"},
        {"MacroActionType": "Return", "Text": "answer to %Variable%Answered%"},
    ]
    macros = [
        {"Name": "Plug In Main", "UID": "5B1E2F30-0000-4000-8000-0000000000F0", "Triggers": [],
         "Actions": main_actions},
        {"Name": "Answer Back", "UID": "5B1E2F30-0000-4000-8000-0000000000F1", "Triggers": [],
         "Actions": answer_actions},
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1E2F30-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Plug Ins", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
