#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot keys show
the file panel and the list prompt.

Usage: make-file-prompt-macros.py OUT FOLDER
F6 asks for files in FOLDER (panel title "Pick the inputs") into the variable Chosen, then logs
"Log: Files chosen". F7 offers two lines with Prompt With List, then logs "Log: Listed".
"""
import sys

from macro_file import F6, F7, log, macro, uid, write


def main():
    folder = sys.argv[2]
    macros = [
        macro("Choose files", 10, F6, [
            {"MacroActionType": "PromptForFile", "FileType": "Files", "Variable": "Chosen",
             "Parameter": "txt", "WindowTitle": "Pick the inputs", "Location": folder},
            log("Files chosen"),
        ]),
        macro("Choose a line", 11, F7, [
            {"MacroActionType": "PromptWithList", "PromptUID": uid(12), "Source": "Text",
             "Text": "Safari\nMail", "Destination": "Variable", "DestinationVariable": "Line"},
            log("Listed"),
        ]),
    ]
    write(sys.argv[1], "File prompts", 500, macros)


if __name__ == "__main__":
    main()
