// For Each: runs its actions once for every item its collections produce, with a variable set to
// the item before each pass. Items are taken one at a time just before each pass; with progress
// shown, all items are gathered first (a few per poll) so that the total is known. A loop, so
// break, continue and retry requests inside stop here.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HNestedActionList.h"
#include "Actions/Sources/VariableContainer.h"
#include "Collections/CCollectionList.h"
#include "XCAF/XPlistFields.h"

class AFor : public HActionOf<AFor, HActionType::For>, public HAppleScriptActionList
{
public:
    // The most items gathered in one poll, so that a long collection never holds up the other
    // running macros for more than a moment.
    static constexpr int kGatherPerPoll = 21;

    AFor() { TakeFieldDefaults(); }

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

    QString GetVariable() const { return mVariable.GetName(); }
    void SetVariable(const QString& name) { mVariable = name; }
    CCollectionList& GetCollections() { return mCollections; }
    const CCollectionList& GetCollections() const { return mCollections; }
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
    static const PlistFields<AFor>& Fields();
    // The variable, the collections (without which the action drops, XException) and the
    // action list are whole sub-objects.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AFor& from);
    // Sets the variable to `item` and starts a pass.
    void RunPass(const QString& item);
    void ShowProgress(double progress);
    void CloseProgress();

    ActionTrackingIDContainer mTracking;
    bool mExecuting = false;
    bool mGathering = true;
    std::optional<QStringList> mGathered;
    qsizetype mNextIndex = 0;
    QString mProgressTitle;
    VariableContainer mVariable{QStringLiteral("VarName")};
    CCollectionList mCollections;
    HNestedActionList mActions;
    bool mDisplayProgress{};
    bool mProgressShown = false;
};
