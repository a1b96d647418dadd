// Talking to NetworkManager on the system bus: its names, type-checked property reads, and the
// text of an access point's SSID. Every reply is checked for its type before use; a reply of
// another type reads as missing. Main thread (QtDBus), blocking with a short time-out.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Platform
{
inline const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kNetworkManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");

// Whether NetworkManager owns its name on the system bus now.
bool NetworkManagerAnswers();

// Property `name` of `interface` on NetworkManager's object `path`, when it has the type `type`
// (a QMetaType id; object paths are QDBusObjectPath); nullopt otherwise.
std::optional<QVariant> NetworkManagerProperty(const QString& path, const QString& interface, const QString& name,
                                               int type);
// An object-path property as a path; nullopt when missing or "/" (NetworkManager's "none").
std::optional<QString> NetworkManagerObject(const QString& path, const QString& interface, const QString& name);
// Calls `method` on NetworkManager's `path`; the reply's arguments, or nullopt on an error or a
// reply whose signature is not `signature`.
std::optional<QVariantList> NetworkManagerCall(const QString& path, const QString& interface, const QString& method,
                                               const QVariantList& arguments, const QString& signature);

// The settings of every saved connection profile (its groups by name, as GetSettings gives them),
// in NetworkManager's order, at most 1,000; profiles whose settings cannot be read are left out.
// Nullopt when NetworkManager does not answer.
std::optional<std::vector<QMap<QString, QVariantMap>>> NetworkManagerSavedProfiles();

// An SSID is up to 32 bytes of anything: read as UTF-8 with replacement characters, NULs dropped.
QString SSIDText(const QByteArray& ssid);
} // namespace Platform
