#!/usr/bin/env python3
"""Writes FileMacros.plist: a macro file with a macro per File operation (Reveal aside, which
needs a file manager) and per folder, path and attribute action, all working on the tree
"~/FileWork" that the test makes. The main macro runs each in turn and then sets "Files Done", so
a test knows when every result is on disk.

Usage: make-file-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000021"
MAIN_UID = "5B1F3A70-0000-4000-8000-0000000002F0"
W = "~/FileWork/"


def file_action(operation, source, destination="", output=None):
    action = {"MacroActionType": "File", "Operation": operation, "Source": W + source,
              "Destination": destination}
    if output is not None:
        action["OutputPath"] = output
    return action


def main():
    actions = [
        file_action("CreateUnique", "made.txt", output="Made First"),
        file_action("CreateUnique", "made.txt", output="Made Second"),
        file_action("OnlyRename", "rename-me.txt", "renamed.txt"),
        file_action("OnlyMove", "move-me.txt", W + "folder"),
        file_action("Move", "move-rename.txt", W + "folder/moved.txt"),
        file_action("Copy", "tree", W + "tree copied"),
        file_action("Duplicate", "duplicate-me.txt"),
        file_action("Trash", "trash-me.txt"),
        file_action("Delete", "delete-me.txt"),
        file_action("RecursiveDelete", "delete-tree"),
        {"MacroActionType": "NewFolder", "Destination": W + "new/deeper", "CreateIntermediate": True},
        {"MacroActionType": "SplitPath", "Path": W + "b.tar.gz", "Parent": "Split Parent",
         "FileName": "Split Name", "BaseName": "Split Base", "Extension": "Split Extension"},
        {"MacroActionType": "SetFileAttribute", "Attribute": "ModificationDate", "Path": W + "renamed.txt",
         "Text": "1600000000"},
        {"MacroActionType": "GetFileAttribute", "Attribute": "ModificationDate", "Path": W + "renamed.txt",
         "Variable": "Got Date"},
    ]
    macros = []
    main_actions = []
    for index, action in enumerate(actions):
        uid = "5B1F3A70-0000-4000-8000-0000000003%02X" % index
        name = "File %d %s %s" % (index, action["MacroActionType"], action.get("Operation", ""))
        macros.append({"Name": name.strip(), "UID": uid, "Triggers": [], "Actions": [action]})
        main_actions.append({"MacroActionType": "ExecuteMacro", "MacroUID": uid, "Asynchronously": False,
                             "UseParameter": False})
    main_actions.append({"MacroActionType": "SetVariableToText", "Variable": "Files Done", "Text": "yes"})
    macros.append({"Name": "Files Main", "UID": MAIN_UID, "Triggers": [], "Actions": main_actions})
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F021",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Files", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
