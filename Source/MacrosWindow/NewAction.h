// Stand-in: the catalogue's categories and their tailored templates, the plug-in actions and
// the favourite actions are not built yet. Each action type gives one entry here: its title,
// and a template made by its factory with the type's own defaults.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "Actions/Framework/HActionList.h"
#include "Views/AddSimpleByNameEntryProtocol.h"

class NewAction : public AddSimpleByNameEntryProtocol
{
public:
    NewAction(const QString& name, std::shared_ptr<HActionList> actions);

    const QString& name() const { return mName; }
    // The template actions: inserting the entry inserts copies of them.
    const std::shared_ptr<HActionList>& actions() const { return mActions; }
    bool isFavoriteAction() const { return false; }

    // Every entry, names unique.
    static std::vector<std::shared_ptr<NewAction>> arrayOfAllUniqueActions();
    // By name, letter case ignored.
    static std::vector<std::shared_ptr<NewAction>> sortedArrayOfActions(std::vector<std::shared_ptr<NewAction>> actions);

    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override { return QString(); }

private:
    QString mName;
    std::shared_ptr<HActionList> mActions;
};
