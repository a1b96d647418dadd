// Stand-in: the action classes of later subsystems. Until a type's own class is written, this
// serves it: it reports the type, carries the type's failure and time-out policy, starts a new
// action with the type's default keys, and keeps every key it does not own verbatim so that a
// macro file round-trips unchanged. Container types hold their nested action lists (and the
// Switch its cases) for real, so that loading, cloning, walking and searching reach them.
// Running it fails: the action's work is not available yet.
#pragma once

#include <memory>
#include <vector>

#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XPackedPlist.h"

class HActionList;
class HCaseEntryList;
struct HActionListKeys;

class HStandInAction : public HBaseAction
{
public:
    // A new action of `storedType` with its default keys. The factory passes false when it is
    // about to load the action, whose dictionary replaces every kept key anyway.
    explicit HStandInAction(HActionType storedType, bool withDefaultKeys = true);
    HStandInAction(const HStandInAction& other);
    ~HStandInAction() override;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return mType; }
    float DoAction() override;

    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override;

    // The keys kept verbatim.
    QVariantMap KeptKeys() const;
    void SetKeptKey(const QString& key, const QVariant& value);
    // The nested lists of a container type, in the order of their keys; empty otherwise.
    qsizetype NestedListCount() const { return static_cast<qsizetype>(mLists.size()); }
    HActionList* NestedList(qsizetype index) const;
    bool NestedListDisclosed(qsizetype index) const;
    // The cases of a Switch; null for other types.
    HCaseEntryList* CaseEntries() const { return mCases.get(); }

protected:
    bool CanFailWithSettings() const override;
    bool HasTimeOutWithSettings() const override;

private:
    struct Nested
    {
        const HActionListKeys* keys;
        std::unique_ptr<HActionList> list;
        bool disclosed = true;
    };

    bool IsOwnedKey(const QString& key) const;
    // One kept key; invalid when missing.
    QVariant KeptKey(const QString& key) const;
    void KeepKeys(const QVariantMap& keys);

    HActionType mType;
    // The kept keys, packed: a large file holds hundreds of thousands of them, which as
    // variant maps cost many times the file's size. Keys that do not pack (only values set
    // at run time can fail to) stay in mUnpackedKeys, and mKeys is then null.
    XPackedPlist mKeys;
    QVariantMap mUnpackedKeys;
    std::vector<Nested> mLists;
    std::unique_ptr<HCaseEntryList> mCases;
};

// The keys a new action of `type` writes beyond the base keys and its nested lists.
QVariantMap HStandInNewActionKeys(HActionType type);
