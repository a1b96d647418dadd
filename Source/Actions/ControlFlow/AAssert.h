// Assert: fails the macro when its conditions do not hold (and always when it has none).
#pragma once

#include <memory>

#include "Actions/Framework/HActionOf.h"
#include "Conditions/CConditionList.h"
#include "XCAF/XPlistFields.h"

class AAssert : public HActionOf<AAssert, HActionType::Assert>
{
public:
    AAssert() = default;

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    CConditionList& GetConditions() { return mConditions; }
    const CConditionList& GetConditions() const { return mConditions; }

private:
    friend HActionOf;
    static const PlistFields<AAssert>& Fields();
    // The conditions are a whole sub-object, without which the action drops (XException).
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AAssert& from) { mConditions = from.mConditions; }
    CConditionList mConditions;
};
