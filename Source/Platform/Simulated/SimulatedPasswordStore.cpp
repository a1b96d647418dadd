#include "Platform/Simulated/SimulatedPasswordStore.h"

namespace Platform
{

std::unique_lock<std::mutex> SimulatedPasswordStore::Enter()
{
    std::unique_lock lock(mMutex);
    ++mWaiting;
    mReleased.wait(lock, [&] { return !mHold; });
    --mWaiting;
    return lock;
}

PasswordLookup SimulatedPasswordStore::Find(const QString& service, const QString& account)
{
    const auto lock = Enter();
    if (mFailure != PasswordStoreStatus::kSuccess)
        return {mFailure, QString()};
    const auto item = mItems.find({service, account});
    if (item == mItems.end())
        return {PasswordStoreStatus::kNoItem, QString()};
    return {PasswordStoreStatus::kSuccess, item->second};
}

PasswordStoreStatus SimulatedPasswordStore::Delete(const QString& service, const QString& account)
{
    const auto lock = Enter();
    if (mFailure != PasswordStoreStatus::kSuccess)
        return mFailure;
    return mItems.erase({service, account}) ? PasswordStoreStatus::kSuccess : PasswordStoreStatus::kNoItem;
}

PasswordStoreStatus SimulatedPasswordStore::Add(const QString& service, const QString& account,
                                                const QString& password)
{
    const auto lock = Enter();
    if (mFailure != PasswordStoreStatus::kSuccess)
        return mFailure;
    // The Secret Service replaces an item with the same attributes; a keychain refuses a
    // duplicate. The actions delete first, so either serves.
    mItems[{service, account}] = password;
    return PasswordStoreStatus::kSuccess;
}

void SimulatedPasswordStore::HoldReplies()
{
    std::lock_guard lock(mMutex);
    mHold = true;
}

void SimulatedPasswordStore::ReleaseReplies()
{
    {
        std::lock_guard lock(mMutex);
        mHold = false;
    }
    mReleased.notify_all();
}

int SimulatedPasswordStore::WaitingCount() const
{
    std::lock_guard lock(mMutex);
    return mWaiting;
}

void SimulatedPasswordStore::FailWith(PasswordStoreStatus status)
{
    std::lock_guard lock(mMutex);
    mFailure = status;
}

void SimulatedPasswordStore::Put(const QString& service, const QString& account, const QString& password)
{
    std::lock_guard lock(mMutex);
    mItems[{service, account}] = password;
}

std::optional<QString> SimulatedPasswordStore::Get(const QString& service, const QString& account) const
{
    std::lock_guard lock(mMutex);
    const auto item = mItems.find({service, account});
    if (item == mItems.end())
        return std::nullopt;
    return item->second;
}

} // namespace Platform
