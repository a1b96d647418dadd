#include "MacrosWindow/FavoriteActions.h"

#include <map>

#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacroDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Never destroyed: the actions would give their UIDs back to a registry that exit may have taken
// down first.
std::vector<FavoriteActions::Entry>& Entries()
{
    static auto* entries = new std::vector<FavoriteActions::Entry>;
    return *entries;
}

std::map<int, FavoriteActions::Holder>& Holders()
{
    static auto* holders = new std::map<int, FavoriteActions::Holder>;
    return *holders;
}

// The next temporary id to hand out; only grows.
uint64_t gCurrentTemporaryID = 2;

// The list's UIDs made unique: an action whose number is 0 or held by another action gets a
// fresh one.
void EnsureUniqueActionUIDs(const HActionList& actions)
{
    for (const std::unique_ptr<HBaseAction>& action : actions)
        action->EnsureUniqueActionUID();
}

FavoriteActions::Entry EntryFromElement(const QVariant& element)
{
    if (!element.isValid() || element.typeId() == QMetaType::Nullptr)
        QVThrow(QStringLiteral("entryProperties"));
    const std::optional<QVariantMap> properties = PlistDictionary(element);
    if (!properties)
        QVThrow(QStringLiteral("entryProperties->IsCorrectTypeID()"));
    const std::optional<QString> name = PlistString(properties->value(QStringLiteral("Name")));
    if (!name)
        QVThrow(QStringLiteral("newName"));
    if (!properties->contains(QStringLiteral("Actions")))
        QVThrow(QStringLiteral("actions"));
    auto actions = std::make_shared<HActionList>();
    actions->LoadActionsFromPropertyList(properties->value(QStringLiteral("Actions")));
    EnsureUniqueActionUIDs(*actions);
    return {*name, std::move(actions), 1};
}

// The one entry of this name (without case), or null when none or several have it.
FavoriteActions::Entry* FindUniqueByName(const QString& name)
{
    FavoriteActions::Entry* found = nullptr;
    int count = 0;
    for (FavoriteActions::Entry& entry : Entries())
        if (qvr::qvr_caseInsensitiveIsEqualToString(entry.name, name))
        {
            ++count;
            found = &entry;
        }
    return count == 1 ? found : nullptr;
}

// The file's form goes back to the domain, which writes it with the next save.
void StoreInDomain()
{
    if (MMacroDomain* domain = MMacroDomain::Get())
        domain->SetFavoriteActions(FavoriteActions::GetPropertyList());
}

// Removes the first entry that `matches`; none is an assertion and changes nothing.
bool EraseFirst(const std::function<bool(const FavoriteActions::Entry&)>& matches)
{
    std::vector<FavoriteActions::Entry>& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (matches(*it))
        {
            entries.erase(it);
            StoreInDomain();
            return true;
        }
    QVAssertFailed("false");
    return false;
}

template <typename Member>
void TellHolders(Member member)
{
    // A holder may register or go while it is told: walk a copy.
    const std::map<int, FavoriteActions::Holder> holders = Holders();
    for (const auto& [number, holder] : holders)
        if (holder.*member)
            (holder.*member)();
}
} // namespace

namespace FavoriteActions
{
std::vector<Entry> GetList()
{
    return Entries();
}

void Add(const QString& name, const std::shared_ptr<HActionList>& actions, bool replace)
{
    if (!actions)
    {
        QVAssertFailed("actions");
        return;
    }
    EnsureUniqueActionUIDs(*actions);
    if (Entry* existing = replace ? FindUniqueByName(name) : nullptr)
        existing->actions = actions;
    else
        Entries().push_back({name, actions, 1});
    StoreInDomain();
}

bool CanReplaceExisting(const QString& name)
{
    return FindUniqueByName(name) != nullptr;
}

bool Delete(const std::shared_ptr<HActionList>& actions)
{
    return EraseFirst([&](const Entry& entry) { return entry.actions == actions; });
}

bool Delete(uint64_t temporaryID)
{
    return EraseFirst([&](const Entry& entry) { return entry.temporaryID == temporaryID; });
}

void ResetTemporaryIDs()
{
    for (Entry& entry : Entries())
        entry.temporaryID = gCurrentTemporaryID++;
}

uint64_t TemporaryID(const std::shared_ptr<HActionList>& actions)
{
    for (const Entry& entry : Entries())
        if (entry.actions == actions)
            return entry.temporaryID;
    QVAssertFailed("false");
    return 0;
}

void UpdateAllActionUIDs()
{
    for (const Entry& entry : Entries())
        if (entry.actions)
            entry.actions->DoForEveryActionAndSubAction([](HBaseAction& action) { action.UpdateActionUID(); });
}

void LoadFromPropertyList(const QVariant& array)
{
    TellHolders(&Holder::willReload);
    TellHolders(&Holder::clearForReload);
    std::vector<Entry>& entries = Entries();
    entries.clear();
    for (const QVariant& element : PlistArray(array).value_or(QVariantList()))
    {
        try
        {
            entries.push_back(EntryFromElement(element));
        }
        catch (const XException&)
        {
            // A broken favourite is dropped silently; the others load.
        }
    }
    TellHolders(&Holder::reloadAfterReload);
}

QVariantList GetPropertyList()
{
    QVariantList list;
    for (const Entry& entry : Entries())
        list.append(QVariantMap{{QStringLiteral("Name"), entry.name},
                                {QStringLiteral("Actions"),
                                 entry.actions ? entry.actions->CopyActionsToPropertyList() : QVariantList()}});
    return list;
}

int AddHolder(Holder holder)
{
    static int next = 1;
    Holders().emplace(next, std::move(holder));
    return next++;
}

void RemoveHolder(int number)
{
    Holders().erase(number);
}

void Install()
{
    MMacroDomain::SetFavoriteActionsLoadedHook([](const QVariantList& favourites) { LoadFromPropertyList(favourites); });
}
} // namespace FavoriteActions
