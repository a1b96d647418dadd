// System Volume: sets the default output's volume, 0 to 100 percent (more reads as 100), and
// completes once the sound server has answered.
#pragma once

#include <cstdint>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class ASystemVolume : public HActionOf<ASystemVolume, HActionType::SystemVolume>
{
public:
    ASystemVolume() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    uint32_t GetVolume() const { return mVolume; }
    void SetVolume(uint32_t volume) { mVolume = volume; }

private:
    friend HActionOf;
    static const PlistFields<ASystemVolume>& Fields();

    uint32_t mVolume{};
    ThreadFinishedActionToken mToken;
};
