#include "Views/SendClipboardSheetTable.h"

#include <utility>

#include "XCAF/XErrorHandler.h"

namespace
{
struct Hooks
{
    std::function<QVariantMap()> destinations;
    std::function<bool(const QString&)> isSecure;
    std::function<std::optional<QString>(const QString&, bool)> usedHost;
    std::function<void(const QString&)> send;
};
Hooks& gHooks()
{
    static Hooks hooks;
    return hooks;
}
} // namespace

void SendClipboardSheetTable::SetDestinationsHook(std::function<QVariantMap()> hook)
{
    gHooks().destinations = std::move(hook);
}

void SendClipboardSheetTable::SetIsSecureHook(std::function<bool(const QString& name)> hook)
{
    gHooks().isSecure = std::move(hook);
}

void SendClipboardSheetTable::SetUsedHostHook(std::function<std::optional<QString>(const QString&, bool)> hook)
{
    gHooks().usedHost = std::move(hook);
}

void SendClipboardSheetTable::SetSendHook(std::function<void(const QString& name)> hook)
{
    gHooks().send = std::move(hook);
}

QVariantMap SendClipboardSheetTable::Destinations()
{
    return gHooks().destinations ? gHooks().destinations() : QVariantMap();
}

bool SendClipboardSheetTable::IsSecure(const QString& name)
{
    return gHooks().isSecure && gHooks().isSecure(name);
}

std::optional<QString> SendClipboardSheetTable::UsedHost(const QString& host, bool secure)
{
    return gHooks().usedHost ? gHooks().usedHost(host, secure) : std::nullopt;
}

void SendClipboardSheetTable::Send(const QString& name)
{
    if (gHooks().send)
    {
        gHooks().send(name);
        return;
    }
    static bool logged = false;
    if (!std::exchange(logged, true))
        QVLog("always", "Sending clipboards to other machines is not available on this system");
}
