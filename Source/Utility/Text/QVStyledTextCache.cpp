#include "Utility/Text/QVStyledTextCache.h"

#include <unordered_map>

#include <QHash>

#include "XCAF/XErrorHandler.h"

namespace
{

struct ByteArrayHash
{
    size_t operator()(const QByteArray& data) const { return qHash(data); }
};

struct Cache
{
    std::unordered_map<QVStyledText, QByteArray, QVStyledTextHash> data;
    std::unordered_map<QByteArray, QVStyledText, ByteArrayHash> texts;
    qint64 total = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

std::optional<QByteArray> QVStyledTextCache::DataFor(const QVStyledText& text)
{
    const Cache& cache = TheCache();
    if (const auto found = cache.data.find(text); found != cache.data.end())
        return found->second;
    return std::nullopt;
}

std::optional<QVStyledText> QVStyledTextCache::TextFor(const QByteArray& data)
{
    const Cache& cache = TheCache();
    if (const auto found = cache.texts.find(data); found != cache.texts.end())
        return found->second;
    return std::nullopt;
}

void QVStyledTextCache::Store(const QVStyledText& text, const QByteArray& data)
{
    Cache& cache = TheCache();
    const QVStyledText copy = text.Copy();
    cache.data.insert_or_assign(copy, data);
    cache.texts.insert_or_assign(data, copy);
    cache.total += data.size();
    if (cache.total > kMaximumTotal)
    {
        Clear();
        QVLog("display", "Reset NSAttributedString cache");
    }
}

qint64 QVStyledTextCache::TotalSize()
{
    return TheCache().total;
}

void QVStyledTextCache::Clear()
{
    Cache& cache = TheCache();
    cache.data.clear();
    cache.texts.clear();
    cache.total = 0;
}
