// The ordered cases of the Switch action, stored under "CaseEntries". A case that cannot be
// loaded is dropped without a log line; the others load.
#pragma once

#include <list>
#include <memory>

#include <QVariant>
#include <QVariantList>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/ControlFlow/HCaseEntry.h"

class StringSearchee;

class HCaseEntryList
{
public:
    HCaseEntryList() = default;
    HCaseEntryList(const HCaseEntryList&) = delete;
    HCaseEntryList& operator=(const HCaseEntryList&) = delete;

    // Empties the list, then builds one case per element of an array; anything else leaves
    // the list empty.
    void LoadFromPropertyList(const QVariant& entries);
    QVariantList CopyToPropertyList() const;
    std::unique_ptr<HCaseEntryList> Clone() const;

    qsizetype Count() const { return mCount; }
    void AppendEntry(std::unique_ptr<HCaseEntry> entry);
    // `index` must be 0 to Count() - 1; null otherwise.
    HCaseEntry* GetCaseEntry(qsizetype index) const;

    void AddMatchStringsForConditions(StringSearchee& searchee) const;
    void AddMatchStringsForActions(StringSearchee& searchee) const;
    void DoForEveryActionAndSubAction(const HBaseAction::Block& block) const;

    // ---- The editor's operations; indexes are the caller's to get right (asserted).
    // Before `index`, 0 to Count().
    void InsertEntryAt(qsizetype index, std::unique_ptr<HCaseEntry> entry);
    // Deletes the case that was at `index`, 0 to Count() - 1.
    void ReplaceEntryAtIndex(qsizetype index, std::unique_ptr<HCaseEntry> entry);
    void RemoveEntryAtIndex(qsizetype index);
    // Every case's top-level actions, cases in order.
    void UpdateToDefaultValues(bool forNewAction);
    void DoForEveryTopLevelAction(const HBaseAction::Block& block) const;

private:
    std::list<std::unique_ptr<HCaseEntry>> mCaseEntryList;
    qsizetype mCount = 0;
};
