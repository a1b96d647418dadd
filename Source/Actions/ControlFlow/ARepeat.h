// Repeat: runs its actions the number of times a calculation gives, rounded to the nearest
// whole number. A loop, so break, continue and retry requests inside stop here.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HNestedActionList.h"

class ARepeat : public HBaseAction, public HAppleScriptActionList
{
public:
    ARepeat() = default;
    ARepeat(const ARepeat& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Repeat; }
    QString InternalGetActionDescriptionString() const override;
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
    virtual bool GetActionListDisclosed() const { return mActions.IsDisclosed(); }
    virtual void SetActionListDisclosed(bool disclosed) { mActions.SetDisclosed(disclosed); }
    virtual bool GetDisplayProgress() const { return mDisplayProgress; }
    virtual void SetDisplayProgress(bool display) { mDisplayProgress = display; }

    // The progress window's title: the action's name and " Progress", else the fixed title.
    QString ProgressTitle() const;
    // The passes a count value asks for: rounded half away from zero, within 32 bits.
    static int32_t PassCount(double value);

private:
    void CloseProgress();

    ActionTrackingIDContainer mTracking;
    int32_t mPassesStarted = 0;
    int32_t mPassCount = 0;
    QString mProgressTitle;
    HNestedActionList mActions;
    bool mDisplayProgress = false;
    bool mProgressShown = false;
    QString mCountExpression = QStringLiteral("1");
};
