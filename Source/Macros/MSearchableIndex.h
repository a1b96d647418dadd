// The editor's searchable index of macros, groups and smart groups: what the desktop's search
// asks the editor for (see the editor's search provider). Items are kept in the editor itself and
// answered from there; the index is "available" while the session bus is. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

struct MSearchableItem
{
    QString uniqueIdentifier;
    QString domainIdentifier;
    QString contentType;
    QString title;
    QString creator;
    QString contentDescription;
    QStringList keywords;
    std::optional<QString> containerDisplayName;
    std::optional<QString> containerTitle;
    std::optional<QString> containerIdentifier;
    std::optional<QString> textContent;
    double contentCreationDate = 0;
    double contentModificationDate = 0;
    double lastUsedDate = 0;
};

class MSearchableIndex
{
public:
    // The one index the editor serves.
    static MSearchableIndex& Default();
    // Whether anything can ask: no session bus, no desktop search.
    static bool IsIndexingAvailable();
    // Tests say what the session offers (none: ask the bus).
    static void SetIndexingAvailableForTesting(std::optional<bool> available);

    using Completion = std::function<void(const std::optional<QString>& error)>;
    void DeleteAllSearchableItems(const Completion& completion);
    void DeleteSearchableItems(const QStringList& identifiers, const Completion& completion);
    void IndexSearchableItems(const std::vector<MSearchableItem>& items, const Completion& completion);

    const std::map<QString, MSearchableItem>& Items() const { return mItems; }
    // The identifiers of the items whose title, keywords or text content hold every term, ignoring
    // case, in title order; `within` narrows an earlier answer.
    QStringList Search(const QStringList& terms, const std::optional<QStringList>& within = std::nullopt) const;
    // How many times the whole index was emptied and the items added (tests).
    int DeleteAllCount() const { return mDeleteAllCount; }
    int IndexCount() const { return mIndexCount; }
    void ResetForTesting();

private:
    std::map<QString, MSearchableItem> mItems;
    int mDeleteAllCount = 0;
    int mIndexCount = 0;
};
