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
// The one reference debugging is known by. The set of open windows holds the controller until
// its window closes; QPointer only guards against a controller deleted by someone else.
QPointer<MacroDebuggerWindowController> gMacroDebuggerWindowController;
bool gReloadPending = false;
// 10 ms: at most about a hundred rebuilds a second however often the executor ticks.
constexpr double kReloadDelay = 0.010;

using M = HExecuteActionListManager;

// Nothing is paused where no window can show it: a macro paused with no way to continue it
// would be stranded. Opening says why (once).
bool CanDebug()
{
    if (MacroDebugger::IsDebugging() || MacroDebuggerWindowController::CanOpen())
        return true;
    MacroDebuggerWindowController::Open();
    return false;
}
} // namespace

bool MacroDebugger::IsDebugging()
{
    return gMacroDebuggerWindowController != nullptr;
}

void MacroDebugger::StartDebugging()
{
    if (IsDebugging() || !CanDebug())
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
    if (!CanDebug())
        return;
    // Only listed executions have a debug state.
    if (!group.isNull() && M::ValidExecutionGroupInstance(group))
        M::SetExecutionDebugState(group, kDebugStatePaused);
    MacroDebuggerWindowController::Open();
}

void MacroDebugger::StartDebuggingOthers(const QUuid& group)
{
    if (!CanDebug())
        return;
    M::SetExecutionPausedAll(true, group);
    MacroDebuggerWindowController::Open();
}

void MacroDebugger::StartDebuggingEvery()
{
    if (!CanDebug())
        return;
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
    // A refresh asked for the window before belongs to no window now; the next window asks for
    // its own (a late one that still comes only refreshes it once more).
    gReloadPending = false;
}

void MacroDebugger::InstallHooks()
{
    M::SetMacroDebuggerUpdateHook(&MacroDebugger::Update);
    M::SetMacroDebuggerPauseNewMacrosHook(&MacroDebugger::PauseNewMacros);
    QVVariables::SetIsDebuggingHook(&MacroDebugger::IsDebugging);
    QVVariables::SetNoteVariableAccessedHook(&MacroDebugger::NoteVariableAccessed);
}
