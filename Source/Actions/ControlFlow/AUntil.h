// Until: runs its actions first, then repeats them until its conditions hold.
#pragma once

#include "Actions/ControlFlow/AWhile.h"

class AUntil : public AWhile
{
public:
    AUntil() = default;
    AUntil(const AUntil& other) = default;

    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Until; }
    QString InternalGetActionDescriptionString() const override;

    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
};
