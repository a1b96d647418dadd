// Keeps the engine among the programs the desktop starts at login, exactly once. The login items
// are the desktop entries of the autostart folders: the user's ($XDG_CONFIG_HOME/autostart) and
// each of $XDG_CONFIG_DIRS (…/autostart), a user file hiding a system file of the same name.
//
// An item names the engine when its Name contains "Quavrel Engine"; it is good when its Exec
// program is the engine beside this editor (compared as canonical paths) and neither Hidden=true
// nor X-GNOME-Autostart-enabled=false turns it off. Files are read as desktop entries by one
// small reader (the [Desktop Entry] group, at most kMaximumEntryBytes) and never run. Only
// files that name the engine, or that this class writes, are touched: a user file is removed,
// a system file is masked by a user file of its name holding Hidden=true.
//
// While someone is interested (an operation below, or the General pane while it shows) the
// user's autostart folder is watched; the one listener hears of every change. Main thread.
#pragma once

#include <memory>

#include <QObject>
#include <QString>

class XFileMonitor;

// What the one listener of the login items offers.
class DaemonLoginStatusChanged
{
public:
    virtual ~DaemonLoginStatusChanged() = default;
    virtual void daemonLoginStatusChanged() = 0;
};

class DaemonLoginStatus
{
public:
    // Whether exactly one item names the engine and it is good.
    static bool GetDaemonLoginStatus();
    // Removes every item that names the engine; when on, adds the good one.
    static void SetDaemonLoginStatus(bool on);
    // At the editor's launch: with no item naming the engine nothing happens (the user does not
    // want it at login); with one good item neither; otherwise the items are replaced by one good
    // one, and the correction logged.
    static void EnsureCorrectDaemonLoginStatus();

    // The listener (a QObject that is a DaemonLoginStatusChanged, held weakly) hears of every
    // change of the login items until StopGeneralPreferences.
    static void StartGeneralPreferences(QObject* listener);
    static void StopGeneralPreferences();

    // The user's autostart folder, and the name of the file written for the engine there.
    static QString UserAutostartFolder();
    static constexpr const char* kEntryFileName = "quavrel-engine.desktop";
    static constexpr qint64 kMaximumEntryBytes = 64 * 1024;

    // The watch of the user's folder while someone is interested (tests step it).
    static std::shared_ptr<XFileMonitor> MonitorForTesting();
};
