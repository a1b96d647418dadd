// How the editor finds, quits and launches the engine it carries. A running engine is a process
// of this user whose program file (/proc/<pid>/exe) is named quavrel-engine; it is the editor's
// own when that file is the engine beside the editor and the details it exported at its start
// equal those of that file now. Any other engine is asked to quit (SIGTERM), polled every
// millisecond on the clock for up to 2000 polls, and killed; the program file is checked again
// just before the kill, so a process identifier taken by another program is never killed.
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include <QString>

class QVEngineControl
{
public:
    struct RunningEngine
    {
        qint64 processIdentifier = 0;
        QString programPath; // as the kernel reports it, " (deleted)" removed
    };

    // This user's running engines of this session (those on the editor's session bus), by
    // process identifier.
    static std::vector<RunningEngine> RunningEngines();
    // Quits the engines that are not the editor's own unchanged one (every engine when
    // `force`); true when the editor's own engine is running and stays. With LeaveEngineAlone
    // and no force, nothing is looked at and the answer is true.
    static bool KillEngines(bool force);
    // Starts the engine beside the editor, detached, with no arguments and the editor's
    // environment; false (logged) when it cannot start.
    static bool LaunchEngine();
    // Whether Shift, Control, Alt and Super are all held now (the four that quit the engine at
    // start-up).
    static bool AllFourModifiersHeld(uint64_t flags);
    // Whether the editor's own program file has been moved, renamed or replaced since it started.
    static bool EditorProgramMoved();
    static bool ProgramPathMoved(const QString& kernelPath);

    // Where running processes are listed and their program files read (tests point it at a
    // folder of their own processes); empty restores /proc.
    static void SetProcessFilterForTesting(std::function<bool(qint64 processIdentifier)> filter);
};
