#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot key F8
starts Prompt for Screen Rectangle into the variable "Picked Rect" and then logs
"Log: Picked <value>"; an Escape cancels the macro before it logs. A second macro on Escape
itself logs "Log: Escape fired", to show that the picker keeps it from firing. F9 starts a
picker whose action times out after half a second, aborting its macro. With "launch", a further
macro starts a rectangle picker as soon as the engine has started (no key needed, for a test whose
own client holds the keyboard) and logs its value the same way.

Usage: make-rect-macros.py OUT [launch]
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000701"

# Virtual key codes as the macro file stores them.
F8 = 100
F9 = 101
ESCAPE = 53


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def hot_key(code):
    return [{"MacroTriggerType": "HotKey", "KeyCode": code, "Modifiers": 0, "FireType": "Pressed"}]


def main():
    macros = [
        {"Name": "Pick a rectangle", "UID": uid(10), "Triggers": hot_key(F8),
         "Actions": [{"MacroActionType": "PromptForRect", "InputType": "Rect", "Variable": "Picked Rect"},
                     {"MacroActionType": "Log", "Text": "Picked %Variable%Picked Rect%"}]},
        {"Name": "Pick with a time-out", "UID": uid(12), "Triggers": hot_key(F9),
         "Actions": [{"MacroActionType": "PromptForRect", "InputType": "Point", "Variable": "Picked Rect",
                      "TimeOutPeriod": 3, "TimeOutAbortsMacro": True},
                     {"MacroActionType": "Log", "Text": "Timed out picker went on"}]},
        {"Name": "On Escape", "UID": uid(11), "Triggers": hot_key(ESCAPE),
         "Actions": [{"MacroActionType": "Log", "Text": "Escape fired"}]},
    ]
    if "launch" in sys.argv[2:]:
        macros.append(
            {"Name": "Pick at launch", "UID": uid(13), "Triggers": [{"MacroTriggerType": "Time", "ExecuteType": "Launch"}],
             "Actions": [{"MacroActionType": "PromptForRect", "InputType": "Rect", "Variable": "Picked Rect"},
                         {"MacroActionType": "Log", "Text": "Picked %Variable%Picked Rect%"}]})
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(500),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Rectangles", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
