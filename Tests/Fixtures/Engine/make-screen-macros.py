#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros switch
the display mode, the desktop's appearance, highlight a place on the screen and show the picture on
the clipboard.

Usage: make-screen-macros.py OUT WIDTH,HEIGHT PICTURE FOLDER
WIDTH,HEIGHT is the mode the screen has now, which the last macro switches back to; PICTURE the
desktop picture, centred unscaled over red, and the icon FOLDER gets.
"""
import plistlib
import sys

GROUP_UID = "5C4E0000-0000-4000-8000-000000000001"


def uid(n):
    return "5C4E0000-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    out, original, picture, folder = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5C4E0000-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Screen", "UID": GROUP_UID, "Macros": [
            macro("Small", 10, [{"MacroActionType": "SetScreenResolution", "Screen": "SCREENINDEX(Main)",
                                 "Resolution": "800,600"}, log("Resolution set")]),
            macro("Back", 11, [{"MacroActionType": "SetScreenResolution", "Screen": "SCREENINDEX(Main)",
                                "Resolution": original}, log("Resolution back")]),
            macro("Highlight", 12, [{"MacroActionType": "HiliteLocation", "Style": "Rectangle", "Left": "100",
                                     "Top": "120", "Width": "50", "Height": "40", "Animate": True,
                                     "DisplayTime": "0.5"}, log("Highlight done")]),
            macro("Dark", 13, [{"MacroActionType": "DarkMode", "DarkModeAction": "Dark"}, log("Dark set")]),
            macro("Toggle", 14, [{"MacroActionType": "DarkMode", "DarkModeAction": "Toggle"}, log("Toggled")]),
            macro("Display", 15, [{"MacroActionType": "DisplayImage"},
                                  {"MacroActionType": "SetVariableToText", "Variable": "Shown Window",
                                   "Text": "%LastWindowID%"}, log("Image shown")]),
            macro("Desktop", 16, [{"MacroActionType": "SetDesktopImage", "Scaling": "CenterUnscaled", "Path": picture,
                                   "ScreenArea": {"ScreenAreaType": "ScreenAll"}, "Red": 255, "Green": 0, "Blue": 0},
                                  log("Desktop picture set")]),
            macro("Folder Icon", 17, [{"MacroActionType": "SetFileIcon", "Path": folder, "ImageSource": "File",
                                       "ImagePath": picture}, log("Folder icon set")]),
        ]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
