// A second user's session beside the test's own, on the same X server: a HOME and XDG folders of
// its own, which start as a copy of the test's settings and files, and a session bus of its own.
// Programs started in it (EditorOnX11::InSession) see nothing of the test's folders or bus, so two
// editor and engine pairs can run side by side as on two computers.
#pragma once

#include <memory>

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace TestSupport
{
class OtherSession
{
public:
    // Folders under the test's folder named `name`; nothing starts until Start.
    explicit OtherSession(const QString& name);
    ~OtherSession();
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;

    // Copies the test's settings and files as they are now (not its logs or caches) and starts
    // the session's bus daemon.
    ::testing::AssertionResult Start();

    // Points the session's programs at the accessibility bus at `address` (the test's), as one
    // screen has one: the session's bus names it, answered by this process, and the programs
    // start with their bridge on. While the test's main loop runs.
    ::testing::AssertionResult ShareAccessibilityBus(const QString& address);

    // Where the file the test process knows as `ours` (under its own folders) is in this session.
    QString Path(const QString& ours) const;
    // The variables that put a program into this session.
    const QProcessEnvironment& Environment() const { return mEnvironment; }
    QByteArray BusAddress() const { return mBusAddress; }

private:
    QString mRoot;
    QByteArray mBusAddress;
    QProcessEnvironment mEnvironment;
    QProcess mBus;
    std::unique_ptr<QObject> mAccessibilityBus;
    QString mConnectionName;
};
} // namespace TestSupport
