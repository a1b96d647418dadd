#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, with a macro for each
clipboard-setting, past-clipboard, switcher and styling action type.

Usage: make-clipboard-action-macros.py OUT IMAGE_PNG FILE
IMAGE_PNG is kept in a macro that puts it on the clipboard as an image, FILE as a file reference.
"""
import plistlib
import sys

GROUP_UID = "C11B0A4D-0000-4000-8000-000000000001"
STASH_UID = "C11B0A4D-0000-4000-8000-000000000050"


def uid(n):
    return "C11B0A4D-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def text(value):
    return {"MacroActionType": "SetClipboardToText", "Text": value, "JustDisplay": False}


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    out, image, path = sys.argv[1], sys.argv[2], sys.argv[3]
    styled = [
        text("make this bold"),
        {"MacroActionType": "ApplyStyle", "StringRangeType": "Last", "First": "4", "Second": "4",
         "Attributes": {"QVFontName": "DejaVu Sans-Bold", "QVFontSize": "FONTSIZE+2"}},
        log("Styled"),
    ]
    named = [
        # The older forms, which load as copies between clipboards.
        {"MacroActionType": "SaveClipboardToNamedClipboard", "Name": STASH_UID, "RedundandDisplayName": "Stash"},
        text("in between"),
        {"MacroActionType": "CopyClipboard", "TargetUseNamedClipboard": True,
         "TargetNamedClipboardUID": uid(51), "TargetNamedClipboardRedundantDisplayName": "Other"},
        {"MacroActionType": "SetClipboardToNamedClipboard", "Name": STASH_UID, "RedundandDisplayName": "Stash"},
        log("Copied back"),
    ]
    flavors = [
        {"MacroActionType": "RemoveClipboardFlavors", "Text": "public.utf8-plain-text"},
        log("Flavours removed"),
    ]
    past = [
        text("one"),
        text("two"),
        text("three"),
        {"MacroActionType": "DeletePastClipboard", "PastExpression": "0"},
        {"MacroActionType": "SetClipboardToPastClipboard", "PastExpression": "1"},
        log("Past set"),
    ]
    picture = [
        # Kept in the macro: an image file would go on the clipboard as a reference to the file.
        {"MacroActionType": "SetClipboardToImage", "Image": open(image, "rb").read()},
        log("Image set"),
    ]
    reference = [
        {"MacroActionType": "SetClipboardToFileReference", "Path": path},
        log("File set"),
    ]
    windows = [
        {"MacroActionType": "ClipboardHistorySwitcher"},
        {"MacroActionType": "ClipboardSwitcherCopy", "SwitcherUnderMouse": True},
        {"MacroActionType": "SetFindPasteboard", "Text": "needle"},
        log("Switchers asked"),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "C11B0A4D-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Clipboards", "UID": GROUP_UID, "Macros": [
            macro("Styled", 10, styled),
            macro("Named", 11, named),
            macro("Flavors", 12, flavors),
            macro("Past", 13, past),
            macro("Picture", 14, picture),
            macro("Reference", 15, reference),
            macro("Windows", 16, windows),
        ]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


main()
