#!/usr/bin/env python3
"""Writes VariableMacros.plist: a macro file whose main macro runs one action of each variable,
JSON, dictionary and keychain type, made by a tool that shares no code with the engine. The
password it stores is read back into another variable; the last action sets "Variables Done", so
a test knows when every result is in place.

Usage: make-variable-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000001"
MAIN_UID = "5B1F3A70-0000-4000-8000-0000000000F0"
SERVICE = "Quavrel Engine Test"


def main():
    actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Text Result", "Text": "a,b,c"},
        {"MacroActionType": "SetVariableToText", "Variable": "Text Result[2]", "Text": "x"},
        {"MacroActionType": "SetVariableToText", "Variable": "Text Result", "Text": "!", "Where": "Append"},
        {"MacroActionType": "SetVariableToCalculation", "Variable": "Calculation Result", "Text": "2/3",
         "UseFormat": True, "Format": "0.00"},
        {"MacroActionType": "SetVariablesToJSON", "Prefix": "Engine", "Text": '{"Name": "Ann", "Tags": ["a", "b"]}'},
        {"MacroActionType": "SetDictionaryToJSON", "Dictionary": "Engine Dictionary", "Text": '{"Colour": "red"}'},
        {"MacroActionType": "SetJSONValue", "Target": "Engine Document.person.name", "Text": "Bo"},
        {"MacroActionType": "SetDictionaryValue", "Dictionary": "Engine Dictionary", "Key": "Size",
         "Value": "%Variable%EngineName% large"},
        {"MacroActionType": "SetKeychainPasswordToText", "PasswordName": SERVICE, "PasswordAccount": "ann",
         "Text": "engine %Variable%EngineName% secret"},
        {"MacroActionType": "SetVariableToKeychainPassword", "Variable": "Read Back", "PasswordName": SERVICE,
         "PasswordAccount": "ann"},
        {"MacroActionType": "SetVariableToText", "Variable": "Variables Done", "Text": "yes"},
    ]
    macros = [{"Name": "Variables Main", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Variables", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
