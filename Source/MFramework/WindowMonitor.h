// Stand-in: the front-window watcher of the system interfaces is missing (the desktop reports no
// windows yet). It keeps the listener count and the title of the watched window as reported
// through SetWindowTitle, and announces a changed title with QV_FrontWindowTitleChanges
// (user info "FrontWindowTitle") while anyone listens. Main thread.
#pragma once

#include <optional>

#include <QString>

#include "XCAF/QVRRunningApplication.h"

class WindowMonitor
{
public:
    static void Listen();
    static void Unlisten();
    static int ListenerCount();
    // Watches the front window of `application`.
    static void UpdateForApp(const std::optional<QVRRunningApplication>& application);
    // The watched window's title; nullopt when there is no window.
    static std::optional<QString> WindowTitle();

    // What the desktop watcher reports; posts the notification when the title changed and
    // someone listens.
    static void SetWindowTitle(const std::optional<QString>& title);
    // How many times UpdateForApp was asked (tests).
    static int UpdateCountForTesting();
    static void ResetForTesting();
};
