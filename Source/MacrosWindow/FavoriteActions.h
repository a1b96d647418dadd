// The user's favourite actions: named templates of one or more actions, kept in the macro file
// under "FavoriteActions" and offered beside the catalogue's actions. An entry is named by its
// action list's identity (the catalogue entries made from it share the list). The macro domain
// keeps the file's form; every change here writes it back there, and each editor load of the
// file replaces the entries (FavoriteActions::Install). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "Actions/Framework/HActionList.h"

namespace FavoriteActions
{
struct Entry
{
    QString name;
    std::shared_ptr<HActionList> actions;
};

// The entries in order; the copies share the action lists.
std::vector<Entry> GetList();
// Removes the entry whose actions are this very list; none holding it is an assertion and
// changes nothing. True when one went.
bool Delete(const std::shared_ptr<HActionList>& actions);

// Replaces every entry from the file's form (an array of {Name, Actions}); a malformed element is
// skipped and the rest load, in order.
void LoadFromPropertyList(const QVariant& array);
QVariantList GetPropertyList();

// Has every editor load of the macro file replace the entries with the favourites it read.
void Install();
} // namespace FavoriteActions
