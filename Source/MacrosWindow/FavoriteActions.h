// The user's favourite actions: named templates of one or more actions, kept in the macro file
// under "FavoriteActions" and offered beside the catalogue's actions. An entry is named by its
// action list's identity (the catalogue entries made from it share the list). The macro domain
// keeps the file's form; every change here writes it back there, and each editor load of the
// file replaces the entries (FavoriteActions::Install). Main thread only.
//
// A drag of favourites names them by temporary ids: a new entry carries 1 until the next
// numbering, and every numbering hands out ids never used before in this run (from 2 on).
#pragma once

#include <cstdint>
#include <functional>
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
    uint64_t temporaryID = 1;
};

// The entries in order; the copies share the action lists.
std::vector<Entry> GetList();
// Makes the list's UIDs unique, then, with `replace` and exactly one entry of this name
// (compared without case), swaps that entry's actions, keeping its place, name and id;
// otherwise appends a new entry.
void Add(const QString& name, const std::shared_ptr<HActionList>& actions, bool replace);
// Exactly one entry has this name, compared without case.
bool CanReplaceExisting(const QString& name);
// Removes the entry whose actions are this very list; none holding it is an assertion and
// changes nothing. True when one went.
bool Delete(const std::shared_ptr<HActionList>& actions);
// Removes the first entry of this temporary id; none is an assertion and changes nothing.
bool Delete(uint64_t temporaryID);
// Numbers the entries in order with ids never handed out before.
void ResetTemporaryIDs();
// The id of the entry holding this list; 0 (asserted) when none does.
uint64_t TemporaryID(const std::shared_ptr<HActionList>& actions);
// Gives every action of every entry, nested ones included, a UID when it has none.
void UpdateAllActionUIDs();

// Replaces every entry from the file's form (an array of {Name, Actions}); a malformed element is
// skipped and the rest load, in order. The holders hear of it first (will reload, then clear
// their rows, so none keeps a list about to go) and are told to rebuild afterwards, whatever the
// value held.
void LoadFromPropertyList(const QVariant& array);
QVariantList GetPropertyList();

// Whoever shows favourites (the insert-action menu, the library panels): each call in order of
// registration. A holder is removed with the number it was given.
struct Holder
{
    std::function<void()> willReload;
    std::function<void()> clearForReload;
    std::function<void()> reloadAfterReload;
};
int AddHolder(Holder holder);
void RemoveHolder(int number);

// Has every editor load of the macro file replace the entries with the favourites it read.
void Install();
} // namespace FavoriteActions
