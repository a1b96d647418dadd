// Clipboard History Switcher: opens the clipboard switcher on the clipboard history (or switches
// an open one to it), unless the user turned the history off.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AClipboardHistorySwitcher : public HActionOf<AClipboardHistorySwitcher, HActionType::ClipboardHistorySwitcher>
{
public:
    AClipboardHistorySwitcher() { TakeFieldDefaults(); }

    float DoAction() override;

    void SetSwitcherUnderMouse(bool underMouse) { mSwitcherUnderMouse = underMouse; }
    bool GetSwitcherUnderMouse() const { return mSwitcherUnderMouse; }

private:
    friend HActionOf;
    static const PlistFields<AClipboardHistorySwitcher>& Fields();

    bool mSwitcherUnderMouse{};
};
