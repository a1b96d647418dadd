// One running process as the rest of the engine sees it: identity, name and path captured once
// when the record is made, plus live queries and operations that go through the desktop
// (Platform::XDesktop).
//
// A QVRRunningApplication is a handle to a shared record. While any handle to the record of a
// process is alive, asking for that process again gives the same record, so lists and
// identities built many times a second do not describe the process again. A default-made
// handle names no process (null). Handles compare equal when their processes are the same.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Platform/Desktop.h"

class QVRRunningApplication
{
public:
    QVRRunningApplication() = default;
    // A record of its own for a process as the desktop described it, without validation or
    // sharing (tests and receivers of synthetic changes).
    explicit QVRRunningApplication(Platform::DesktopApplication application);

    // The shared record of the described process; null for a process identifier below 1 or
    // a process with neither a path nor a bundle identifier. A live record for the process is
    // reused as it is.
    static QVRRunningApplication
    RunningApplicationWithDescription(const Platform::DesktopApplication& application);
    // The shared record of a process the desktop lists; null when it does not list it.
    static QVRRunningApplication RunningApplicationWithProcessIdentifier(qint64 processIdentifier);
    // The engine's own record, with the engine's bundle identifier whatever the desktop says.
    static QVRRunningApplication ThisApplication();

    bool IsNull() const { return !mRecord; }
    explicit operator bool() const { return bool(mRecord); }
    // The same shared record (not merely the same process).
    bool IsSameRecord(const QVRRunningApplication& other) const { return mRecord == other.mRecord; }

    qint64 processIdentifier() const;
    // The bundle identifier, else the fake one formed from the path.
    const QString& bundleIdentifier() const;
    // Without a trailing ".app" or ".xpc".
    const QString& displayName() const;
    const QString& name() const { return displayName(); }
    // As captured when the record was made.
    const QString& path() const;
    // Seconds since 1 January 2001.
    double launchDate() const;

    // A process without a window of its own; as last described by the desktop.
    bool isBackgroundApp() const;
    // Seen as a regular application at least once.
    bool qvr_isEverForegroundApp() const;
    // Takes a later description of the same process (activation policy, hidden state).
    void Refresh(const Platform::DesktopApplication& application) const;
    // Every window minimised, as the desktop tells now.
    bool isHidden() const;
    // The front application of the running-applications list.
    bool isActive() const;
    // Signal 0 fails.
    bool isTerminated() const;

    bool hide() const;
    bool unhide() const;
    // 1 brings every window forward; any other value the front window only.
    bool activateWithOptions(unsigned options) const;
    bool activateOneWindow() const { return activateWithOptions(0); }
    bool activateAllWindows() const { return activateWithOptions(1); }
    // Asks the application to close its windows. Reopening has no counterpart here.
    void sendQuitAppleEvent() const;
    bool terminate() const;
    bool forceTerminate() const;

    // Display names in locale order, an absent name first, then process identifiers.
    int compareAlphabetically(const QVRRunningApplication& other) const;
    int compareLaunchDate(const QVRRunningApplication& other) const;
    // "<QVRRunningApplication “name” <address> pid=N bid=ID aBht>".
    QString description() const;
    // The image file of its icon, as its desktop entry names it (found by its bundle identifier,
    // the desktop-file ID); nullopt without one. Images live a layer above: callers read it.
    std::optional<QString> icon() const;

    // Brings the front application's front window forward unless the list has stopped.
    static void resetFrontApplicationWindow();

    bool operator==(const QVRRunningApplication& other) const
    {
        return processIdentifier() == other.processIdentifier();
    }

    struct Record;

private:
    explicit QVRRunningApplication(std::shared_ptr<Record> record) : mRecord(std::move(record)) {}

    std::shared_ptr<Record> mRecord;
};

// "qvfakebundleid" followed by the absolute path with every "/" turned into "."; a relative or
// empty path is a debug assertion and gives "fake." and a new UUID.
QString FakeBundleIDForPath(const QString& path);
// Begins with "qvfakebundleid.".
bool IsFakeBundleID(const QString& bundleIdentifier);
