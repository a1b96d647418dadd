#!/usr/bin/env python3
"""Writes ForEachMacros.plist: a macro file whose main macro loops over a range of numbers with
For Each and switches on the loop variable in each pass, made by a tool that shares no code with
the engine. Each case calls a "Pass ..." macro, whose start the engine logs, so a test can tell
which values the variable took.

Usage: make-for-each-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "8E4D9B30-0000-4000-8000-000000000001"
MAIN_UID = "8E4D9B30-0000-4000-8000-0000000000F0"
MARKS = ["1", "2", "3", "4", "Other", "End"]


def mark_uid(index):
    return "8E4D9B30-0000-4000-8000-0000000001%02X" % index


def call(name):
    return {"MacroActionType": "ExecuteMacro", "MacroUID": mark_uid(MARKS.index(name)),
            "Asynchronously": False, "UseParameter": False}


def main():
    cases = [{"ConditionType": "Is", "TestValue": value, "Actions": [call(value)]} for value in ["1", "2", "3", "4"]]
    cases.append({"ConditionType": "Otherwise", "TestValue": "", "Actions": [call("Other")]})
    main_actions = [
        {"MacroActionType": "For", "Variable": "Loop Item",
         "Collections": {"CollectionList": [{"CollectionType": "Range", "StartExpression": "1",
                                             "EndExpression": "1 + 2", "Upwards": True}]},
         "Actions": [{"MacroActionType": "Switch", "Source": "Variable", "Variable": "Loop Item",
                      "CaseEntries": cases}]},
        call("End"),
    ]
    macros = [{"Name": "Loop Main", "UID": MAIN_UID, "Triggers": [], "Actions": main_actions}]
    for index, name in enumerate(MARKS):
        macros.append({"Name": "Pass " + name, "UID": mark_uid(index), "Triggers": [],
                       "Actions": [{"MacroActionType": "Comment", "Title": name, "Text": name}]})
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "8E4D9B30-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "For Each", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
