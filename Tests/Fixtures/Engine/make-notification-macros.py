#!/usr/bin/env python3
"""Writes NotificationMacros.plist: one macro that shows a Display Notification, a legacy Growl
notification, runs an action that fails with notify-on-failure (Read File of a missing file,
not stopping the macro), sends one push message, then sets "Notify Done" to "yes", so a test
knows when everything has gone out. Made by a tool that shares no code with the engine.

Usage: make-notification-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5B1F3A70-0000-4000-8000-000000000071"
MAIN_UID = "5B1F3A70-0000-4000-8000-000000000701"


def main():
    actions = [
        {"MacroActionType": "SetVariableToText", "Variable": "Notify Who", "Text": "Ann"},
        {"MacroActionType": "Notification", "Title": "Hello %Variable%Notify Who%",
         "Subtitle": "From the engine", "Text": "Text with <b> & more", "SoundName": "message-new-instant"},
        {"MacroActionType": "Growl", "Title": "Growl title", "Text": "Growl text"},
        {"MacroActionType": "ReadFile", "Destination": "Variable", "Variable": "Notify Missing",
         "Source": "~/no-such-folder/missing.txt", "NotifyOnFailure": True, "StopOnFailure": False},
        {"MacroActionType": "SendPushoverNotification", "Token": "azGDORePK8gMaC0QOYAMyEEuzJnyUi",
         "User": "uQiRzpo4DXghDmr9QzzfQu27cmVRsG", "Device": "", "Title": "Engine push",
         "Message": "Pushed for %Variable%Notify Who%", "MessageKind": "HTML", "Priority": 1,
         "URL": "", "URLTitle": "", "Sound": "", "SoundTitle": "User Default"},
        {"MacroActionType": "SetVariableToText", "Variable": "Notify Done", "Text": "yes"},
    ]
    macros = [{"Name": "Notify Main", "UID": MAIN_UID, "Triggers": [], "Actions": actions}]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5B1F3A70-0000-4000-8000-00000000F071",
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Notifications", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(sys.argv[1], "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
