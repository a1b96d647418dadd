// One action list owned by a control-flow action, with the disclosed flag the editor shows it
// by. The list is shared between copies until Detach gives the copy its own, which Clone does
// so that a clone never edits the original's actions.
#pragma once

#include <memory>

#include <QUuid>
#include <QVariantMap>

#include "Actions/Framework/HActionList.h"

class StringSearchee;

class HNestedActionList
{
public:
    HNestedActionList() : mList(std::make_shared<HActionList>()) {}

    // The array under the list key, and false under the disclosed key only when collapsed.
    void Save(QVariantMap& dictionary, const HActionListKeys& keys) const;
    // An absent array leaves the list empty; one that is not an array throws XException.
    void Load(const QVariantMap& dictionary, const HActionListKeys& keys);
    // Replaces the shared list by a deep copy of it.
    void Detach() { mList = std::shared_ptr<HActionList>(mList->Clone()); }

    // Runs a copy of the list as a hidden nested execution of the running one, tracked by
    // `trackingID`. An empty list starts nothing.
    void Run(const QUuid& trackingID) const;

    const std::shared_ptr<HActionList>& List() const { return mList; }
    bool IsDisclosed() const { return mDisclosed; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed; }

private:
    std::shared_ptr<HActionList> mList;
    bool mDisclosed = true;
};
