#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose macros send
every music-player command (fired by a hot key), every movie-player command, and the four kinds
of MIDI message, each macro logging when it is done.

Usage: make-player-macros.py OUT
"""
import plistlib
import sys

GROUP_UID = "3ED1B000-0000-4000-8000-000000000001"
KEY_M = 46
COMMAND, OPTION = 0x100, 0x800
QUOTED_TITLE = 'Say "Hi" \\ there'


def uid(n):
    return "3ED1B000-0000-4000-8000-%012d" % n


def log(text):
    return {"MacroActionType": "Log", "Text": text}


def music(command, argument=""):
    return {"MacroActionType": "iTunesControl", "Command": command, "Argument": argument}


def movie(command, argument=""):
    return {"MacroActionType": "QuickTimePlayerControl", "Command": command, "Argument": argument}


def midi(kind, channel="1", note="60", value="63", packet=None):
    action = {"MacroActionType": "SendMIDIMessage", "MIDIMessageType": kind, "StopOnFailure": False}
    if packet is not None:
        action["Packet"] = packet
    else:
        action.update({"ChannelExpression": channel, "NoteExpression": note, "ValueExpression": value})
    return action


def main():
    out = sys.argv[1]
    macros = [
        {"Name": "Music", "UID": uid(10), "Actions": [
            music("PlayPause"), music("Stop"), music("Rewind"), music("FastForward"), music("Pause"),
            music("NextTrack"), music("BackTrack"), music("PlayRandomTrack"),
            music("PlayNamedTrack", QUOTED_TITLE), music("PlayNamedPlaylist", "Road Trip"),
            music("PlayRandomPlaylistTrack", "Road Trip"), music("IncreaseVolume"), music("DecreaseVolume"),
            music("SetVolume", "50+5"), music("IncreaseRating"), music("DecreaseRating"),
            music("SetRating", "60"), music("SetVolume", "abc"),
            log("Music done"),
        ], "Triggers": [
            {"MacroTriggerType": "HotKey", "KeyCode": KEY_M, "Modifiers": COMMAND | OPTION, "FireType": "Pressed"},
        ]},
        {"Name": "Movie", "UID": uid(11), "Triggers": [], "Actions": [
            movie("Play"), movie("PlayPause"), movie("Pause"), movie("StepForward", "2*3"),
            movie("StepBackward", "5"), movie("IncreaseVolume"), movie("DecreaseVolume"),
            movie("SetVolume", "50+5"),
            log("Movie done"),
        ]},
        {"Name": "MIDI", "UID": uid(12), "Triggers": [], "Actions": [
            midi("NoteOn", "16", "60", "63"), midi("NoteOff", "2", "61", "junk"),
            midi("ControlChange", "3", "7", "100"), midi("Packet", packet="90 3C 3F"),
            midi("Packet", packet="3C 3F"),
            log("MIDI done"),
        ]},
    ]
    root = {
        "MacroDefaultsVersion": 1,
        "MacroPreferencesVersion": 1,
        "PreferenceSaveUUID": "3ED1B000-0000-4000-8000-00000000D068",
        "PreferenceSavedDate": "2026_12_19",
        "MacroGroups": [{"Name": "Players", "UID": GROUP_UID, "Macros": macros}],
    }
    with open(out, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
