#!/usr/bin/env python3
"""Writes EveryTriggerType.plist, a macro file as another tool (Python's plistlib) writes it: one
group holding one macro with one trigger of each of the 34 trigger types, each with the keys its
type saves. Tests/Triggers/TriggerFileTests.cpp loads it, registers it and saves it back key for
key. Run it from anywhere; it writes beside itself."""
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))


def trigger(name, **keys):
    entry = {"MacroTriggerType": name}
    entry.update(keys)
    return entry


TRIGGERS = [
    trigger("HotKey", KeyCode=0, Modifiers=256, FireType="Pressed"),
    trigger("Appearance"),
    trigger("Application", Target="Specific",
            Application={"BundleIdentifier": "org.example.Editor", "Name": "Editor"},
            FireType2="WhileActive", RepeatTime=30),
    trigger("Time", ExecuteType="Time", TimeHour=9, TimeMinutes=30, WhichDays=127),
    trigger("Time", ExecuteType="While", TimeHour=0, TimeMinutes=0, TimeFinishHour=23,
            TimeFinishMinutes=59, RepeatTime=300, WhichDays=31),
    trigger("Time", ExecuteType="Launch"),
    trigger("Time", ExecuteType="Login"),
    trigger("Wake"),
    trigger("Sleep"),
    trigger("Unlock"),
    trigger("MacroPalette"),
    trigger("StatusMenu"),
    trigger("PublicWeb"),
    trigger("TypedString", TypedString=";sig", Case="Remember", SimulateDeletes=False,
            OnlyAfterWordBreak=True, DiacriticalsMatter=False),
    trigger("MIDI", Device="Any MIDI Device", Kind="Note", FireType="Pressed", Channel=1, Note=60),
    trigger("Volume", TargetType="Named", Name="Backup", Mounted=True),
    trigger("USBDevice", TargetType="Any", Attach=False),
    trigger("WirelessNetwork", MatchType="NameIs", Name="Home", Connected=True),
    trigger("HID", ElementName="Pad Button 1", ElementShortName="B1", ElementVendorID=0x1234,
            ElementProductID=0x5678, ElementDeviceUsagePage=1, ElementDeviceUsage=5, ElementUsagePage=9,
            ElementUsage=1, ElementCookie=288, ElementValue=1, UseModifiers=True, Modifiers=256,
            FireType="Tapped", TapCount=2),
    trigger("Clipboard"),
    trigger("FocussedWindow", ChangeType="FocussedWindowsFrameChanged"),
    trigger("Folder", Interest={"Path": "~/Downloads/Incoming", "UID2": "5C1D7E2A-9B3F-4E60-8A71-0D2C3B4A5F61",
                                "Observe": "Both", "ObserveWhen": "WaitCompletion"}),
    trigger("ClipboardFilter"),
    trigger("Gesture", Gesture="↑→", Requirement="UseModifiers", Modifiers=2048),
    trigger("Remote", Name="Office-Mac-Trigger", Shared=False),
    trigger("AudioOutputDevice"),
    trigger("Idle", Idle=10, AndAfter=True),
    trigger("Cron", Cron="*/5 9-17 * * MON-FRI"),
    trigger("DraggedFile"),
    trigger("Display"),
    trigger("GroupStatusMenu", AutoRun=False, Display=""),
    trigger("Power"),
    trigger("Subroutine", Parameters=["Local Name", "Local Count"], ReturnsValue=False),
    trigger("Space"),
]


def macro_file():
    macro = {
        "Name": "Every Trigger",
        "UID": "8F0B6C52-5D61-4AF7-9B0A-3C2E1D4F5A60",
        "Triggers": TRIGGERS,
        "Actions": [],
    }
    group = {
        "Name": "Triggers",
        "UID": "0E5A4D7C-1B2F-4C3A-8D9E-6F7A8B9C0D1E",
        "Macros": [macro],
    }
    return {"MacroGroups": [group]}


if __name__ == "__main__":
    assert len(TRIGGERS) == 34
    with open(os.path.join(HERE, "EveryTriggerType.plist"), "wb") as out:
        plistlib.dump(macro_file(), out, fmt=plistlib.FMT_BINARY)
