// The recently quit applications: paths of applications that quit after having been in front,
// newest first, at most 100, each once. Kept across launches in "Quavrel Recent Applications.plist"
// of the application-support folder while SaveRecentApplications is on (the file is deleted
// when it is off). Loaded at Start and saved at Stop only, so a crash loses one run's changes.
// The editor keeps a list of its own on the same file; removals reach the other process through
// QV_RemoveRecentApplication and QV_RemoveRecentApplications. Main thread.
#pragma once

#include <QStringList>

#include "XCAF/QVRRunningApplication.h"

class XApplicationIdentifier;
class XApplicationList;

class XRecentApplicationsList
{
public:
    // Called by XRunningApplicationsList::Start and Stop.
    static void Start();
    static void Stop();
    // Binds the running-applications list to this one (and to pattern matching), as each
    // program's start binds its hooks: both the engine and the editor keep a list.
    static void InstallRunningApplicationsHooks();

    // An application quit; recorded only when it was ever a foreground application.
    static void Add(const QVRRunningApplication& application);
    // An application launched; it stays in the list (consumers skip running ones themselves).
    static void Remove(const QVRRunningApplication& application);

    // Empties `out`, then appends an identity for each path, newest first, up to `count`.
    static void GetRecentlyQuitApplications(XApplicationList& out, long count);
    static void ClearRecentlyQuitApplications();
    static void RemoveRecentlyQuitApplication(const XApplicationIdentifier& application);

    static QStringList Paths();
    static QString FilePath();
};
