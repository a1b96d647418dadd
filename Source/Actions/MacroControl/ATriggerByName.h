// Trigger Macro by Name: shows the pick-by-name window of the allowed macros and waits until
// it closes; the window itself runs the macro chosen.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MacrosAllowed.h"

class ATriggerByName : public HBaseAction
{
public:
    ATriggerByName() = default;
    ATriggerByName(const ATriggerByName& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::TriggerByName; }
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetInitialSearch() const { return mInitialSearch; }
    void SetInitialSearch(const QString& search) { mInitialSearch = search; }
    MacrosAllowed& GetMacrosAllowed() { return mMacrosAllowed; }

private:
    QString mInitialSearch;
    MacrosAllowed mMacrosAllowed;
    ActionObjectContainer mWindow;
};
