#!/usr/bin/env python3
"""Writes ControlFlowMacros.plist: a macro file with nested control flow, made by a tool that
shares no code with the engine. Each branch calls a "Mark ..." macro, whose start the engine
logs, so a test can tell which branches ran.

Usage: make-control-flow-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "7D3C8A20-0000-4000-8000-000000000001"
MAIN_UID = "7D3C8A20-0000-4000-8000-0000000000F0"
MARKS = ["Then", "Else", "Loop", "Never", "Case", "Otherwise", "Caught", "Not Caught", "End"]


def mark_uid(index):
    return "7D3C8A20-0000-4000-8000-0000000001%02X" % index


def call(name):
    return {"MacroActionType": "ExecuteMacro", "MacroUID": mark_uid(MARKS.index(name)),
            "Asynchronously": False, "UseParameter": False}


def calculation(text):
    return {"ConditionList": [{"ConditionType": "Calculation", "Text": text}], "ConditionListMatch": "All"}


def main():
    main_actions = [
        {"MacroActionType": "IfThenElse", "Conditions": calculation("2 > 1"),
         "ThenActions": [{"MacroActionType": "Group", "Actions": [call("Then")]}],
         "ElseActions": [call("Else")]},
        {"MacroActionType": "Until", "Conditions": {"ConditionList": [], "ConditionListMatch": "All"},
         "Actions": [call("Loop")], "ActionListDisclosed": False},
        {"MacroActionType": "While", "Conditions": calculation("0"), "Actions": [call("Never")]},
        {"MacroActionType": "Switch", "Source": "Text", "Text": "apple pie",
         "CaseEntries": [{"ConditionType": "Contains", "TestValue": "apple", "Actions": [call("Case")]},
                         {"ConditionType": "Otherwise", "TestValue": "", "Actions": [call("Otherwise")]}]},
        {"MacroActionType": "TryCatch",
         "TryActions": [{"MacroActionType": "Throw", "Text": "planned failure"}, call("Not Caught")],
         "CatchActions": [call("Caught")]},
        {"MacroActionType": "Comment", "Title": "Done", "Text": "Everything above has run."},
        call("End"),
    ]
    macros = [{"Name": "Flow Main", "UID": MAIN_UID, "Triggers": [], "Actions": main_actions}]
    for index, name in enumerate(MARKS):
        macros.append({"Name": "Mark " + name, "UID": mark_uid(index), "Triggers": [],
                       "Actions": [{"MacroActionType": "Comment", "Title": name, "Text": name}]})
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "7D3C8A20-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Control Flow", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
