// If Then Else: evaluates its conditions once and runs the then or the else actions.
#pragma once

#include <memory>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HNestedActionList.h"
#include "Conditions/CConditionList.h"

class AIfThenElse : public HBaseAction
{
public:
    AIfThenElse() = default;
    AIfThenElse(const AIfThenElse& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the dictionary has no conditions.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::IfThenElse; }
    QString InternalGetActionDescriptionString() const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    void AddMatchStrings(StringSearchee& searchee) const override;
    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    CConditionList& GetConditions() { return mConditions; }
    virtual std::shared_ptr<HActionList> GetThenActionList() const { return mThen.List(); }
    virtual std::shared_ptr<HActionList> GetElseActionList() const { return mElse.List(); }

private:
    ActionTrackingIDContainer mTracking;
    bool mExecuting = false;
    CConditionList mConditions;
    HNestedActionList mThen;
    HNestedActionList mElse;
};
