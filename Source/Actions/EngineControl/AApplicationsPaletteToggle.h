// Applications Palette Toggle: shows or hides the applications palette through its engine
// preference; the palettes service follows the preference's announcement.
#pragma once

#include <memory>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum ApplicationsPaletteActionType : int32_t
{
    kApplicationsPaletteShow = 0,
    kApplicationsPaletteHide = 1,
    kApplicationsPaletteToggle = 2,
};
inline constexpr const char* kApplicationsPaletteActionTypeNames[] = {"Show", "Hide", "Toggle"};
inline constexpr PlistEnum<ApplicationsPaletteActionType> kApplicationsPaletteActionTypes{
    kApplicationsPaletteActionTypeNames, kApplicationsPaletteShow};

class AApplicationsPaletteToggle
    : public HActionOf<AApplicationsPaletteToggle, HActionType::ApplicationsPaletteToggle>
{
public:
    explicit AApplicationsPaletteToggle(ApplicationsPaletteActionType action = kApplicationsPaletteShow)
    {
        TakeFieldDefaults();
        mAction = action;
    }

    QString GetActionTitle() const override;

    float DoAction() override;

    ApplicationsPaletteActionType GetPaletteAction() const { return mAction; }

private:
    friend HActionOf;
    static const PlistFields<AApplicationsPaletteToggle>& Fields();

    ApplicationsPaletteActionType mAction{};
};
