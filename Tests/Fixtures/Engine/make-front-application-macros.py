#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros type,
paste, cut, copy and paste through a named clipboard into the front application, move the
pointer, and move, resize and raise the front application's window titled "Actions Test".

Usage: make-front-application-macros.py OUT
Each macro ends by logging what it did, so a test waits for that line.
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000301"
KEEP_UID = "5A1E4B00-0000-4000-8000-00000000C0DE"


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def insert(kind, text):
    entry = {"MacroActionType": "InsertText", "Action": kind, "Text": text}
    if kind == "ByTyping":
        entry.update({"TargetingType": "Front", "TargetApplication": {}})
    return entry


def named(kind):
    return {"MacroActionType": "ClipboardSwitcherMacroAction", "Action": kind, "Name": KEEP_UID,
            "RedundandDisplayName": "Keep"}


def variable(name, text):
    return {"MacroActionType": "SetVariableToText", "Variable": name, "Text": text}


def use(kind, name):
    return {"MacroActionType": "UseVariable", "Action": kind, "Variable": name}


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    macros = [
        macro("Type", 10, [insert("ByTyping", "A\u00e9%|%b"), log("Typed")]),
        macro("Type X", 11, [insert("ByTyping", "X"), log("Typed X")]),
        macro("Paste", 12, [insert("ByPasting", "P1"), log("Pasted")]),
        macro("Copy", 13, [{"MacroActionType": "CutCopyPaste", "Action": "Copy"}, log("Copied")]),
        macro("Cut To Keep", 14, [named("Cut"), log("Cut to Keep")]),
        macro("Paste From Keep", 15, [named("Paste"), log("Pasted from Keep")]),
        macro("Pointer", 16, [variable("Where", "100,200"), use("SetMouse", "Where"), log("Pointer moved")]),
        macro("Window", 17, [variable("Place", "120,90"), use("SetWindowPosition", "Place"),
                             variable("Size", "WINDOW(Width)+40,300"), use("SetWindowSize", "Size"),
                             log("Window placed")]),
        macro("Raise", 18, [variable("Title", "Actions Test"), use("SetWindowByName", "Title"),
                            log("Window raised")]),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(300),
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Front Application", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
