#!/usr/bin/env python3
"""Writes TextMacros.plist: a macro file with a macro per search-and-replace, regular-expression
search, substring, filter and text-factory action, the older forms of each included, working on
variables and the system clipboard. The main macro runs each in turn and then sets "Text Done", so
a test knows when every result is in place.

Usage: make-text-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000077"
MAIN_UID = "5B1F3A70-0000-4000-8000-0000000077F0"


def variable(name, text):
    return {"MacroActionType": "SetVariableToText", "Variable": name, "Text": text}


def main():
    actions = [
        variable("Text Source", "Order 12-345 shipped to ann@example.com"),
        variable("Old Replace", "one two one"),
        variable("Old Filter", "MiXed"),
        {"MacroActionType": "SearchReplace", "Source": "Variable", "Variable": "Text Source",
         "Action": "CaseSensitiveRegEx", "Search": "(\\w+)@", "Replace": "\\U$1\\E at ", "Which": "All",
         "Destination": "Variable", "DestinationVariable": "Replaced"},
        {"MacroActionType": "SearchReplaceVariable", "Variable": "Old Replace", "Action": "CaseSensitiveString",
         "Search": "one", "Replace": "1"},
        {"MacroActionType": "SearchRegEx", "Source": "Variable", "Variable": "Text Source",
         "Action": "IgnoreCaseRegEx", "Search": "(\\d+)-(\\d+)", "Captures": ["Whole", "First", "Second"]},
        {"MacroActionType": "SearchVariable", "Variable": "Text Source", "Search": "([a-z]+)@",
         "Captures": ["Mail Whole", "User"]},
        {"MacroActionType": "Substring", "Source": "Variable", "Variable": "Text Source", "StringRangeType": "To",
         "First": "5", "Second": "4", "Delete": False, "Destination": "Variable",
         "DestinationVariable": "Sub Result"},
        {"MacroActionType": "Filter", "Source": "Variable", "Variable": "Text Source", "Action": "WordCount",
         "Destination": "Variable", "DestinationVariable": "Word Count"},
        {"MacroActionType": "FilterVariable", "Variable": "Old Filter", "Action": "Uppercase"},
        # Through the system clipboard: put the text there, then the older clipboard forms.
        {"MacroActionType": "Filter", "Source": "Variable", "Variable": "Text Source", "Action": "RemoveStyles",
         "Destination": "Clipboard"},
        {"MacroActionType": "SearchReplaceClipboard", "Action": "CaseSensitiveString", "Search": "shipped",
         "Replace": "sent"},
        {"MacroActionType": "SearchClipboard", "Action": "CaseSensitiveRegEx", "Search": "(\\d+)-",
         "Captures": ["Clip Whole", "Clip Number"]},
        {"MacroActionType": "FilterClipboard", "Action": "Uppercase"},
        {"MacroActionType": "ApplyTextFactory", "Path": "/opt/no-such-editor/Tidy.textfactory"},
        {"MacroActionType": "Filter", "Source": "Clipboard", "Action": "RemoveStyles", "Destination": "Variable",
         "DestinationVariable": "Clip Result"},
    ]
    macros = []
    main_actions = []
    for index, action in enumerate(actions):
        uid = "5B1F3A70-0000-4000-8000-0000000077%02X" % index
        name = "Text %d %s" % (index, action["MacroActionType"])
        macros.append({"Name": name, "UID": uid, "Triggers": [], "Actions": [action]})
        main_actions.append({"MacroActionType": "ExecuteMacro", "MacroUID": uid, "Asynchronously": False,
                             "UseParameter": False})
    main_actions.append(variable("Text Done", "yes"))
    macros.append({"Name": "Text Main", "UID": MAIN_UID, "Triggers": [], "Actions": main_actions})
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F077",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Text", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
