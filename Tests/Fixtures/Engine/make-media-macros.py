#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros play a
sound file on the output "two" (fired by a hot key), speak a sentence, and choose, set and mute
the outputs.

Usage: make-media-macros.py OUT SOUND-FILE
"""
import plistlib
import sys

GROUP_UID = "3ED1A000-0000-4000-8000-000000000001"
KEY_P = 35
COMMAND, OPTION = 0x100, 0x800


def uid(n):
    return "3ED1A000-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def main():
    out, sound = sys.argv[1], sys.argv[2]
    macros = [
        {"Name": "Play Tone", "UID": uid(10), "Actions": [
            {"MacroActionType": "PlaySound", "Path": sound, "DeviceID": "two"},
            log("Tone played"),
        ], "Triggers": [
            {"MacroTriggerType": "HotKey", "KeyCode": KEY_P, "Modifiers": COMMAND | OPTION, "FireType": "Pressed"},
        ]},
        {"Name": "Speak", "UID": uid(11), "Triggers": [], "Actions": [
            {"MacroActionType": "SpeakText", "Text": "Hello from Quavrel", "Voice": "en-us", "Rate": "Quick"},
            log("Spoken"),
        ]},
        {"Name": "Devices", "UID": uid(12), "Triggers": [], "Actions": [
            {"MacroActionType": "SetAudioDevice", "Direction": "Output", "Device": "TWO"},
            {"MacroActionType": "SystemVolume", "Volume": 40},
            {"MacroActionType": "MuteAudioDevice", "Mute": "Toggle", "Device": "OUTPUTDEVICE"},
            {"MacroActionType": "MuteAudioDevice", "Mute": "Mute", "Device": "one"},
            # Fails without stopping the macro.
            {"MacroActionType": "SetAudioDevice", "Direction": "Output", "Device": "nothing"},
            log("Devices set"),
        ]},
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "3ED1A000-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Media", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
