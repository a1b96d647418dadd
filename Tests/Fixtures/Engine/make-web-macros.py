#!/usr/bin/env python3
"""Writes WebMacros.plist: a macro per URL, open and password-manager action type. Get URL
fetches "data.json" from a loopback server whose port the test puts in the variable "Web Port";
the others hand their items to the desktop's handlers (the test installs its own). Each macro
ends by setting "Web Done" to its own word, so a test knows when it has run.

Usage: make-web-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000051"


def done(word):
    return {"MacroActionType": "SetVariableToText", "Variable": "Web Done", "Text": word}


def main():
    macros = [
        ("Web Get", "5B1F3A70-0000-4000-8000-000000000501", [
            {"MacroActionType": "GetURL", "URL": "http://127.0.0.1:%Variable%Web Port%/data.json",
             "DisplayKind": "Variable", "Variable": "Web JSON"},
        ], "get"),
        ("Web Open URL", "5B1F3A70-0000-4000-8000-000000000502", [
            {"MacroActionType": "OpenURL", "URL": "qvtest:from-the-engine", "IsDefaultApplication": True},
        ], "url"),
        ("Web Open File", "5B1F3A70-0000-4000-8000-000000000503", [
            {"MacroActionType": "Open1File", "Path": "~/WebWork/open me.txt", "IsDefaultApplication": True},
        ], "file"),
        ("Web Selection", "5B1F3A70-0000-4000-8000-000000000504", [
            {"MacroActionType": "OpenFinderSelection", "TargetingType": "Front", "TargetApplication": {}},
        ], "selection"),
        ("Web Pane", "5B1F3A70-0000-4000-8000-000000000505", [
            {"MacroActionType": "SystemPrefPane", "NewFile": "~/Library/PreferencePanes/Gone.prefPane"},
        ], "pane"),
        ("Web 1Password", "5B1F3A70-0000-4000-8000-000000000506", [
            {"MacroActionType": "Open1Password", "BookmarkUID": "U1"},
        ], "bookmark"),
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F051",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Web", "UID": GROUP_UID, "Macros": [
            {"Name": name, "UID": uid, "Triggers": [], "Actions": actions + [done(word)]}
            for name, uid, actions, word in macros]}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
