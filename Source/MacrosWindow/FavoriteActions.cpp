#include "MacrosWindow/FavoriteActions.h"

#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacroDomain.h"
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
    return {*name, std::move(actions)};
}

// The file's form goes back to the domain, which writes it with the next save.
void StoreInDomain()
{
    if (MMacroDomain* domain = MMacroDomain::Get())
        domain->SetFavoriteActions(FavoriteActions::GetPropertyList());
}
} // namespace

namespace FavoriteActions
{
std::vector<Entry> GetList()
{
    return Entries();
}

bool Delete(const std::shared_ptr<HActionList>& actions)
{
    std::vector<Entry>& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->actions == actions)
        {
            entries.erase(it);
            StoreInDomain();
            return true;
        }
    QVAssertFailed("false");
    return false;
}

void LoadFromPropertyList(const QVariant& array)
{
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

void Install()
{
    MMacroDomain::SetFavoriteActionsLoadedHook([](const QVariantList& favourites) { LoadFromPropertyList(favourites); });
}
} // namespace FavoriteActions
