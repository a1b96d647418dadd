// Stand-in: the condition types whose classes come with the system-interface conditions
// (applications, windows, menus, buttons, keys, screens, devices, scripts). Until a type's own
// class is written, this serves it: it reports the type and keeps every key of its dictionary
// exactly, so that a macro file round-trips unchanged. Testing it is false and logs that the
// condition is not available.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPackedPlist.h"

class CStandInCondition : public CBaseCondition
{
public:
    explicit CStandInCondition(ConditionType type);
    CStandInCondition(const CStandInCondition& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override;
    ConditionType GetConditionType() const override { return mType; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // The keys kept verbatim ("ConditionType" excluded).
    QVariantMap KeptKeys() const;

private:
    ConditionType mType;
    // Packed: the kept keys are read only when the condition is saved or compared. Keys that do
    // not pack stay in mUnpackedKeys.
    XPackedPlist mKeys;
    QVariantMap mUnpackedKeys;
    bool mReported = false;
};
