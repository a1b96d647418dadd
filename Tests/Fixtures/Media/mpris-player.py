#!/usr/bin/python3
# A media player for tests: it speaks MPRIS on the session bus as org.mpris.MediaPlayer2.<name>,
# holds the properties it is given, and writes every call it receives (other than property
# reads) as one JSON line to standard output before it answers, so a test reads the calls in
# the order they came. It writes "ready" once it owns its name.
#
#   mpris-player.py NAME STATE
#
# STATE is a JSON object: "volume" (any JSON value: a player may answer nonsense), "status",
# "frameRate" (in the metadata when given), "tracks" ([[id, title], ...], a track list when
# given), "playlists" ([[id, name], ...], the playlists interface when given).
# The test changes the state later with com.tollmere.quavrel.TestPlayer.SetState(JSON), whose
# keys replace those of the state.
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
TRACKLIST = "org.mpris.MediaPlayer2.TrackList"
PLAYLISTS = "org.mpris.MediaPlayer2.Playlists"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "com.tollmere.quavrel.TestPlayer"


def plain(value):
    if isinstance(value, (dbus.Double, float)):
        return float(value)
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64, int)):
        return int(value)
    if isinstance(value, (list, tuple, dbus.Array, dbus.Struct)):
        return [plain(v) for v in value]
    return str(value)


def unknown(what):
    return dbus.exceptions.DBusException(what, name="org.freedesktop.DBus.Error.UnknownMethod")


class Player(dbus.service.Object):
    def __init__(self, bus, state):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.state = state

    def log(self, method, *args):
        print(json.dumps({"method": method, "args": [plain(a) for a in args]}), flush=True)

    def track_path(self, track_id):
        return dbus.ObjectPath("/org/quavrel/track/" + str(track_id))

    def values(self, interface):
        s = self.state
        if interface == ROOT:
            return {"Identity": "Test Player", "CanQuit": False, "CanRaise": False,
                    "HasTrackList": "tracks" in s, "SupportedUriSchemes": dbus.Array([], "s"),
                    "SupportedMimeTypes": dbus.Array([], "s")}
        if interface == PLAYER:
            metadata = {"mpris:trackid": self.track_path("current"), "xesam:title": "Current"}
            if "frameRate" in s:
                metadata["xesam:frameRate"] = dbus.Double(s["frameRate"])
            volume = s.get("volume", 1.0)
            return {"PlaybackStatus": s.get("status", "Stopped"),
                    "Volume": dbus.Double(volume) if isinstance(volume, (int, float)) else volume,
                    "Metadata": dbus.Dictionary(metadata, "sv"), "Rate": 1.0, "Position": dbus.Int64(0),
                    "CanPlay": True, "CanPause": True, "CanSeek": True, "CanControl": True,
                    "CanGoNext": True, "CanGoPrevious": True}
        if interface == TRACKLIST and "tracks" in s:
            return {"Tracks": dbus.Array([self.track_path(t[0]) for t in s["tracks"]], "o"),
                    "CanEditTracks": False}
        if interface == PLAYLISTS and "playlists" in s:
            return {"PlaylistCount": dbus.UInt32(len(s["playlists"])),
                    "Orderings": dbus.Array(["Alphabetical", "UserDefined"], "s")}
        raise dbus.exceptions.DBusException("no interface " + interface,
                                            name="org.freedesktop.DBus.Error.UnknownInterface")

    # ---- properties

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        values = self.values(interface)
        if name not in values:
            raise dbus.exceptions.DBusException(name, name="org.freedesktop.DBus.Error.UnknownProperty")
        return values[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.values(interface)

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        self.log("Set", interface, name, value)
        if interface == PLAYER and name == "Volume":
            self.state["volume"] = float(value)

    # ---- the player

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        self.log("PlayPause")

    @dbus.service.method(PLAYER)
    def Play(self):
        self.log("Play")

    @dbus.service.method(PLAYER)
    def Pause(self):
        self.log("Pause")

    @dbus.service.method(PLAYER)
    def Stop(self):
        self.log("Stop")

    @dbus.service.method(PLAYER)
    def Next(self):
        self.log("Next")

    @dbus.service.method(PLAYER)
    def Previous(self):
        self.log("Previous")

    @dbus.service.method(PLAYER, in_signature="x")
    def Seek(self, offset):
        self.log("Seek", offset)

    # ---- the track list

    @dbus.service.method(TRACKLIST, in_signature="ao", out_signature="aa{sv}")
    def GetTracksMetadata(self, paths):
        if "tracks" not in self.state:
            raise unknown("GetTracksMetadata")
        titles = {str(self.track_path(t[0])): t[1] for t in self.state["tracks"]}
        return dbus.Array([dbus.Dictionary({"mpris:trackid": p, "xesam:title": titles.get(str(p), "")}, "sv")
                           for p in paths], "a{sv}")

    @dbus.service.method(TRACKLIST, in_signature="o")
    def GoTo(self, path):
        if "tracks" not in self.state:
            raise unknown("GoTo")
        titles = {str(self.track_path(t[0])): t[1] for t in self.state["tracks"]}
        self.log("GoTo", str(path), titles.get(str(path), ""))

    # ---- playlists

    @dbus.service.method(PLAYLISTS, in_signature="uusb", out_signature="a(oss)")
    def GetPlaylists(self, index, count, order, reverse):
        if "playlists" not in self.state:
            raise unknown("GetPlaylists")
        lists = [(dbus.ObjectPath("/org/quavrel/playlist/" + str(p[0])), p[1], "") for p in self.state["playlists"]]
        return dbus.Array(lists[index:index + count], "(oss)")

    @dbus.service.method(PLAYLISTS, in_signature="o")
    def ActivatePlaylist(self, path):
        if "playlists" not in self.state:
            raise unknown("ActivatePlaylist")
        names = {"/org/quavrel/playlist/" + str(p[0]): p[1] for p in self.state["playlists"]}
        self.log("ActivatePlaylist", str(path), names.get(str(path), ""))

    # ---- the test's own control

    @dbus.service.method(CONTROL, in_signature="s")
    def SetState(self, text):
        self.state.update(json.loads(text))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus, json.loads(sys.argv[2]) if len(sys.argv) > 2 else {})
    name = dbus.service.BusName(ROOT + "." + sys.argv[1], bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    # The test ends the player by closing its input.
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *a: loop.quit() or False)
    loop.run()
    del name, player


if __name__ == "__main__":
    main()
