#include "Macros/MMacroGroupStream.h"

MMacroGroupStream::~MMacroGroupStream()
{
    WaitForEnd();
}

void MMacroGroupStream::Begin()
{
    std::lock_guard lock(mMutex);
    mBegun = true;
    mChanged.notify_one();
}

void MMacroGroupStream::Item(QVariant&& item)
{
    std::lock_guard lock(mMutex);
    mItems.push_back(std::move(item));
    mChanged.notify_one();
}

void MMacroGroupStream::End(QVResult<QVariant>&& result)
{
    std::lock_guard lock(mMutex);
    mResult.emplace(std::move(result));
    mChanged.notify_one();
}

bool MMacroGroupStream::WaitForBegin()
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mBegun || mResult; });
    return mBegun;
}

std::optional<QVariant> MMacroGroupStream::Next()
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return !mItems.empty() || mResult; });
    if (mItems.empty())
        return std::nullopt;
    std::optional<QVariant> item(std::move(mItems.front()));
    mItems.pop_front();
    return item;
}

QVResult<QVariant> MMacroGroupStream::TakeResult()
{
    WaitForEnd();
    std::lock_guard lock(mMutex);
    return std::move(*mResult);
}

void MMacroGroupStream::WaitForEnd()
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mResult.has_value(); });
}
