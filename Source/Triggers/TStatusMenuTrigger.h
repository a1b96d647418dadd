// The status-menu trigger puts its macro into the engine's status menu; the
// menu fires it when the user picks the macro. No settings of its own.
#pragma once

#include "Triggers/TSettinglessTrigger.h"

class TStatusMenuTrigger final : public TSettinglessTrigger<TStatusMenuTrigger, kTriggerTypeStatusMenu>
{
public:
    static constexpr const char* kDescriptionStem = "tStatusMenuTrigger";
};
