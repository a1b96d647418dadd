// The current network location (a named set of network settings) and switching to another, from
// the installed Platform::NetworkLocation source. Main thread.
#pragma once

#include <optional>

#include <QSet>
#include <QString>

class NetworkLocation
{
public:
    // The current location's name: "Unknown" when there is none.
    static QString Get();
    // The name and the set identifier ("" when there is none).
    static QString Get(QString& identifier);
    // The names of every location that can be chosen, in no order (empty when they cannot be read).
    static QSet<QString> List();
    // Switches to the location named `name` exactly, else to the one whose identifier is `name`.
    static void Set(const std::optional<QString>& name);
};
