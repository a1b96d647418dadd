// Pause Until Change: waits until one piece of the machine's state (the clipboard, the held
// modifiers, the mouse position, the held keys or the front application) differs from what it
// was when the action started. The state is read ten times a second.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum PauseUntilChangeActionType : int32_t
{
    kPauseUntilChangeClipboard = 0,
    kPauseUntilChangeModifiers = 1,
    kPauseUntilChangeMouse = 2,
    kPauseUntilChangeKeys = 3,
    kPauseUntilChangeApplication = 4,
};
inline constexpr PlistEnumName<PauseUntilChangeActionType> kPauseUntilChangeActionTypeNames[] = {
    {kPauseUntilChangeClipboard, "Clipboard"},
    {kPauseUntilChangeModifiers, "Modifiers"},
    {kPauseUntilChangeMouse, "Mouse"},
    {kPauseUntilChangeKeys, "Keys"},
    {kPauseUntilChangeApplication, "Application"},
};
inline constexpr PlistEnum<PauseUntilChangeActionType> kPauseUntilChangeActionTypes{
    kPauseUntilChangeActionTypeNames, kPauseUntilChangeClipboard};

class APauseUntilChange : public HActionOf<APauseUntilChange, HActionType::PauseUntilChange>
{
public:
    APauseUntilChange();

    QString InternalGetActionDescriptionString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;

    PauseUntilChangeActionType GetChangeActionType() const { return mChangeActionType; }
    void SetChangeActionType(PauseUntilChangeActionType kind) { mChangeActionType = kind; }

    // The state of `kind` as text, compared exactly; none when it cannot be read now.
    static std::optional<QString> CurrentState(PauseUntilChangeActionType kind);

private:
    friend HActionOf;
    static const PlistFields<APauseUntilChange>& Fields();

    PauseUntilChangeActionType mChangeActionType{};
    std::optional<QString> mInitialState;
    double mLastCheckTime = 0;
    bool mLoggedUnreadable = false;
};
