// An avahi-daemon of the test's own, beside PrivateSystemBus: in a network and mount namespace
// made with unshare(1) (lo up with multicast on, a tmpfs over /run for the daemon's files), with
// a dbus-daemon there as its system bus and `allow-interfaces=lo`, so nothing is published on
// the machine's network. Programs join the namespace with nsenter(1). Needs root (or the
// namespaces); started for the life of the object, and every process in it ends with it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport
{
class PrivateAvahi
{
public:
    PrivateAvahi();
    ~PrivateAvahi();
    PrivateAvahi(const PrivateAvahi&) = delete;
    PrivateAvahi& operator=(const PrivateAvahi&) = delete;

    explicit operator bool() const { return mProblem.isEmpty(); }
    // Why the daemon could not be had.
    const QString& Problem() const { return mProblem; }
    // The system bus the daemon serves, for processes in the namespace.
    const QString& SystemBusAddress() const { return mBusAddress; }
    // nsenter's program and the arguments that run `program arguments…` in the namespace.
    QStringList Enter(const QString& program, const QStringList& arguments) const;

private:
    QString mFolder;
    QString mBusAddress;
    QString mProblem;
    QProcess mNamespace;
};
} // namespace TestSupport

// In a test body: starts the private avahi-daemon as `name`, or skips (fails under CI).
#define QV_PRIVATE_AVAHI(name)                                                                               \
    ::TestSupport::PrivateAvahi name;                                                                        \
    if (!name)                                                                                               \
    {                                                                                                        \
        if (::TestSupport::RequiresPrivateBus())                                                             \
            GTEST_FAIL() << (name).Problem().toStdString() << ", and CI=true requires a private avahi-daemon"; \
        else                                                                                                 \
            GTEST_SKIP() << (name).Problem().toStdString();                                                  \
    }
