// A private X server for the test process: Xvfb started on first use with -displayfd (it picks
// a free display and says which) and -noreset, optionally with openbox as window manager.
// Tests connect to it by name; the process environment is never changed. Both are stopped
// when the test process exits.
#pragma once

#include <QString>

namespace TestSupport
{

class PrivateXServer
{
public:
    // The display name (":N"), or empty when no server could be started (see Problem()).
    // With `windowManager`, openbox runs on it and has announced itself before this returns.
    static QString Display(bool windowManager = false);
    // Why there is no server.
    static QString Problem();
    // Stops the server (and its window manager), as when a session ends; the next Display()
    // starts a new one.
    static void Stop();
    // QV_REQUIRE_X11=1: a missing server fails the test instead of skipping it.
    static bool Required();
};

} // namespace TestSupport

// Declares `display` for the test, or skips (fails where required) with the reason.
#define QV_PRIVATE_X_SERVER(display, windowManager)                                                           \
    const QString display = ::TestSupport::PrivateXServer::Display(windowManager);                            \
    if (display.isEmpty())                                                                                     \
    {                                                                                                          \
        if (::TestSupport::PrivateXServer::Required())                                                         \
            FAIL() << "no private X server: " << ::TestSupport::PrivateXServer::Problem().toStdString();       \
        GTEST_SKIP() << "no private X server: " << ::TestSupport::PrivateXServer::Problem().toStdString();     \
    }
