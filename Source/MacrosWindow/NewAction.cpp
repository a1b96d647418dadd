#include "MacrosWindow/NewAction.h"

#include <algorithm>

#include <QSet>

#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HBaseAction.h"
#include "MacrosWindow/FavoriteActions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

NewAction::NewAction(const QString& name, std::shared_ptr<HActionList> actions, bool favorite)
    : mName(name), mActions(std::move(actions)), mFavorite(favorite)
{
}

std::vector<std::shared_ptr<NewAction>> NewAction::arrayOfAllUniqueActions()
{
    std::vector<std::shared_ptr<NewAction>> entries;
    QSet<QString> names;
    for (int32_t type = 0; type < kHActionTypeCount; ++type)
    {
        std::unique_ptr<HBaseAction> action = HBaseAction::CreateActionOfType(static_cast<HActionType>(type));
        if (!action)
            continue;
        const QString name = action->GetNewActionTitle();
        if (name.isEmpty() || names.contains(name))
            continue;
        names.insert(name);
        auto actions = std::make_shared<HActionList>();
        actions->AppendAction(std::move(action));
        entries.push_back(std::make_shared<NewAction>(name, std::move(actions)));
    }
    // Favourites come after, whatever their names.
    for (std::shared_ptr<NewAction>& favorite : arrayOfFavoriteActions())
        entries.push_back(std::move(favorite));
    return entries;
}

std::vector<std::shared_ptr<NewAction>> NewAction::arrayOfFavoriteActions()
{
    std::vector<std::shared_ptr<NewAction>> entries;
    for (const FavoriteActions::Entry& favorite : FavoriteActions::GetList())
    {
        if (!favorite.actions)
        {
            QVAssertFailed("e.templateActions");
            continue;
        }
        if (favorite.actions->IsEmpty())
            continue;
        entries.push_back(std::make_shared<NewAction>(favorite.name, favorite.actions, true));
    }
    return entries;
}

std::vector<std::shared_ptr<NewAction>> NewAction::sortedArrayOfActions(std::vector<std::shared_ptr<NewAction>> actions)
{
    std::stable_sort(actions.begin(), actions.end(), [](const auto& a, const auto& b) {
        return QVLocalizedCaseInsensitiveCompare(a->name(), b->name()) < 0;
    });
    return actions;
}

bool NewAction::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(mName);
    if (mActions)
        mActions->AddMatchStrings(searchee, true);
    return searcher.Matches(searchee);
}
