// Marks the action list it begins as one that does not turn the status-menu icon; the executor
// looks for it in first place. Doing it does nothing.
#pragma once

#include <memory>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ADontRotateStatusMenu : public HActionOf<ADontRotateStatusMenu, HActionType::DontRotateStatusMenu>
{
public:
    QString InternalGetActionDescriptionString() const override
    {
        return QStringLiteral("Dont Rotate Status Menu");
    }

    float DoAction() override { return 0; }

private:
    friend HActionOf;
    static const PlistFields<ADontRotateStatusMenu>& Fields();
};
