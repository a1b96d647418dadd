// Stand-in: the action classes of later subsystems. Until a type's own class is written, this
// serves it: it reports the type, carries the type's failure and time-out policy, starts a new
// action with the type's default keys, and keeps every key it does not own verbatim so that a
// macro file round-trips unchanged. Running it fails: the action's work is not available yet.
// None of the types it still serves holds nested actions or answers its failure or time-out
// policy from its settings, so it does neither.
#pragma once

#include <memory>

#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XPackedPlist.h"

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

    // The keys kept verbatim.
    QVariantMap KeptKeys() const;
    void SetKeptKey(const QString& key, const QVariant& value);

private:
    bool IsOwnedKey(const QString& key) const;
    void KeepKeys(const QVariantMap& keys);

    HActionType mType;
    // The kept keys, packed: a large file holds hundreds of thousands of them, which as
    // variant maps cost many times the file's size. Keys that do not pack (only values set
    // at run time can fail to) stay in mUnpackedKeys, and mKeys is then null.
    XPackedPlist mKeys;
    QVariantMap mUnpackedKeys;
};

// The keys a new action of `type` writes beyond the base keys.
QVariantMap HStandInNewActionKeys(HActionType type);
