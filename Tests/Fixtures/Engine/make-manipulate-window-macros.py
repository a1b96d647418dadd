#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros move,
resize, centre, zoom, minimise, restore, select and close the windows titled "Alpha Window",
"Beta Window", "Gamma Window" and "Delta Window" of the front application.

Usage: make-manipulate-window-macros.py OUT FOREIGN_WINDOW
FOREIGN_WINDOW is the number of a window of another program, which the engine-window target
must not take for one of the engine's own.
"""
import plistlib
import sys

GROUP_UID = "5A1E4B00-0000-4000-8000-000000000001"


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def manipulate(action, targeting, name="", h="0", v="0", width="300", height="300", index="-1",
               window_id=None):
    entry = {
        "MacroActionType": "ManipulateWindow",
        "Action": action,
        "Targeting": targeting,
        "WindowName": name,
        "HorizontalExpression": h,
        "VerticalExpression": v,
        "WidthExpression": width,
        "HeightExpression": height,
        "WindowIndexExpression": index,
    }
    if window_id is not None:
        entry["WindowID"] = window_id
    if targeting not in ("QVWindowID", "QVLastWindow"):
        entry["TargetingType"] = "Front"
    return entry


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    out, foreign = sys.argv[1], sys.argv[2]
    arrange = [
        manipulate("MoveAndResize", "NamedWindow", "ALPHA WINDOW", "100", "120", "300", "200"),
        manipulate("MoveWindowTo", "WindowNameContaining", "beta", "600", "50"),
        manipulate("ResizeWindowTo", "WindowNameMatching", "^gam", "220", "110"),
        manipulate("ZoomWindow", "WindowNameContaining", "beta"),
        manipulate("ReallyMinimizeWindow", "WindowNameMatching", "^gam"),
        log("Windows arranged"),
    ]
    tidy = [
        manipulate("MoveWindowBy", "FrontWindow", "", "10", "-20"),
        manipulate("ResizeWindowBy", "NamedWindow", "alpha window", "20", "10"),
        manipulate("UnminimizeWindow", "WindowNameMatching", "^gam"),
        manipulate("CenterWindowAt", "NamedWindow", "Gamma Window", "960", "540"),
        manipulate("CloseWindow", "WindowNameContaining", "delta"),
        log("Windows tidied"),
    ]
    finish = [
        # The front window is the first of the list.
        manipulate("ResizeWindowByPercent", "WindowIndex", index="1", h="50", v="200"),
        manipulate("MoveWindowBy", "WindowIndex", index="0", h="5", v="5"),
        manipulate("MoveWindowBy", "WindowIndex", index="x+", h="5", v="5"),
        manipulate("CenterWindow", "NamedWindow", "gamma window"),
        manipulate("MinimizeWindow", "WindowNameContaining", "BETA"),
        manipulate("SelectWindow", "WindowNameMatching", "^Gam"),
        # Neither the last engine window of the run nor another program's window is the engine's.
        manipulate("MoveWindowTo", "QVLastWindow", h="0", v="0"),
        manipulate("MoveWindowTo", "QVWindowID", h="0", v="0", window_id=foreign),
        log("Windows finished"),
    ]
    restore = [
        manipulate("MinimizeWindow", "WindowNameContaining", "beta"),
        log("Windows restored"),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5A1E4B00-0000-4000-8000-00000000D067",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Windows", "UID": GROUP_UID, "Macros": [
            macro("Arrange", 10, arrange),
            macro("Tidy", 11, tidy),
            macro("Finish", 12, finish),
            macro("Restore", 13, restore),
        ]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
