// Clipboard Switcher: opens the clipboard switcher on the named clipboards (or switches an open
// one to them). Stored actions of its older copy and cut forms load as this action and save as
// "ClipboardSwitcherPaste".
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AClipboardSwitcher : public HActionOf<AClipboardSwitcher, HActionType::ClipboardSwitcherPaste>
{
public:
    AClipboardSwitcher() { TakeFieldDefaults(); }

    float DoAction() override;

    void SetSwitcherUnderMouse(bool underMouse) { mSwitcherUnderMouse = underMouse; }
    bool GetSwitcherUnderMouse() const { return mSwitcherUnderMouse; }

private:
    friend HActionOf;
    static const PlistFields<AClipboardSwitcher>& Fields();

    bool mSwitcherUnderMouse{};
};
