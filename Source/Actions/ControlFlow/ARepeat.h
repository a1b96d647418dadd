// Repeat: runs its actions the number of times a calculation gives, rounded to the nearest
// whole number. A loop, so break, continue and retry requests inside stop here.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HNestedActionList.h"
#include "XCAF/XPlistFields.h"

class ARepeat : public HActionOf<ARepeat, HActionType::Repeat>, public HAppleScriptActionList
{
public:
    ARepeat() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void UpdateForPasteOrAdd() override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    bool IsLoop() const override { return true; }

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void AddMatchStrings(StringSearchee& searchee) const override;
    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    QString GetCountExpression() const { return mCountExpression; }
    void SetCountExpression(const QString& expression) { mCountExpression = expression; }
    virtual std::shared_ptr<HActionList> GetActionList() const { return mActions.List(); }
    std::shared_ptr<HActionList> GetActionList() override { return mActions.List(); }
    bool GetActionListDisclosed() const override { return mActions.IsDisclosed(); }
    void SetActionListDisclosed(bool disclosed) override { mActions.SetDisclosed(disclosed); }
    virtual bool GetDisplayProgress() const { return mDisplayProgress; }
    virtual void SetDisplayProgress(bool display) { mDisplayProgress = display; }

    // The progress window's title: the action's name and " Progress", else the fixed title.
    QString ProgressTitle() const;
    // The passes a count value asks for: rounded half away from zero, within 32 bits.
    static int32_t PassCount(double value);

private:
    friend HActionOf;
    static const PlistFields<ARepeat>& Fields();
    // The nested action list is a whole sub-object, and an old count is read only without an expression.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ARepeat& from);
    void CloseProgress();

    ActionTrackingIDContainer mTracking;
    int32_t mPassesStarted = 0;
    int32_t mPassCount = 0;
    QString mProgressTitle;
    HNestedActionList mActions;
    bool mDisplayProgress{};
    bool mProgressShown = false;
    QString mCountExpression;
};
