#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot keys show
an alert and drive the progress panel.

Usage: make-prompt-macros.py OUT
F6 shows an alert and then logs the button that closed it ("Log: After alert Continue"); the
log line never comes when Stop cancels the macro. F7, F8 and F9 display progress 30, 60 and 100,
each then logging "Log: Progress N".
"""
import sys

from macro_file import F6, F7, F8, F9, log, macro, write


def progress(value):
    return {"MacroActionType": "DisplayProgress", "Title": "Copying", "Progress": str(value)}


def main():
    macros = [
        macro("Alert", 10, F6, [
            {"MacroActionType": "Alert", "Title": "Check the files",
             "Text": "The copy is about to start.", "SoundPath": ""},
            log("After alert %AlertButton%"),
        ]),
        macro("Progress 30", 11, F7, [progress(30), log("Progress 30")]),
        macro("Progress 60", 12, F8, [progress(60), log("Progress 60")]),
        macro("Progress 100", 13, F9, [progress(100), log("Progress 100")]),
    ]
    write(sys.argv[1], "Prompts", 400, macros)


if __name__ == "__main__":
    main()
