#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose keyboard
triggers the editor's recording fields must keep from firing while they record.

Usage: make-recording-field-macros.py OUT HOTFILE TYPEDFILE [GESTUREFILE]
Control+Alt+K (the file's Command-Option-K) runs "Hot Key K", which appends "hot" to HOTFILE;
typing ";;q" runs "Typed Q", which appends "typed" to TYPEDFILE. With GESTUREFILE, a drag with
the middle button right, then up, runs "Gesture Right Up", which appends "gesture" to it.
"""
import sys

from macro_file import uid, write

K = 40


def append(text, path):
    return {"MacroActionType": "WriteFile", "Source": "Text", "Text": text + "\n", "Destination": path,
            "Format2": "PlainText", "Format": "PlainText", "Encoding": "UTF8", "Append": True}


def main():
    hot = {"Name": "Hot Key K", "UID": uid(10),
           "Triggers": [{"MacroTriggerType": "HotKey", "KeyCode": K, "Modifiers": 0x100 | 0x800,
                         "FireType": "Pressed"}],
           "Actions": [append("hot", sys.argv[2])]}
    typed = {"Name": "Typed Q", "UID": uid(11),
             "Triggers": [{"MacroTriggerType": "TypedString", "TypedString": ";;q", "SimulateDeletes": False}],
             "Actions": [append("typed", sys.argv[3])]}
    macros = [hot, typed]
    if len(sys.argv) > 4:
        macros.append({"Name": "Gesture Right Up", "UID": uid(12),
                       "Triggers": [{"MacroTriggerType": "Gesture", "Gesture": "\u2192\u2191",
                                     "Requirement": "UseMouse", "Button": 3}],
                       "Actions": [append("gesture", sys.argv[4])]})
    write(sys.argv[1], "Recording", 700, macros)


if __name__ == "__main__":
    main()
