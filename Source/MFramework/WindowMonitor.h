// The watcher of the front application's focused window, shared by everyone who listens: while
// anyone does, it follows which window of the front process has the focus, that window's title
// and its frame, and posts QV_FrontWindowChanges, QV_FrontWindowTitleChanges,
// QV_FrontWindowsTitleChanged and QV_FrontWindowsFrameChanged (user info "FrontWindowTitle")
// through XNotificationCenter. Main thread.
#pragma once

#include <optional>

#include <QString>

#include "XCAF/QVRRunningApplication.h"

class WindowMonitor
{
public:
    // The first listener starts watching the front application; the last one leaving stops the
    // watch once the main queue comes round, unless someone listens again meanwhile.
    static void Listen();
    static void Unlisten();
    static int ListenerCount();
    // Moves the watch to `application`'s process; nothing when no one listens or that process
    // is watched already.
    static void UpdateForApp(const std::optional<QVRRunningApplication>& application);
    // The watched window's title; nullopt when there is no window or it has no title.
    static std::optional<QString> WindowTitle();

    // Notifications added minus removed (diagnostics, tests).
    static int ObservingCount();
    // The process watched now; 0 when none.
    static qint64 CurrentProcessIdentifier();
    // Drops the watch and every listener (tests).
    static void ResetForTesting();
};
