#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros run every
system action, switch the network location and press hardware keys in each press style.

Usage: make-system-action-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "5A1E4C00-0000-4000-8000-000000000002"


def uid(n):
    return "5A1E4C00-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def system(name):
    return {"MacroActionType": "SystemAction", "SystemAction": name}


def hardware_key(key, press=None, modifiers=None):
    action = {"MacroActionType": "SimulateHardwareKey", "HardwareKey": key}
    if press:
        action["Press"] = press
    if modifiers:
        action["Modifiers"] = modifiers
    return action


def macro(name, n, actions):
    return {"Name": name, "UID": uid(n), "Triggers": [], "Actions": actions}


def main():
    out = sys.argv[1]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "5A1E4C00-0000-4000-8000-00000000D069",
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "System", "UID": GROUP_UID, "Macros": [
            macro("Power", 40, [system(name) for name in ("Sleep", "Restart", "Shutdown", "LogOut", "LoginWindow")]
                  + [log("Power done")]),
            macro("Volume", 41, [system("IncreaseVolumeQuarter"), system("IncreaseVolume"),
                                 system("DecreaseBrightnessQuarter"), system("MuteVolume"), log("Volume done")]),
            macro("Saver On", 42, [system("ActivateScreenSaver"), log("Saver On done")]),
            macro("Saver Off", 43, [system("StopScreenSaver"), log("Saver Off done")]),
            macro("Display Sleep", 44, [system("SleepDisplay"), log("Display Sleep done")]),
            macro("Display Wake", 45, [system("WakeDisplay"), log("Display Wake done")]),
            # The disc drive is missing here: its failure does not stop the macro.
            macro("Others", 46, [system(name) for name in (
                "SystemBeep", "ShowMacroPalette", "HideMacroPalette", "ToggleMacroPalette", "ShowStatusMenu",
                "ClearTypedString", "OpenCloseCDROM")] + [log("Others done")]),
            macro("Location", 47, [{"MacroActionType": "SetNetworkLocation", "NetworkLocation": "Office"},
                                   log("Location done")]),
            macro("Hardware Keys", 48, [
                hardware_key("PLAY"),
                hardware_key("NEXT", modifiers=512),
                hardware_key("EJECT", press="PressAndHold"),
                hardware_key("EJECT", press="Release"),
                # Let go of when the macro ends.
                hardware_key("SOUND_DOWN", press="PressAndHold"),
                log("Hardware Keys done"),
            ]),
        ]}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
