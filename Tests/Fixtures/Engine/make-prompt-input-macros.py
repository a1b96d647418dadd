#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot key F6
asks for seven variables in a Prompt for User Input window (a text, a password, a check box, a
menu, a slider, a colour and a date) and then writes their values, one "name=value" line each,
to the file DESTINATION and logs "Log: Prompt input written OK". A cancel button stops the
macro before it writes anything. F7 asks for one text under a title and a prompt of a million
characters each.

Usage: make-prompt-input-macros.py OUT DESTINATION
"""
import sys

from macro_file import F6, F7, log, macro, write

VARIABLES = [
    ("PFUI Text", "", None),
    ("PFUI PW", "", None),
    ("PFUI Box", "0|1", None),
    ("PFUI Menu", "red|green|blue", None),
    ("PFUI Slider", "0,5,10,1", "Slider"),
    ("PFUI Colour", "255,0,0", "Color"),
    ("PFUI Date", "1700000000", "Date"),
]


def variable(name, default, kind):
    entry = {"Variable": name, "Default": default}
    if kind:
        entry["Type"] = kind
    return entry


def main():
    lines = "".join("%s=%%Variable%%%s%%\n" % (name, name) for name, _, _ in VARIABLES)
    actions = [
        {"MacroActionType": "PromptForUserInput", "Title": "Your details",
         "Prompt": "Fill in every field.",
         "Variables": [variable(*v) for v in VARIABLES],
         "Buttons": [{"Button": "OK"}, {"Button": "Cancel", "Cancel": True}]},
        {"MacroActionType": "WriteFile", "Source": "Text", "Text": lines, "Destination": sys.argv[2],
         "Format2": "PlainText", "Format": "PlainText", "Encoding": "UTF8", "Append": False},
        log("Prompt input written %PromptButton%"),
    ]
    huge = [
        {"MacroActionType": "PromptForUserInput", "Title": "Huge title " + "t" * 1000000,
         "Prompt": "Huge prompt " + "p" * 1000000, "Variables": [variable("PFUI Huge", "", None)],
         "Buttons": [{"Button": "OK"}, {"Button": "Cancel", "Cancel": True}]},
    ]
    write(sys.argv[1], "Prompt input", 500,
          [macro("Prompt for input", 10, F6, actions), macro("Huge prompt", 11, F7, huge)])


if __name__ == "__main__":
    main()
