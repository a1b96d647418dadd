#include "Platform/PasswordStore.h"

#include <atomic>
#include <mutex>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "Platform/Platform.h"
#include "Platform/SecretService/SecretServicePasswordStore.h"

namespace Platform
{

namespace
{
std::mutex gPasswordStoreMutex;

std::shared_ptr<PasswordStore>& InstalledPasswordStore()
{
    static std::shared_ptr<PasswordStore> store = std::make_shared<PasswordStore>();
    return store;
}

PasswordStoreStatus NotAvailable()
{
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        Log("always", QStringLiteral("Keychain passwords are not available on this system"));
    return PasswordStoreStatus::kNoService;
}

bool SessionBusHasKeyring()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = SecretServicePasswordStore::ServiceName();
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(name);
}
} // namespace

PasswordLookup PasswordStore::Find(const QString&, const QString&)
{
    return {NotAvailable(), QString()};
}

PasswordStoreStatus PasswordStore::Delete(const QString&, const QString&)
{
    return NotAvailable();
}

PasswordStoreStatus PasswordStore::Add(const QString&, const QString&, const QString&)
{
    return NotAvailable();
}

std::shared_ptr<PasswordStore> PasswordStore::Current()
{
    std::lock_guard lock(gPasswordStoreMutex);
    return InstalledPasswordStore();
}

void PasswordStore::Install(std::shared_ptr<PasswordStore> store)
{
    std::lock_guard lock(gPasswordStoreMutex);
    InstalledPasswordStore() = store ? std::move(store) : std::make_shared<PasswordStore>();
}

std::shared_ptr<PasswordStore> PasswordStore::Choose()
{
    std::shared_ptr<PasswordStore> store;
    if (SessionBusHasKeyring())
        store = std::make_shared<SecretServicePasswordStore>();
    else
        store = std::make_shared<PasswordStore>();
    Log("always", QStringLiteral("Passwords: %1").arg(store->Name()));
    return store;
}

} // namespace Platform
