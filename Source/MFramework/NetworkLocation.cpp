#include "MFramework/NetworkLocation.h"

#include "Platform/NetworkLocation.h"
#include "XCAF/XErrorHandler.h"

QString NetworkLocation::Get()
{
    QString identifier;
    return Get(identifier);
}

QString NetworkLocation::Get(QString& identifier)
{
    Platform::NetworkLocation& source = Platform::NetworkLocation::Current();
    QString name = source.CurrentName().value_or(QString());
    if (name.isEmpty())
    {
        QVLog("display", "Network Location Name Unknown");
        name = QStringLiteral("Unknown");
    }
    identifier = source.CurrentIdentifier().value_or(QString());
    if (identifier.isEmpty())
        QVLog("display", "Network Location Ident Unknown");
    return name;
}

void NetworkLocation::Set(const std::optional<QString>& name)
{
    if (!name)
        QVAssertFailed("name");
    const QString text = name.value_or(QString());
    Platform::NetworkLocation& source = Platform::NetworkLocation::Current();
    QString identifier = text;
    for (const Platform::NetworkLocation::Saved& location : source.SavedLocations().value_or(
             std::vector<Platform::NetworkLocation::Saved>{}))
        if (location.name == text)
        {
            identifier = location.identifier;
            break;
        }
    // As with the system's own switcher, a failure is not reported to the caller; it is logged.
    if (const auto done = source.Activate(identifier); !done)
        QVLog("always", "Setting the network location failed: %@", done.error());
}

QSet<QString> NetworkLocation::List()
{
    QSet<QString> names;
    if (const auto saved = Platform::NetworkLocation::Current().SavedLocations())
        for (const Platform::NetworkLocation::Saved& location : *saved)
            if (!location.name.isEmpty())
                names.insert(location.name);
    return names;
}
