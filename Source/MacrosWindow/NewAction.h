// Stand-in: the catalogue's categories and their tailored templates and the plug-in actions
// are not built yet. Each action type gives one entry here: its title, and a template made by
// its factory with the type's own defaults; the user's favourite actions follow.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "Actions/Framework/HActionList.h"
#include "Views/AddSimpleByNameEntryProtocol.h"

class NewAction : public AddSimpleByNameEntryProtocol
{
public:
    NewAction(const QString& name, std::shared_ptr<HActionList> actions, bool favorite = false);

    const QString& name() const { return mName; }
    // The template actions: inserting the entry inserts copies of them.
    const std::shared_ptr<HActionList>& actions() const { return mActions; }
    // Made from a favourite: its list is the favourite's own.
    bool isFavoriteAction() const { return mFavorite; }

    // The catalogue's entries, names unique, then every favourite's.
    static std::vector<std::shared_ptr<NewAction>> arrayOfAllUniqueActions();
    // One entry per favourite that holds actions, in the favourites' order.
    static std::vector<std::shared_ptr<NewAction>> arrayOfFavoriteActions();
    // By name, letter case ignored.
    static std::vector<std::shared_ptr<NewAction>> sortedArrayOfActions(std::vector<std::shared_ptr<NewAction>> actions);

    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override { return QString(); }

private:
    QString mName;
    std::shared_ptr<HActionList> mActions;
    bool mFavorite = false;
};
