// While: tests its conditions before every pass and runs its actions while they hold. A loop,
// so break, continue and retry requests inside stop here. Until shares its fields.
#pragma once

#include <memory>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HNestedActionList.h"
#include "Conditions/CConditionList.h"

class AWhile : public HBaseAction, public HAppleScriptActionList
{
public:
    AWhile() = default;
    AWhile(const AWhile& other);

    // Hand-written: Until extends it, so it cannot take the type and clone of HActionOf.
    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the dictionary has no conditions.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::While; }
    QString InternalGetActionDescriptionString() const override;
    void UpdateForPasteOrAdd() override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    bool IsLoop() const override { return true; }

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
    virtual std::shared_ptr<HActionList> GetActionList() const { return mActions.List(); }
    std::shared_ptr<HActionList> GetActionList() override { return mActions.List(); }
    bool GetActionListDisclosed() const override { return mActions.IsDisclosed(); }
    void SetActionListDisclosed(bool disclosed) override { mActions.SetDisclosed(disclosed); }

protected:
    // Starts a pass with the one identifier every pass shares.
    void RunPass();
    // After a finished pass (or none): the test. `runWhen` is the answer that runs another pass.
    bool TestAndMaybeRun(std::unique_ptr<HBaseExecutionInfo>& info, ConditionTestResult runWhen);

    ActionTrackingIDContainer mTracking;
    bool mExecuting = false;
    CConditionList mConditions;
    HNestedActionList mActions;
};
