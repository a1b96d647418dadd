#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros click,
drag, scroll and type into a test window, switch the keyboard layout and switch users.

Usage: make-keyboard-mouse-macros.py OUT PATTERN_PNG
The window's client origin is in the variables WinX and WinY when the macros run; PATTERN_PNG is
a picture the window draws.
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000002"


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def click(h, v, count=1, button=0, drag="None", dh="0", dv="0", restore=False, relative="Absolute"):
    return {
        "MacroActionType": "MouseMoveAndClick",
        "Action": "Click" if restore else "MoveAndClick",
        "ClickCount": count,
        "Button": button,
        "Relative": relative,
        "RelativeCorner": "TopLeft",
        "HorizontalPositionExpression": h,
        "VerticalPositionExpression": v,
        "Modifiers": 0,
        "MouseDrag": drag,
        "DragHorizontalPosition": dh,
        "DragVerticalPosition": dv,
        "RestoreMouseLocation": restore,
        "Fuzz": 15,
        "DisplayMatches": False,
    }


def keystroke(code, modifiers):
    return {"MacroActionType": "SimulateKeystroke", "KeyCode": code, "Modifiers": modifiers,
            "ReleaseAll": False, "TargetingType": "Front", "TargetApplication": {}}


def modifiers(mask, press):
    return {"MacroActionType": "SimulateModifiers", "Modifiers": mask, "Press": press}


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    out, pattern = sys.argv[1], sys.argv[2]
    at_pattern = click("0", "0", relative="Image")
    at_pattern.update({"RelativeCorner": "Center", "ImageSource": "File", "ImagePath": pattern,
                       "ImageSelection": "Best", "ScreenArea": {"ScreenAreaType": "ScreenAll"}})
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5A1E4B00-0000-4000-8000-00000000D069",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Keyboard and Mouse", "UID": GROUP_UID, "Macros": [
            macro("Clicks", 30, [
                click("WinX+20", "WinY+20"),
                click("WinX+40", "WinY+20", count=2),
                click("WinX+60", "WinY+20", count=3),
                click("WinX+80", "WinY+20", button=1),
                click("WinX+20", "WinY+60", drag="Relative", dh="50"),
                click("WinX+100", "WinY+100", drag="Hold"),
                click("0", "0", count=-1),
                log("Clicks done"),
            ]),
            macro("Restore", 31, [click("WinX+150", "WinY+20", restore=True), log("Restore done")]),
            macro("Scroll", 32, [{"MacroActionType": "ScrollWheelEvent", "ScrollAmountExpression": "25",
                                  "ScrollDirection": "Down"}, log("Scroll done")]),
            macro("Keys", 33, [keystroke(0, 0x200), modifiers(0x800, "PressAndHold"),
                               modifiers(0x800, "Release"), log("Keys done")]),
            macro("Pattern", 34, [at_pattern, log("Pattern done")]),
            macro("Layout", 35, [{"MacroActionType": "SetKeyboardLayout", "KeyboardLayoutID": "de",
                                  "KeyboardLayoutName": "German"}, log("Layout done")]),
            macro("Switch", 36, [{"MacroActionType": "FastUserSwitch", "UserName": "otheruser"},
                                 log("Switch done")]),
        ]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
