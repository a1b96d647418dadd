// Try/Catch: runs its try actions; a failure inside them that would cancel the macro runs the
// catch actions instead (the executor asks IsExecutingTryActions and calls ExecuteCatchActions),
// and the macro goes on after the Try/Catch.
#pragma once

#include <memory>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HNestedActionList.h"
#include "XCAF/XPlistFields.h"

enum class TryCatchExecutingState : int32_t
{
    kNotStarted = 0,
    kTry = 1,
    kCatchRequested = 2,
    kCatch = 3,
};

class ATryCatch : public HActionOf<ATryCatch, HActionType::TryCatch>
{
public:
    ATryCatch() = default;
    // For the actions that tests script on top of it; Clone copies through the field list.
    ATryCatch(const ATryCatch& other);

    QString InternalGetActionDescriptionString() const override;
    void UpdateForPasteOrAdd() override;
    void UpdateToDefaultValues(bool forNewAction) override;
    std::shared_ptr<HActionList> AppleScriptGetTryActionList() const { return mTry.List(); }
    std::shared_ptr<HActionList> AppleScriptGetCatchActionList() const { return mCatch.List(); }
    bool GetTryActionListDisclosed() const { return mTry.IsDisclosed(); }
    void SetTryActionListDisclosed(bool disclosed) { mTry.SetDisclosed(disclosed); }
    bool GetCatchActionListDisclosed() const { return mCatch.IsDisclosed(); }
    void SetCatchActionListDisclosed(bool disclosed) { mCatch.SetDisclosed(disclosed); }

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    // True while the try list (not the catch list) is executing.
    bool IsExecutingTryActions() const override;
    // From the try phase to the catch phase; the next completion poll starts the catch list.
    void ExecuteCatchActions() override;
    virtual std::shared_ptr<HActionList> GetTryActionList() const { return mTry.List(); }
    virtual std::shared_ptr<HActionList> GetCatchActionList() const { return mCatch.List(); }

    TryCatchExecutingState GetExecutingState() const { return mExecutingState; }

private:
    friend HActionOf;
    static const PlistFields<ATryCatch>& Fields();
    // The two action lists are whole sub-objects.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ATryCatch& from);

    ActionTrackingIDContainer mTracking;
    TryCatchExecutingState mExecutingState = TryCatchExecutingState::kNotStarted;
    HNestedActionList mTry;
    HNestedActionList mCatch;
};
