// Switch: reads one text from its source and runs the actions of the first case that matches.
#pragma once

#include <memory>

#include "Actions/Sources/ActionTextSource.h"
#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/ControlFlow/HCaseEntryList.h"

class ASwitch : public HBaseAction
{
public:
    // No case in the engine; the editor starts with one default case.
    ASwitch();
    ASwitch(const ASwitch& other);

    // Hand-written: its keys are the text source's and the cases, both whole sub-objects.
    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Switch; }
    QString InternalGetActionDescriptionString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void AddMatchStrings(StringSearchee& searchee) const override;
    void DoForEverySubAction(const Block& block) const override;
    void AddMatchStringsForSubActions(StringSearchee& searchee) const override;
    bool HasSubActions() const override { return true; }

    ActionTextSource& GetSource() { return mSource; }
    const std::shared_ptr<HCaseEntryList>& GetCaseEntries() const { return mCases; }

private:
    ActionTrackingIDContainer mTracking;
    ActionTextSource mSource;
    std::shared_ptr<HCaseEntryList> mCases;
};
