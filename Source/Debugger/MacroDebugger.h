// The engine's one entry point to single-stepping running macros. "Debugging" means exactly that
// the debugger window exists: there is no other flag. The executor pauses and steps the
// execution groups by their debug states; this class chooses what is paused when debugging
// starts, what a new macro does while it is on, and when the window refreshes. Closing the
// window, by any path, sets every group running again. Main thread only.
#pragma once

#include <QUuid>

class MacroDebuggerWindowController;

class MacroDebugger
{
public:
    MacroDebugger() = delete;

    static bool IsDebugging();
    // Nothing when already debugging; otherwise pauses every group and opens the window.
    static void StartDebugging();
    // Closes the window, which resumes every group. Nothing without a window.
    static void StopDebugging();
    // Each sets its states every time, then opens the window if it is not open.
    static void StartDebuggingThis(const QUuid& group);
    static void StartDebuggingOthers(const QUuid& group);
    static void StartDebuggingEvery();
    // The open window's checkbox (which stores the preference), else the preference itself.
    static void SetNewMacrosPaused(bool paused);
    // False when not debugging; else the window's checkbox.
    static bool PauseNewMacros();
    // False when not debugging; else the window's variables toggle.
    static bool DisplayVariables();
    // A refresh, when the window shows variables.
    static void NoteVariableAccessed();
    // A refresh (the executor asks after every tick).
    static void Update();
    // Schedules one refresh 10 ms later; requests meanwhile fold into it. Nothing without a
    // window.
    static void Reload();

    // The open window's controller, else null.
    static MacroDebuggerWindowController* WindowController();
    static bool ReloadPending();

    // Binds the executor's and the variable store's debugger hooks to this class.
    static void InstallHooks();

private:
    friend class MacroDebuggerWindowController;
    // The window controller keeps or lets go of the one reference.
    static void SetWindowController(MacroDebuggerWindowController* controller);
};
