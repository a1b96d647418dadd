// Assert: fails the macro when its conditions do not hold (and always when it has none).
#pragma once

#include <memory>

#include "Actions/Framework/HBaseAction.h"
#include "Conditions/CConditionList.h"

class AAssert : public HBaseAction
{
public:
    AAssert() = default;
    AAssert(const AAssert& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the dictionary has no conditions.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Assert; }
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    CConditionList& GetConditions() { return mConditions; }

private:
    CConditionList mConditions;
};
