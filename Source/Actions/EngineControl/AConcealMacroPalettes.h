// Conceal Macro Palettes: hides or shows every macro palette, for good or until the front
// application changes.
#pragma once

#include <memory>

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XPlistFields.h"

enum ConcealActionType : int32_t
{
    kConcealActionConceal = 0,
    kConcealActionReveal = 1,
    kConcealActionToggle = 2,
    kConcealActionConcealUntilAppSwitch = 3,
    kConcealActionConcealUntilAppSwitchOrReveal = 4,
};
inline constexpr const char* kConcealActionTypeTypeNames[] = {
    "Conceal", "Reveal", "Toggle", "ConcealUntilAppSwitch", "ConcealUntilAppSwitchOrReveal"};
inline constexpr PlistEnum<ConcealActionType> kConcealActionTypes{kConcealActionTypeTypeNames,
                                                                  kConcealActionConceal};

class AConcealMacroPalettes : public HBaseAction
{
public:
    explicit AConcealMacroPalettes(ConcealActionType action = kConcealActionConceal) : mAction(action) {}
    AConcealMacroPalettes(const AConcealMacroPalettes& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::ConcealMacroPalettes; }
    QString GetActionTitle() const override;

    float DoAction() override;

    ConcealActionType GetConcealAction() const { return mAction; }

private:
    ConcealActionType mAction;
};
