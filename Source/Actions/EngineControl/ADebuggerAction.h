// Debugger Action: opens or closes the macro debugger, sets whether new macros start paused,
// and pauses, steps or continues executions from inside a macro.
#pragma once

#include <memory>

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XPlistFields.h"

enum DebuggerActionType : int32_t
{
    kDebuggerActionStart = 0,
    kDebuggerActionFinish,
    kDebuggerActionToggle,
    kDebuggerActionNewMacrosPaused,
    kDebuggerActionNewMacrosRun,
    kDebuggerActionBreakpoint,
    kDebuggerActionBreakpointOthers,
    kDebuggerActionBreakpointEvery,
    kDebuggerActionStepOverOthers,
    kDebuggerActionStepIntoOthers,
    kDebuggerActionStepOutOthers,
    kDebuggerActionContinue,
    kDebuggerActionContinueEvery,
};
inline constexpr const char* kDebuggerActionNames[] = {
    "Start",         "Finish",           "Toggle",          "NewMacrosPaused", "NewMacrosRun",
    "Breakpoint",    "BreakpointOthers", "BreakpointEvery", "StepOverOthers",  "StepIntoOthers",
    "StepOutOthers", "Continue",         "ContinueEvery"};
inline constexpr PlistEnum<DebuggerActionType> kDebuggerActions{kDebuggerActionNames, kDebuggerActionStart};

class ADebuggerAction : public HBaseAction
{
public:
    explicit ADebuggerAction(DebuggerActionType action = kDebuggerActionStart) : mAction(action) {}
    ADebuggerAction(const ADebuggerAction& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::DebuggerAction; }
    QString GetActionTitle() const override;

    // Done at once; never fails.
    float DoAction() override;

    DebuggerActionType GetDebuggerAction() const { return mAction; }

private:
    DebuggerActionType mAction;
};
