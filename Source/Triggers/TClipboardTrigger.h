// The clipboard trigger fires whenever the system clipboard changes, with an empty trigger value.
// It has no settings: any two compare equal.
#pragma once

#include "Triggers/TSettinglessTrigger.h"

class TClipboardTrigger : public TSettinglessTrigger<TClipboardTrigger, kTriggerTypeClipboard>
{
public:
    static constexpr const char* kDescriptionStem = "tClipboardTrigger";
};
