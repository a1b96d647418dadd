// What the send-clipboard sheet reads of the destination table. The table belongs to the
// engine's clipboard transfer, a layer above the sheet, which binds these hooks at start
// (InstallQuavrelHooks). Unbound, there are no destinations and no typed host is accepted, so
// the sheet offers nothing to send to, and nothing is sent. Main thread only; no Qt Widgets here, so the engine's
// layer can bind them.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QVariantMap>

class SendClipboardSheetTable
{
public:
    static void SetDestinationsHook(std::function<QVariantMap()> hook);
    static void SetIsSecureHook(std::function<bool(const QString& name)> hook);
    static void SetUsedHostHook(std::function<std::optional<QString>(const QString& host, bool secure)> hook);
    static void SetSendHook(std::function<void(const QString& name)> hook);

    // Name → destination record.
    static QVariantMap Destinations();
    static bool IsSecure(const QString& name);
    // The destination name for a typed host, made when needed; none when there is no table.
    static std::optional<QString> UsedHost(const QString& host, bool secure);
    // Starts sending the clipboards queued for the destination `name`.
    static void Send(const QString& name);
};
