// Scroll Wheel Event: scrolls up, down, left or right by an amount that is a calculation,
// posted by the input service in wheel clicks. Recorded scrolls in one direction add up.
#pragma once

#include <cstdint>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

enum class ScrollWheelDirection : int32_t
{
    Up = 0,
    Down,
    Left,
    Right,
    // Only in older files, where the sign of the amount said which way.
    Horizontal,
    Vertical,
};

class AScrollWheelEvent : public HActionOf<AScrollWheelEvent, HActionType::ScrollWheelEvent>
{
public:
    AScrollWheelEvent() { TakeFieldDefaults(); }
    ~AScrollWheelEvent() override;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const override;
    float DoAction() override;
    bool IsActionCompleted() override { return mToken.IsFinished(); }
    void ActionAborted() override { mToken.AbandonToken(); }

    const QString& GetAmount() const { return mAmount; }
    void SetAmount(const QString& amount) { mAmount = amount; }
    ScrollWheelDirection GetDirection() const { return mDirection; }
    void SetDirection(ScrollWheelDirection direction) { mDirection = direction; }

private:
    friend HActionOf;
    static const PlistFields<AScrollWheelEvent>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AScrollWheelEvent& from);

    QString mAmount;
    ScrollWheelDirection mDirection{};
    ThreadFinishedActionToken mToken;
};
