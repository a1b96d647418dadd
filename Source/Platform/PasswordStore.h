// The user's stored passwords: one generic item per service and account, as the keychain
// actions read and write them. The installed store is `none` until a program or test installs
// another: the engine installs the Secret Service store when a keyring answers on the session
// bus at start. Every call blocks until the store answers (a locked collection may wait on the
// Secret Service's own unlock prompt), so callers make them on a worker queue, never on the main
// thread. A password never reaches a log line through this layer.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

namespace Platform
{

// The outcomes a store call can have, with the numbers the log lines show. One table for every
// store, so a number in a log means the same whichever store wrote it.
enum class PasswordStoreStatus : int32_t
{
    kSuccess = 0,
    kNoService = 1, // no password store answers on this system
    kNoItem = 2,    // nothing is stored for the service and account
    kLocked = 3,    // the collection is locked and was not unlocked
    kRefused = 4,   // the store answered with any other error
};

struct PasswordLookup
{
    PasswordStoreStatus status = PasswordStoreStatus::kNoItem;
    // Set only with kSuccess.
    QString password;
};

class PasswordStore
{
public:
    virtual ~PasswordStore() = default;

    // "none", "simulated" or "secret-service", for the log line that says which was chosen.
    virtual QString Name() const { return QStringLiteral("none"); }
    // The password of the one item with exactly this service and account.
    virtual PasswordLookup Find(const QString& service, const QString& account);
    // Removes that item; kNoItem when there was none.
    virtual PasswordStoreStatus Delete(const QString& service, const QString& account);
    // Stores a new item in the default collection.
    virtual PasswordStoreStatus Add(const QString& service, const QString& account, const QString& password);

    // The installed store; callers that hand work to another thread keep the pointer they got.
    static std::shared_ptr<PasswordStore> Current();
    // Main thread. nullptr restores `none`.
    static void Install(std::shared_ptr<PasswordStore> store);
    // Main thread, at start: the Secret Service store when the session bus has a keyring (running
    // or startable), else `none`; logs which.
    static std::shared_ptr<PasswordStore> Choose();
};

} // namespace Platform
