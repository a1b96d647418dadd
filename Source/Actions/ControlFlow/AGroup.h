// The Group action: runs its actions as a nested execution and waits for them, optionally
// showing a progress window. Not a loop, so loop control passes through it.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HNestedActionList.h"
#include "XCAF/XPlistFields.h"

class AGroup : public HActionOf<AGroup, HActionType::Group>, public HAppleScriptActionList
{
public:
    AGroup() { TakeFieldDefaults(); }
    void UpdateForPasteOrAdd() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    virtual std::shared_ptr<HActionList> GetActionList() const { return mActions.List(); }
    std::shared_ptr<HActionList> GetActionList() override { return mActions.List(); }
    bool GetActionListDisclosed() const override { return mActions.IsDisclosed(); }
    void SetActionListDisclosed(bool disclosed) override { mActions.SetDisclosed(disclosed); }
    virtual bool GetDisplayProgress() const { return mDisplayProgress; }
    virtual void SetDisplayProgress(bool display) { mDisplayProgress = display; }

    // The progress window's title: the action's name and " Progress", else the fixed title.
    QString ProgressTitle() const;

private:
    friend HActionOf;
    static const PlistFields<AGroup>& Fields();
    // The nested action list is a whole sub-object.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AGroup& from);
    void CloseProgress();

    ActionTrackingIDContainer mTracking;
    QString mProgressTitle;
    HNestedActionList mActions;
    bool mDisplayProgress{};
    bool mProgressShown = false;
};
