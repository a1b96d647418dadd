// Passwords kept in memory for tests. Replies can be held back: while held, every call waits
// on its worker thread until the test lets them go, so a test can act (abort a macro) while a
// lookup is under way.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Platform/PasswordStore.h"

namespace Platform
{

class SimulatedPasswordStore final : public PasswordStore
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    PasswordLookup Find(const QString& service, const QString& account) override;
    PasswordStoreStatus Delete(const QString& service, const QString& account) override;
    PasswordStoreStatus Add(const QString& service, const QString& account, const QString& password) override;

    // Calls from now on wait until ReleaseReplies.
    void HoldReplies();
    void ReleaseReplies();
    // Calls now waiting for their reply.
    int WaitingCount() const;
    // Every later call answers `status` (kSuccess restores normal answers).
    void FailWith(PasswordStoreStatus status);

    // Test access without the hold.
    void Put(const QString& service, const QString& account, const QString& password);
    std::optional<QString> Get(const QString& service, const QString& account) const;

private:
    // Waits while replies are held; the lock is held on return.
    std::unique_lock<std::mutex> Enter();

    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    bool mHold = false;
    int mWaiting = 0;
    PasswordStoreStatus mFailure = PasswordStoreStatus::kSuccess;
    std::map<std::pair<QString, QString>, QString> mItems;
};

} // namespace Platform
