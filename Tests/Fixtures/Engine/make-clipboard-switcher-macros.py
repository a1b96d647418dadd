#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, for the clipboard
switcher over the application in front.

Usage: make-clipboard-switcher-macros.py OUT
"Seed clipboards" (no trigger) copies "older words", "pasted words" and "newest words" in that
order and logs "Log: Seeded"; F6 opens the clipboard history switcher and logs "Log: History
asked"; F7 opens the named clipboard switcher and logs "Log: Named asked".
"""
import sys

from macro_file import F6, F7, log, macro, uid, write


def copy(text):
    return {"MacroActionType": "SetClipboardToText", "Text": text, "JustDisplay": False}


def main():
    macros = [
        {"Name": "Seed clipboards", "UID": uid(20), "Triggers": [],
         "Actions": [copy("older words"), copy("pasted words"), copy("newest words"), log("Seeded")]},
        macro("History switcher", 21, F6, [{"MacroActionType": "ClipboardHistorySwitcher"}, log("History asked")]),
        macro("Named switcher", 22, F7, [{"MacroActionType": "ClipboardSwitcherCopy"}, log("Named asked")]),
    ]
    write(sys.argv[1], "Switchers", 620, macros)


if __name__ == "__main__":
    main()
