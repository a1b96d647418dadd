// The shared session-bus connection, for everything in the process that talks on the bus.
#pragma once

#include <QDBusConnection>

namespace Platform
{
// QDBusConnection::sessionBus(), made so that messages reach their receivers in the order they
// arrived. Any thread.
QDBusConnection SessionBus();
} // namespace Platform
