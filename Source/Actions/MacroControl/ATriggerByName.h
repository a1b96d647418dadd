// Trigger Macro by Name: shows the pick-by-name window of the allowed macros and waits until
// it closes; the window itself runs the macro chosen.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Macros/MacrosAllowed.h"
#include "XCAF/XPlistFields.h"

class ATriggerByName : public HActionOf<ATriggerByName, HActionType::TriggerByName>
{
public:
    ATriggerByName() { TakeFieldDefaults(); }

    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetInitialSearch() const { return mInitialSearch; }
    void SetInitialSearch(const QString& search) { mInitialSearch = search; }
    MacrosAllowed& GetMacrosAllowed() { return mMacrosAllowed; }
    const MacrosAllowed& GetMacrosAllowed() const { return mMacrosAllowed; }

private:
    friend HActionOf;
    static const PlistFields<ATriggerByName>& Fields();
    // The allowed macros are a whole sub-object.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ATriggerByName& from) { mMacrosAllowed = from.mMacrosAllowed; }
    QString mInitialSearch;
    MacrosAllowed mMacrosAllowed;
    ActionObjectContainer mWindow;
};
