#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot key F6
shows the Trigger Macro by Name window offering every macro.

Usage: make-trigger-by-name-macros.py OUT
Besides the F6 macro there are "Say Hello", which logs "Log: Hello <trigger value>", and 24
"Filler NN" macros without triggers, so that an empty search lists nothing (20 or more macros).
"""
import sys

from macro_file import F6, log, macro, uid, write


def main():
    macros = [
        macro("Pick a macro", 10, F6, [{"MacroActionType": "TriggerByName"}]),
        {"Name": "Say Hello", "UID": uid(11), "Triggers": [], "Actions": [log("Hello %TriggerValue%")]},
    ]
    for n in range(24):
        macros.append({"Name": "Filler %02d" % n, "UID": uid(20 + n), "Triggers": [], "Actions": [log("Filler")]})
    write(sys.argv[1], "Trigger by name", 500, macros)


if __name__ == "__main__":
    main()
