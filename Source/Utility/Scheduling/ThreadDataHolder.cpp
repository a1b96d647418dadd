#include "Utility/Scheduling/ThreadDataHolder.h"

#include <unordered_map>
#include <unordered_set>

#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Touched on the main thread only; workers reach it through the hop in Finished.
unsigned long long gToken = 0;
std::unordered_set<unsigned long long> gThreadDataInUse;
std::unordered_map<unsigned long long, QVariant> gThreadDataMap;
std::unordered_map<unsigned long long, QString> gThreadErrorMap;

void GiveUp(unsigned long long token)
{
    gThreadDataInUse.erase(token);
    gThreadDataMap.erase(token);
    gThreadErrorMap.erase(token);
}
} // namespace

struct ThreadDataHolder::SharedToken
{
    unsigned long long value = kNull;

    ~SharedToken()
    {
        if (value == kNull)
            return;
        if (IsMainThread())
            GiveUp(value);
        else
            Platform::RunOnMainThread([token = value] { GiveUp(token); });
    }
};

unsigned long long ThreadDataHolder::Start()
{
    QVAssertMainThread();
    QVAssertText(!mToken, "mToken == kNull");
    auto token = std::make_shared<SharedToken>();
    token->value = ++gToken;
    gThreadDataInUse.insert(token->value);
    mToken = std::move(token);
    return mToken->value;
}

void ThreadDataHolder::Finished(unsigned long long token, const QVariant& result, const std::optional<QString>& error)
{
    QVAssert(token != kNull);
    QVariant stored = result;
    if (!stored.isValid())
    {
        QVAssertFailed("result");
        stored = QString(QLatin1String(""));
    }
    Platform::RunOnMainThread([token, stored = std::move(stored), error] {
        if (!gThreadDataInUse.count(token))
            return;
        gThreadDataMap[token] = stored;
        if (error)
            gThreadErrorMap[token] = *error;
    });
}

QVariant ThreadDataHolder::IsFinished() const
{
    QVAssertMainThread();
    if (!mToken)
    {
        QVAssertFailed("mToken != kNull");
        return QVariant();
    }
    const auto it = gThreadDataMap.find(mToken->value);
    return it == gThreadDataMap.end() ? QVariant() : it->second;
}

std::optional<QString> ThreadDataHolder::GetError() const
{
    QVAssertMainThread();
    if (!mToken)
    {
        QVAssertFailed("mToken != kNull");
        return std::nullopt;
    }
    const auto it = gThreadErrorMap.find(mToken->value);
    if (it == gThreadErrorMap.end())
        return std::nullopt;
    return it->second;
}

void ThreadDataHolder::AbandonToken()
{
    QVAssertMainThread();
    if (!mToken)
        return;
    // Other copies keep the number but find nothing under it any more.
    GiveUp(mToken->value);
    mToken.reset();
}

unsigned long long ThreadDataHolder::Token() const
{
    return mToken ? mToken->value : kNull;
}

size_t ThreadDataHolder::OutstandingCount()
{
    return gThreadDataInUse.size() + gThreadDataMap.size() + gThreadErrorMap.size();
}
