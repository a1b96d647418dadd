#include "Macros/MSearchableIndex.h"

#include <algorithm>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace
{
std::optional<bool> gAvailableOverride;

bool HoldsTerm(const MSearchableItem& item, const QString& term)
{
    if (item.title.contains(term, Qt::CaseInsensitive))
        return true;
    for (const QString& keyword : item.keywords)
        if (keyword.contains(term, Qt::CaseInsensitive))
            return true;
    return item.textContent && item.textContent->contains(term, Qt::CaseInsensitive);
}
} // namespace

MSearchableIndex& MSearchableIndex::Default()
{
    static auto* index = new MSearchableIndex;
    return *index;
}

bool MSearchableIndex::IsIndexingAvailable()
{
    if (gAvailableOverride)
        return *gAvailableOverride;
    return QDBusConnection::sessionBus().isConnected();
}

void MSearchableIndex::SetIndexingAvailableForTesting(std::optional<bool> available)
{
    gAvailableOverride = available;
}

void MSearchableIndex::DeleteAllSearchableItems(const Completion& completion)
{
    mItems.clear();
    ++mDeleteAllCount;
    if (completion)
        completion(std::nullopt);
}

void MSearchableIndex::DeleteSearchableItems(const QStringList& identifiers, const Completion& completion)
{
    for (const QString& identifier : identifiers)
        mItems.erase(identifier);
    if (completion)
        completion(std::nullopt);
}

void MSearchableIndex::IndexSearchableItems(const std::vector<MSearchableItem>& items, const Completion& completion)
{
    for (const MSearchableItem& item : items)
        mItems[item.uniqueIdentifier] = item;
    ++mIndexCount;
    if (completion)
        completion(std::nullopt);
}

QStringList MSearchableIndex::Search(const QStringList& terms, const std::optional<QStringList>& within) const
{
    std::vector<const MSearchableItem*> found;
    const auto consider = [&](const MSearchableItem& item) {
        if (std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return HoldsTerm(item, term); }))
            found.push_back(&item);
    };
    if (within)
    {
        for (const QString& identifier : *within)
            if (const auto it = mItems.find(identifier); it != mItems.end())
                consider(it->second);
    }
    else
        for (const auto& entry : mItems)
            consider(entry.second);
    std::stable_sort(found.begin(), found.end(), [](const MSearchableItem* a, const MSearchableItem* b) {
        return a->title.compare(b->title, Qt::CaseInsensitive) < 0;
    });
    QStringList identifiers;
    for (const MSearchableItem* item : found)
        identifiers << item->uniqueIdentifier;
    return identifiers;
}

void MSearchableIndex::ResetForTesting()
{
    mItems.clear();
    mDeleteAllCount = 0;
    mIndexCount = 0;
}
