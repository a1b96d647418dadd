// Switch: reads one text from its source and runs the actions of the first case that matches.
#pragma once

#include <memory>

#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionTextSource.h"
#include "XCAF/XPlistFields.h"

class ASwitch : public HActionOf<ASwitch, HActionType::Switch>
{
public:
    // No case in the engine; the editor starts with one default case.
    ASwitch();

    QString InternalGetActionDescriptionString() const override;
    void UpdateForPasteOrAdd() override;
    void UpdateToDefaultValues(bool forNewAction) override;
    std::shared_ptr<HCaseEntryList> AppleScriptGetCaseEntryList() const { return mCases; }
    bool IsEmptyOfActions() const override;
    // Over the cases in order; empty when none looks like a pattern.
    std::optional<QStringList> ActionCouldBeRegExStrings() const override;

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
    friend HActionOf;
    static const PlistFields<ASwitch>& Fields();
    // The text source and the cases are whole sub-objects.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASwitch& from);

    ActionTrackingIDContainer mTracking;
    ActionTextSource mSource;
    std::shared_ptr<HCaseEntryList> mCases;
};
