// A private dbus-daemon standing in for the system bus, for the life of the object: the process's
// Platform::SystemBus() points at it meanwhile, and system services are played by
// python3-dbusmock templates started on it. Child processes (the engine) reach it through
// DBUS_SYSTEM_BUS_ADDRESS in the environment the test gives them.
#pragma once

#include <memory>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

namespace TestSupport
{

class PrivateSystemBus
{
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    explicit operator bool() const { return !mAddress.isEmpty(); }
    // Why the bus did not start.
    const QString& Problem() const { return mProblem; }
    const QString& Address() const { return mAddress; }

    // Starts dbusmock's template `name` (for example "logind") and waits until it owns `busName`.
    ::testing::AssertionResult StartTemplate(const QString& name, const QString& busName);
    // Whether Platform::SystemBus() reaches this bus and no other: a test whose code under test
    // would ask the machine's logind to power off checks it first.
    ::testing::AssertionResult IsTheProcessSystemBus() const;
    // Calls a method on the bus and waits for the reply.
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {});
    // The methods the mock that owns `service` was asked at `path` (dbusmock's GetCalls), oldest
    // first, each with its first argument as text ("true"/"false" for a boolean, the path of an
    // object path); one line saying why when the mock did not answer.
    QStringList MockCalls(const QString& service, const QString& path);
    // Has the mock that owns `service` emit a signal from `path` (dbusmock's EmitSignal).
    ::testing::AssertionResult EmitSignal(const QString& service, const QString& path,
                                          const QString& interface, const QString& name,
                                          const QString& signature, const QVariantList& arguments);

private:
    QString mAddress;
    QString mProblem;
    std::unique_ptr<QProcess> mDaemon;
    std::vector<std::unique_ptr<QProcess>> mMocks;
};

// Skips (fails under CI) when the private system bus or dbusmock cannot run.
#define QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(bus))                                                                                          \
        {                                                                                                    \
            if (::TestSupport::RequiresPrivateBus())                                                         \
                GTEST_FAIL() << "no private system bus: " << (bus).Problem().toStdString();                  \
            else                                                                                             \
                GTEST_SKIP() << "no private system bus: " << (bus).Problem().toStdString();                  \
        }                                                                                                    \
    } while (false)

} // namespace TestSupport
