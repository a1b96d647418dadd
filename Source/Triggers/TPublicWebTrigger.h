// The public web trigger makes its macro one of those offered on the engine's public web page; the
// web server reads the macro's trigger list, so the trigger itself never fires. It has no settings of its
// own.
#pragma once

#include "Triggers/TSettinglessTrigger.h"

class TPublicWebTrigger final : public TSettinglessTrigger<TPublicWebTrigger, kTriggerTypePublicWeb>
{
public:
    static constexpr const char* kDescriptionStem = "tPublicWebTrigger";
};
