// The Group action: runs its actions as a nested execution and waits for them, optionally
// showing a progress window. Not a loop, so loop control passes through it.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HNestedActionList.h"

class AGroup : public HBaseAction, public HAppleScriptActionList
{
public:
    AGroup() = default;
    AGroup(const AGroup& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Group; }

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    virtual std::shared_ptr<HActionList> GetActionList() const { return mActions.List(); }
    virtual bool GetActionListDisclosed() const { return mActions.IsDisclosed(); }
    virtual void SetActionListDisclosed(bool disclosed) { mActions.SetDisclosed(disclosed); }
    virtual bool GetDisplayProgress() const { return mDisplayProgress; }
    virtual void SetDisplayProgress(bool display) { mDisplayProgress = display; }

    // The progress window's title: the action's name and " Progress", else the fixed title.
    QString ProgressTitle() const;

private:
    void CloseProgress();

    ActionTrackingIDContainer mTracking;
    QString mProgressTitle;
    HNestedActionList mActions;
    bool mDisplayProgress = false;
    bool mProgressShown = false;
};
