// The keyboard of the private X server as a user works it: keys pressed through XTest from
// another client (as the keyboard's own events would be), and the layout switched with
// setxkbmap.
#pragma once

#include <initializer_list>
#include <utility>

#include <QProcess>
#include <QString>

#include <xcb/xtest.h>

#include "OutsidePrograms.h"
#include "X11TestClient.h"

// Presses (true) and releases (false) evdev keys in order, with a round trip so the server has
// seen them on return.
inline void FakeKeys(X11TestClient& client, std::initializer_list<std::pair<uint8_t, bool>> keys)
{
    for (const auto& [evdev, press] : keys)
        xcb_test_fake_input(client.Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    client.Sync();
}

// Presses and releases each key in turn.
inline void Tap(X11TestClient& client, std::initializer_list<uint8_t> keys)
{
    for (const uint8_t evdev : keys)
        FakeKeys(client, {{evdev, true}, {evdev, false}});
}

// Gives the server the layout ("us", "de"), as a user switching layouts does.
inline bool SetServerLayout(const QString& display, const QString& layout)
{
    QProcess process;
    process.start(TestSupport::OutsideProgram("setxkbmap"), {QStringLiteral("-display"), display, layout});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
