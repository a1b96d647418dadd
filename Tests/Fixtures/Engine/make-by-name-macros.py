#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, for the pick-by-name
windows that act on the application in front.

Usage: make-by-name-macros.py OUT
"Seed clipboards" (no trigger) copies "older words", "pasted words" and "newest words" in that
order and logs "Log: Seeded"; F8 shows Select Menu by Name for the front application, with
whole paths, and logs "Log: Menu <typed text>"; F9 shows Paste by Name and logs
"Log: Pasted <typed text>".
"""
import sys

from macro_file import F8, F9, log, macro, uid, write


def copy(text):
    return {"MacroActionType": "SetClipboardToText", "Text": text, "JustDisplay": False}


def main():
    macros = [
        {"Name": "Seed clipboards", "UID": uid(10), "Triggers": [],
         "Actions": [copy("older words"), copy("pasted words"), copy("newest words"), log("Seeded")]},
        macro("Pick a menu", 11, F8, [
            {"MacroActionType": "SelectMenuByName", "PromptUID": uid(12), "FullPath": True},
            log("Menu %SelectMenuByNameText%"),
        ]),
        macro("Paste a clipboard", 13, F9, [
            {"MacroActionType": "PasteByName", "PromptUID": uid(14)},
            log("Pasted %PasteByNameText%"),
        ]),
    ]
    write(sys.argv[1], "By name", 600, macros)


if __name__ == "__main__":
    main()
