// Set Keyboard Layout: makes the layout with the stored identifier the one keys type with. Here
// the layouts are those the X server's keymap holds (its groups), so a layout is selectable
// once the user has set it up beside the others.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASetKeyboardLayout : public HActionOf<ASetKeyboardLayout, HActionType::SetKeyboardLayout>
{
public:
    ASetKeyboardLayout() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIcon() const override;
    float DoAction() override;
    // A new action selects the layout in use now.
    void UpdateToDefaultValues(bool forNewAction) override;

    const QString& GetLayoutID() const { return mLayoutID; }
    void SetLayoutID(const QString& layoutID) { mLayoutID = layoutID; }
    const QString& GetLayoutName() const { return mLayoutName; }
    void SetLayoutName(const QString& layoutName) { mLayoutName = layoutName; }

private:
    friend HActionOf;
    static const PlistFields<ASetKeyboardLayout>& Fields();

    QString mLayoutID;
    QString mLayoutName;
};
