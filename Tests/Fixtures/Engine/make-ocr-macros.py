#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros read the
text of the front window with each kind of OCR language into variables, and test it with the OCR
condition.

Usage: make-ocr-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "0C8A0000-0000-4000-8000-000000000001"


def uid(n):
    return "0C8A0000-0000-4000-8000-%012d" % n


def read(language, variable, n):
    return {"Name": "Read " + variable, "UID": uid(n), "Triggers": [], "Actions": [
        {"MacroActionType": "OCRImage", "Language": language, "ImageSource": "Screen",
         "ImageScreenArea": {"ScreenAreaType": "WindowFront"}, "DisplayKind": "Variable", "Variable": variable},
        {"MacroActionType": "Log", "Text": "Read into " + variable},
    ]}


def main():
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "0C8A0000-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "OCR", "UID": GROUP_UID, "Macros": [
            read("Languages/eng", "Named", 10),
            read("Apple Text Recognition", "System", 11),
            # Not in the data folder: the engine downloads it first.
            read("Languages/engcopy", "Downloaded", 12),
            {"Name": "Check Text", "UID": uid(13), "Triggers": [], "Actions": [
                {"MacroActionType": "IfThenElse",
                 "Conditions": {"ConditionList": [
                     {"ConditionType": "OCR", "Language": "Languages/eng", "ImageSource": "Screen",
                      "ImageScreenArea": {"ScreenAreaType": "WindowFront"}, "OCRConditionType": "Contains",
                      "ConditionResult": "reads this"}], "ConditionListMatch": "All"},
                 "ThenActions": [{"MacroActionType": "Log", "Text": "Text seen"}],
                 "ElseActions": [{"MacroActionType": "Log", "Text": "Text not seen"}]},
            ]},
        ]}],
    }
    with open(sys.argv[1], "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
