#!/usr/bin/env python3
"""Writes a macro file with two groups shown in the menu bar: "Icon Group" with its icon alone, a
macro to choose from its menu and one that runs whenever the menu opens; "Title Group" titled by
the variable "Group Title Word", which its macro "Set Title" sets to the value it is run with.
With --later, "Icon Group" has one more macro, "Added Later".

Usage: make-group-status-menus.py OUT [--later]
"""
import plistlib
import sys

from macro_file import log, uid


def main():
    out = sys.argv[1]
    later = "--later" in sys.argv[2:]
    menu = {"MacroTriggerType": "GroupStatusMenu"}
    auto_run = {"MacroTriggerType": "GroupStatusMenu", "AutoRun": True}
    icon_macros = [
        {"Name": "Chosen Item", "UID": uid(7011), "Triggers": [menu], "Actions": [log("chosen from the group menu")]},
        {"Name": "Opener", "UID": uid(7012), "Triggers": [auto_run], "Actions": [log("the group menu opened")]},
    ]
    if later:
        icon_macros.append({"Name": "Added Later", "UID": uid(7013), "Triggers": [menu], "Actions": []})
    set_title = {"MacroActionType": "SetVariableToText", "Variable": "Group Title Word", "Text": "%TriggerValue%"}
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(7902 if later else 7901),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [
            {"Name": "Icon Group", "UID": uid(7001),
             "DisplayInMenuBar": {"Display": True, "IconType": "MacroGroup", "TitleType": "No"},
             "Macros": icon_macros},
            {"Name": "Title Group", "UID": uid(7002),
             "DisplayInMenuBar": {"Display": True, "IconType": "No", "TitleType": "Variable",
                                  "TitleVariable": "Group Title Word", "IncludeAllMacros": False},
             "Macros": [{"Name": "Set Title", "UID": uid(7021), "Triggers": [], "Actions": [set_title]}]},
        ],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
