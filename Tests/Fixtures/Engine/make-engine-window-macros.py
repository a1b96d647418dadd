#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot keys show
the engine's result windows.

Usage: make-engine-window-macros.py OUT
F6 shows "First line" and "Second line" in the text results window and then logs
"Log: Shown in a window" (the action does not wait for the window). F7 shows "Big" as large
text for the default display period and then logs "Log: Shown large". F8 asks for a search
titled "Find Words" (default text "a b") for the template "https://example.invalid/?q=%search%"
and logs "Log: Searched" once the window has closed. F9 shows the system clipboard with Display
Image and logs "Log: Image shown".
"""
import sys

from macro_file import F6, F7, F8, F9, log, macro, write


def main():
    macros = [
        macro("Results window", 10, F6, [
            {"MacroActionType": "InsertText", "Action": "DisplayWindow", "Text": "First line\nSecond line"},
            log("Shown in a window"),
        ]),
        macro("Large text", 11, F7, [
            {"MacroActionType": "InsertText", "Action": "DisplayLarge", "Text": "Big"},
            log("Shown large"),
        ]),
        macro("Search", 12, F8, [
            {"MacroActionType": "Search", "Title": "Find Words", "URL": "https://example.invalid/?q=%search%",
             "Default": "a b"},
            log("Searched"),
        ]),
        macro("Display image", 13, F9, [
            {"MacroActionType": "DisplayImage"},
            log("Image shown"),
        ]),
    ]
    write(sys.argv[1], "Engine Windows", 500, macros)


if __name__ == "__main__":
    main()
