// If Then Else: evaluates its conditions once and runs the then or the else actions.
#pragma once

#include <memory>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HNestedActionList.h"
#include "Conditions/CConditionList.h"
#include "XCAF/XPlistFields.h"

class AIfThenElse : public HActionOf<AIfThenElse, HActionType::IfThenElse>
{
public:
    AIfThenElse() = default;

    QString InternalGetActionDescriptionString() const override;
    void UpdateForPasteOrAdd() override;
    void UpdateToDefaultValues(bool forNewAction) override;
    std::shared_ptr<HActionList> AppleScriptGetThenActionList() const { return mThen.List(); }
    std::shared_ptr<HActionList> AppleScriptGetElseActionList() const { return mElse.List(); }
    bool GetThenActionListDisclosed() const { return mThen.IsDisclosed(); }
    void SetThenActionListDisclosed(bool disclosed) { mThen.SetDisclosed(disclosed); }
    bool GetElseActionListDisclosed() const { return mElse.IsDisclosed(); }
    void SetElseActionListDisclosed(bool disclosed) { mElse.SetDisclosed(disclosed); }

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    void AddMatchStrings(StringSearchee& searchee) const override;
    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    CConditionList& GetConditions() { return mConditions; }
    const CConditionList& GetConditions() const { return mConditions; }
    virtual std::shared_ptr<HActionList> GetThenActionList() const { return mThen.List(); }
    virtual std::shared_ptr<HActionList> GetElseActionList() const { return mElse.List(); }

private:
    friend HActionOf;
    static const PlistFields<AIfThenElse>& Fields();
    // The conditions, without which the action drops (XException), and the two action lists are whole
    // sub-objects.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AIfThenElse& from);

    ActionTrackingIDContainer mTracking;
    bool mExecuting = false;
    CConditionList mConditions;
    HNestedActionList mThen;
    HNestedActionList mElse;
};
