// A pulse server of the test's own: a child `pulseaudio -n` that loads only the native protocol on
// a private socket and the null sinks asked for (each described by its name), so sounds go nowhere
// audible and no user's server is touched. Tests pass Address() to the code under test.
#pragma once

#include <memory>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport
{
class PrivatePulseServer
{
public:
    explicit PrivatePulseServer(const QStringList& nullSinks = {QStringLiteral("quavrel_test")});
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // False when no pulseaudio could be started or its socket did not appear.
    explicit operator bool() const { return mRunning; }
    // "unix:<socket>".
    QString Address() const { return QStringLiteral("unix:") + mSocket; }
    QString Error() const { return mError; }

private:
    QProcess mProcess;
    QString mFolder;
    QString mSocket;
    QString mError;
    bool mRunning = false;
};
} // namespace TestSupport
