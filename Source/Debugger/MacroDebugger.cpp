#include "Debugger/MacroDebugger.h"

#include <QPointer>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Debugger/MacroDebuggerWindowController.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Held strongly: the controller lives until its window closes. QPointer only guards against a
// controller deleted by someone else.
QPointer<MacroDebuggerWindowController> gMacroDebuggerWindowController;
bool gReloadPending = false;
// 10 ms: at most about a hundred rebuilds a second however often the executor ticks.
constexpr double kReloadDelay = 0.010;

using M = HExecuteActionListManager;
} // namespace

bool MacroDebugger::IsDebugging()
{
    return gMacroDebuggerWindowController != nullptr;
}

void MacroDebugger::StartDebugging()
{
    if (IsDebugging())
        return;
    M::SetExecutionPausedAll(true, QUuid());
    MacroDebuggerWindowController::Open();
}

void MacroDebugger::StopDebugging()
{
    if (MacroDebuggerWindowController* controller = gMacroDebuggerWindowController)
        controller->closeWindow();
}

void MacroDebugger::StartDebuggingThis(const QUuid& group)
{
    // Only listed executions have a debug state.
    if (!group.isNull() && M::ValidExecutionGroupInstance(group))
        M::SetExecutionDebugState(group, kDebugStatePaused);
    MacroDebuggerWindowController::Open();
}

void MacroDebugger::StartDebuggingOthers(const QUuid& group)
{
    M::SetExecutionPausedAll(true, group);
    MacroDebuggerWindowController::Open();
}

void MacroDebugger::StartDebuggingEvery()
{
    M::SetExecutionPausedAll(true, QUuid());
    MacroDebuggerWindowController::Open();
}

void MacroDebugger::SetNewMacrosPaused(bool paused)
{
    if (MacroDebuggerWindowController* controller = gMacroDebuggerWindowController)
        controller->setNewMactoPaused(paused);
    else
        QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, paused);
}

bool MacroDebugger::PauseNewMacros()
{
    MacroDebuggerWindowController* controller = gMacroDebuggerWindowController;
    return controller && controller->isPauseNewMacros();
}

bool MacroDebugger::DisplayVariables()
{
    MacroDebuggerWindowController* controller = gMacroDebuggerWindowController;
    return controller && controller->displayVariables();
}

void MacroDebugger::NoteVariableAccessed()
{
    if (DisplayVariables())
        Reload();
}

void MacroDebugger::Update()
{
    Reload();
}

void MacroDebugger::Reload()
{
    QVAssertMainThread();
    if (!gMacroDebuggerWindowController || gReloadPending)
        return;
    gReloadPending = true;
    Platform::Clock::Get().After(kReloadDelay, [] {
        gReloadPending = false;
        if (MacroDebuggerWindowController* controller = gMacroDebuggerWindowController)
            controller->reload();
    });
}

MacroDebuggerWindowController* MacroDebugger::WindowController()
{
    return gMacroDebuggerWindowController;
}

bool MacroDebugger::ReloadPending()
{
    return gReloadPending;
}

void MacroDebugger::SetWindowController(MacroDebuggerWindowController* controller)
{
    gMacroDebuggerWindowController = controller;
}

void MacroDebugger::InstallHooks()
{
    M::SetMacroDebuggerUpdateHook(&MacroDebugger::Update);
    M::SetMacroDebuggerPauseNewMacrosHook(&MacroDebugger::PauseNewMacros);
    QVVariables::SetIsDebuggingHook(&MacroDebugger::IsDebugging);
    QVVariables::SetNoteVariableAccessedHook(&MacroDebugger::NoteVariableAccessed);
}
