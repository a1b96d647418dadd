// Finds a control by its name in the front window of the front application and performs an
// accessibility action on it: press it, show its menu, decrement, increment or cancel. With
// waitForEnabled it keeps looking until an enabled control of that name shows up (the
// executor's time-out ends the wait). A control that refuses the action does not fail it.
#pragma once

#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/FindButton.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class APressButton : public HActionOf<APressButton, HActionType::PressButton>,
                     public FindButton::ResultReceiver
{
public:
    APressButton();
    ~APressButton() override;

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    void FindButtonReadFailed(const QString& message) override;
    void FindButtonResult(const std::optional<Platform::AccessibleElement>& element,
                          bool sawDisabled) override;

    // "Press", "ShowMenu", "Decrement", "Increment" or "Cancel"; "Press" for anything else.
    static QString ActionToCodeName(const QString& axAction);
    // The names the pane shows for the accessibility actions a control offers, in a fixed order
    // whatever the order offered; actions it cannot perform are left out.
    static QStringList ActionsToDisplayedNames(const QStringList& axActions);

    QString mButtonName;
    bool mWaitForEnabled = false;
    QString mAXAction = QStringLiteral("AXPress");

protected:
    // Only a press that waits for the control to be enabled can time out.
    bool HasTimeOutWithSettings() const override { return mWaitForEnabled; }

private:
    friend HActionOf;
    static const PlistFields<APressButton>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const APressButton& from);
    void StartSearch();
    void StopSearch();

    ThreadFinishedActionToken mToken;
    QString mSearchID;
    QString mFailureKey;
};
