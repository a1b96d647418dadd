#!/usr/bin/env python3
"""Writes ScriptMacros.plist: a macro file whose main macro runs shell scripts from text and from a
file, with input from a variable, results to a variable, the clipboard and a file, one run
asynchronously, a failing older action that goes on, a failure with an error text, and the script
kinds, shortcut and workflow that have no runner on this system. The last action sets "Scripts Done", so a test knows
when every result is in place.

The file script is "~/script-action.sh", which the test writes; the file result goes to
"~/script-output.txt".

Usage: make-script-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "7A3C1D20-0000-4000-8000-000000000001"
MAIN_UID = "7A3C1D20-0000-4000-8000-0000000000F0"


def shell(text, **keys):
    action = {"MacroActionType": "ExecuteShellScript", "UseText": True, "Text": text, "Path": "",
              "HonourFailureSettings": True, "TrimResultsNew": True, "IncludeStdErr": False}
    action.update(keys)
    return action


def main():
    actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Greeting", "Text": "world"},
        {"MacroActionType": "SetVariableToText", "Variable": "Script Input", "Text": "line one\nline two"},
        shell('printf "hello %s from %s" "$QVVAR_Greeting" "$QVINFO_MacroName"', DisplayKind="Variable",
              Variable="Text Result"),
        shell("", UseText=False, Path="~/script-action.sh", DisplayKind="Variable", Variable="File Result"),
        shell("tr a-z A-Z", DisplayKind="Variable", Variable="Upper Result", Source="Variable",
              SourceVariable="Script Input"),
        shell("printf clip-text", DisplayKind="Clipboard"),
        shell("printf file-text", DisplayKind="File", SaveToPath="~/script-output.txt"),
        shell("sleep 30", DisplayKind="Asynchronously"),
        shell("echo err >&2", DisplayKind="Variable", Variable="Err Result", IncludeStdErr=True),
        {"MacroActionType": "SetVariableToText", "Variable": "Empty Result", "Text": "x"},
        shell("true", DisplayKind="Variable", Variable="Empty Result"),
        shell("echo keep", DisplayKind="Variable", Variable="Untrimmed Result", TrimResultsNew=False),
        shell('echo "$0 went wrong." >&2; exit 3', DisplayKind="None", StopOnFailure=False, ActionUID=908),
        shell("", UseText=False, Path="~/no-such-script.sh", DisplayKind="None", StopOnFailure=False,
              ActionUID=909),
        # Saved before failures could stop a macro: exiting 1 does not.
        {"MacroActionType": "ExecuteShellScript", "UseText": True, "Text": "exit 1", "DisplayKind": "None",
         "ActionUID": 901},
        shell("echo 'something broke.' >&2; exit 2", DisplayKind="None", StopOnFailure=False, ActionUID=902),
        {"MacroActionType": "ExecuteAppleScript", "UseText": True, "Text": "return 1", "HonourFailureSettings": True,
         "StopOnFailure": False, "ActionUID": 903},
        {"MacroActionType": "ExecuteJavaScriptForAutomation", "UseText": True, "Text": "1",
         "HonourFailureSettings": True, "StopOnFailure": False, "ActionUID": 904},
        {"MacroActionType": "ExecuteSwift", "UseText": True, "Text": "print(1)", "HonourFailureSettings": True,
         "StopOnFailure": False, "ActionUID": 905},
        {"MacroActionType": "ExecuteShortcut", "Shortcut": "Morning", "ExecuteOrEdit": "Execute",
         "StopOnFailure": False, "ActionUID": 906},
        {"MacroActionType": "ExecuteWorkflow", "Path": "~/flow.workflow", "ActionUID": 907},
        {"MacroActionType": "SetVariableToText", "Variable": "Scripts Done", "Text": "yes"},
    ]
    macros = [{"Name": "Scripts Main", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "7A3C1D20-0000-4000-8000-00000000F001",
        "PreferenceSavedDate": "2026_12_17",
        "MacroGroups": [{"Name": "Scripts", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
