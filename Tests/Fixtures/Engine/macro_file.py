"""What the fixture scripts of the engine's window tests share: the pieces of a macro file,
written with plistlib so that the file is made by a tool that shares no code with the engine.

Each script imports it from its own folder (python3 puts the script's folder on the path).
"""
import plistlib

# Virtual key codes as the macro file stores them.
F6, F7, F8, F9 = 97, 98, 100, 101


def uid(n):
    return "5A1E4B00-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def hot_key(code):
    return {"MacroTriggerType": "HotKey", "KeyCode": code, "Modifiers": 0, "FireType": "Pressed"}


def macro(name, n, key, actions):
    """A macro with the UID uid(n) that `key` runs."""
    return {"Name": name, "UID": uid(n), "Triggers": [hot_key(key)], "Actions": actions}


def write(path, group, base, macros):
    """Writes a binary macro file with one group named `group` holding `macros`; the file's save
    UID is uid(base), the group's uid(base + 1)."""
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": uid(base),
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": group, "UID": uid(base + 1), "Macros": macros}],
    }
    with open(path, "wb") as out:
        plistlib.dump(root, out, fmt=plistlib.FMT_BINARY)
