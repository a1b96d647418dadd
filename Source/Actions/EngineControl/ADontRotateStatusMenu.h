// Marks the action list it begins as one that does not turn the status-menu icon; the executor
// looks for it in first place. Doing it does nothing.
#pragma once

#include <memory>

#include "Actions/Framework/HBaseAction.h"

class ADontRotateStatusMenu : public HBaseAction
{
public:
    ADontRotateStatusMenu() = default;
    ADontRotateStatusMenu(const ADontRotateStatusMenu& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override
    {
        return std::make_unique<ADontRotateStatusMenu>(*this);
    }
    HActionType GetActionType() const override { return HActionType::DontRotateStatusMenu; }
    QString InternalGetActionDescriptionString() const override
    {
        return QStringLiteral("Dont Rotate Status Menu");
    }

    float DoAction() override { return 0; }
};
