// The shared session-bus and system-bus connections, for everything in the process that talks on
// a bus.
#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>

namespace Platform
{
// QDBusConnection::sessionBus(), made so that messages reach their receivers in the order they
// arrived. Any thread.
QDBusConnection SessionBus();

// The system bus (logind and the other system services), delivering in arrival order as the
// session bus does. Any thread.
QDBusConnection SystemBus();
// Points SystemBus() at the bus at `address` from now on (a test's private bus standing in for the
// system's); an empty address goes back to the system's own bus. Nothing in the process
// environment changes, so child processes are unaffected.
void RedirectSystemBus(const QString& address);

// The Unix user behind `sender` (a unique name) on `connection`, asked of the bus. A sender that
// has already left (a poster that exits at once, a call sent without waiting for the reply) can
// no longer be asked about: on a bus whose daemon runs as a user, which is how a user's own
// session bus runs and it admits no one else, it was that user, so that user is answered and
// `left` is set; on any other bus the answer is nullopt. Main thread or any, blocking.
std::optional<unsigned> BusSenderUser(const QDBusConnection& connection, const QString& sender, bool* left = nullptr);
} // namespace Platform
