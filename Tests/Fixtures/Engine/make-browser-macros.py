#!/usr/bin/env python3
"""Writes BrowserMacros.plist: a macro file whose main macro drives the browser at the engine's
DevTools endpoint through every browser action type and control command: it opens a window and
"~/browser-form.html" (which the test writes) in a new tab, waits for it, moves between tabs,
sets the title, focuses, fills, resets and fills the text field again, unchecks the check box,
picks a radio button, reads fields and page state into variables, runs page JavaScript, clicks
a link, submits the form, and goes to the page again by URL. The last action sets "Browser Done", so a test knows when
every result is in place.

Usage: make-browser-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "7A3C1D20-0000-4000-8000-000000000B01"
MAIN_UID = "7A3C1D20-0000-4000-8000-000000000BF0"
CHROME = {"WebBrowser": "Google Chrome"}


def control(command, argument=""):
    return dict(MacroActionType="SafariControl", Command=command, Argument=argument, **CHROME)


def read(variable, field):
    return dict(MacroActionType="SetVariableToSafariField", Variable=variable, Field=field, **CHROME)


def main():
    actions = [
        {"MacroActionType": "ExecuteShellScript", "UseText": True, "Path": "", "TrimResultsNew": True,
         "Text": 'printf "file://%s/browser-form.html" "$HOME"', "DisplayKind": "Variable",
         "Variable": "Page URL"},
        {"MacroActionType": "SetVariableToText", "Variable": "Who", "Text": "the \"engine\" \u00e9"},
        control("NewWindow"),
        control("NewTab", "%Variable%Page URL%"),
        control("WaitForComplete", "0"),
        # Two tabs in the window: next and previous come back to the form.
        control("NextTab"),
        control("PreviousTab"),
        control("SetTitle", "  Titled by %Variable%Who%  "),
        control("FocusField", "document.forms[0][0]"),
        control("SelectField", "//textarea[@name='who']"),
        dict(MacroActionType="SetSafariFieldToText", Text="discard me", Field="//textarea[@name='who']", **CHROME),
        control("ResetForm", "document.forms[0]"),
        read("After Reset", "document.forms[0][0]"),
        dict(MacroActionType="SetSafariFieldToText", Text="typed by %Variable%Who%", Field="//textarea[@name='who']",
             **CHROME),
        dict(MacroActionType="SetSafariCheckbox", Value="1-1", Field="document.forms[0].box", **CHROME),
        dict(MacroActionType="SetSafariRadio", Value="a", Field="//input[@name='pick']", **CHROME),
        read("Field Read", "document.forms[0][0]"),
        read("Page State", "({value: document.title + ' ' + document.forms[0].box.checked})"),
        {"MacroActionType": "ExecuteJavaScript", "UseText": True, "Path": "", "HonourFailureSettings": True,
         "UseModernSyntax": True, "IncludedVariables": ["Who"], "DisplayKind": "Variable", "Variable": "Page Script",
         "TrimResultsNew": True, "Text": "return document.activeElement.name + ' ' + qvvar.Who;", **CHROME},
        control("ClickLink", "Go On"),
        read("Clicked", "({value: location.hash})"),
        control("SubmitForm", "document.forms[0]"),
        control("WaitForComplete", "0"),
        read("Submitted", "({value: document.title + location.search})"),
        control("SetDocumentURL", "%Variable%Page URL%?again"),
        control("WaitForComplete", "0"),
        read("Again", "({value: document.title + location.search})"),
        # Tabs keep DevTools' order, so which of the two is the form is not known here.
        control("SelectTab", "1+1"),
        {"MacroActionType": "SetVariableToText", "Variable": "Browser Done", "Text": "yes"},
    ]
    for number, action in enumerate(actions, start=801):
        action["ActionUID"] = number
    macros = [{"Name": "Browser Main", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "7A3C1D20-0000-4000-8000-00000000FB01",
        "PreferenceSavedDate": "2026_12_18",
        "MacroGroups": [{"Name": "Browser", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
