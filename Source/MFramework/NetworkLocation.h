// The current network location (a named set of network settings) and switching to another, from
// the installed Platform::NetworkLocation source. Main thread.
#pragma once

#include <optional>

#include <QString>

class NetworkLocation
{
public:
    // The current location's name: "Unknown" when there is none.
    static QString Get();
    // The name and the set identifier ("" when there is none).
    static QString Get(QString& identifier);
    // Switches to the location named `name` exactly, else to the one whose identifier is `name`.
    static void Set(const std::optional<QString>& name);
};
