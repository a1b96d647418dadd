#!/usr/bin/env python3
"""Writes StreamDeckMacros.plist: a macro file whose main macro runs each Stream Deck action,
made by a tool that shares no code with the engine. Its picture is "~/deck.png", which the test
writes; the last action sets "Stream Deck Done", so a test knows when every message is out.

Usage: make-stream-deck-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5D3C0000-0000-4000-8000-000000000001"
MAIN_UID = "5D3C0000-0000-4000-8000-0000000000F0"


def main():
    actions = [
        {"MacroActionType": "StreamDeckShow", "ButtonID": " R1C2 "},
        {"MacroActionType": "StreamDeckShow", "ButtonID": "R2C2", "Alert": True},
        {"MacroActionType": "SetVariableToText", "Variable": "Deck Name", "Text": "Ann"},
        {"MacroActionType": "StreamDeckSetTitle", "ButtonID": "R1C1", "Title": "Hi %Variable%Deck Name%"},
        {"MacroActionType": "StreamDeckSetImage", "ButtonID": "R3C1", "FromType": "File", "Path": "~/deck.png"},
        {"MacroActionType": "StreamDeckSetImage", "ButtonID": "R3C2", "FromType": "Default"},
        {"MacroActionType": "SetVariableToText", "Variable": "Stream Deck Done", "Text": "yes"},
    ]
    macros = [{"Name": "Stream Deck Main", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5D3C0000-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Stream Deck", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
