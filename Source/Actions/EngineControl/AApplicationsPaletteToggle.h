// Applications Palette Toggle: shows or hides the applications palette through its engine
// preference; the palettes service follows the preference's announcement.
#pragma once

#include <memory>

#include "Actions/Framework/HBaseAction.h"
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

class AApplicationsPaletteToggle : public HBaseAction
{
public:
    explicit AApplicationsPaletteToggle(ApplicationsPaletteActionType action = kApplicationsPaletteShow)
        : mAction(action)
    {
    }
    AApplicationsPaletteToggle(const AApplicationsPaletteToggle& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::ApplicationsPaletteToggle; }
    QString GetActionTitle() const override;

    float DoAction() override;

    ApplicationsPaletteActionType GetPaletteAction() const { return mAction; }

private:
    ApplicationsPaletteActionType mAction;
};
