// The macro-palette trigger puts its macro into the global macro palette; the
// palette fires it when the user picks the macro. No settings of its own.
#pragma once

#include "Triggers/TSettinglessTrigger.h"

class TMacroPaletteTrigger final : public TSettinglessTrigger<TMacroPaletteTrigger, kTriggerTypeMacroPalette>
{
public:
    static constexpr const char* kDescriptionStem = "tMacroPaletteTrigger";
};
