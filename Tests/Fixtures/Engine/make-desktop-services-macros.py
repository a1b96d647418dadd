#!/usr/bin/env python3
"""Writes DesktopServicesMacros.plist: one macro that opens a new mail in the composer, sets a
mail status, sends an SMS (not stopping the macro on its failure), creates a calendar event,
gets the location into "Desktop Where", then sets "Desktop Done" to "yes", so a test knows when
everything has run. Made by a tool that shares no code with the engine.

Usage: make-desktop-services-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000112"
MAIN_UID = "5B1F3A70-0000-4000-8000-000000001121"


def main():
    actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Desktop Who", "Text": "bob@y.org"},
        {"MacroActionType": "MailSendMessage", "Operation": "New", "SendNow": False,
         "To": '"Ann \\"A\\" Lee" <ann@x.org>, %Variable%Desktop Who%', "Cc": "", "Bcc": "",
         "Subject": "Minutes\nBcc: mallory@x.org", "From": "", "Content": "Dear all,\r\nsee you.",
         "Attachment": "", "Signature": "none"},
        {"MacroActionType": "SetMailStatus", "Command": "Flagged", "Value": "0.5"},
        {"MacroActionType": "SendSMS", "To": "Ann", "Content": "On my way", "StopOnFailure": False},
        {"MacroActionType": "CreateCalendarEvent", "Calendar": "Work", "Title": "Review",
         "Location": "", "StartDate": "TIME()+3600", "EndDate": "2", "DurationKind": "Hours",
         "AllDay": False, "RecurringKind": "None", "URL": "", "Description": "", "Alarm": "10",
         "AlarmKind": "Minutes"},
        {"MacroActionType": "GetLocation", "DisplayKind": "Variable", "Variable": "Desktop Where"},
        {"MacroActionType": "SetVariableToText", "Variable": "Desktop Done", "Text": "yes"},
    ]
    macros = [{"Name": "Desktop Services", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F112",
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Desktop Services", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
