// The clipboard-filter trigger never fires by itself: it offers its macro in the clipboard
// switcher's action menu, which fires it for the chosen clipboard. It has no settings.
#pragma once

#include "Triggers/TSettinglessTrigger.h"

class TClipboardFilterTrigger : public TSettinglessTrigger<TClipboardFilterTrigger, kTriggerTypeClipboardFilter>
{
public:
    static constexpr const char* kDescriptionStem = "tClipboardFilterTrigger";
};
