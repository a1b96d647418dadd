// A python3-dbusmock template serving on the test process's private session bus (PrivateBus),
// for the life of the object: the desktop services of the session (the notification server) as
// the code under test and the engine, which shares the bus, reach them. Calls the mock received
// are read back through dbusmock's own GetCalls.
#pragma once

#include <memory>
#include <vector>

#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace TestSupport
{

class SessionBusMock
{
public:
    // One call the mock received: the method's name and its arguments, containers as Qt
    // values (a{sv} as QVariantMap, as as QStringList).
    struct Call
    {
        QString method;
        QVariantList arguments;
    };

    SessionBusMock() = default;
    ~SessionBusMock();
    SessionBusMock(const SessionBusMock&) = delete;
    SessionBusMock& operator=(const SessionBusMock&) = delete;

    // Starts dbusmock's template `name` (e.g. "notification_daemon") with its JSON `parameters`
    // and waits until it owns `busName`, whose object `path` later calls read.
    ::testing::AssertionResult Start(const QString& name, const QString& busName, const QString& path,
                                     const QString& parameters = QString());
    // Ends the mock and waits until its name is gone from the bus.
    ::testing::AssertionResult Stop();

    // The calls of `method` received so far, oldest first.
    std::vector<Call> Calls(const QString& method) const;
    // Waits until at least `count` calls of `method` have arrived.
    ::testing::AssertionResult WaitForCalls(const QString& method, size_t count, double seconds = 10) const;
    ::testing::AssertionResult ClearCalls() const;

private:
    QDBusMessage MockCall(const QString& method, const QVariantList& arguments = {}) const;

    std::unique_ptr<QProcess> mMock;
    QString mBusName;
    QString mPath;
};

} // namespace TestSupport
