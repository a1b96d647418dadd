// Whether the engine runs from a moved, read-only copy of itself, where it cannot find its
// helpers or keep its settings beside it. Main thread.
#pragma once

#include <optional>

#include <QString>

class QVAppTranslocate
{
public:
    // The FakeTranslocation preference when it is stored at all; otherwise whether the path
    // contains "Translocation" or begins with "/tmp/", "/private/" or "/var/".
    static bool IsProbablyTranslocatedPath(const QString& path);
    // The same with the FakeTranslocation preference as read already (work over many paths
    // reads it once).
    static bool IsProbablyTranslocatedPath(const QString& path, std::optional<bool> fake);
    static std::optional<bool> FakeTranslocation();
    // The test on the engine's own program, recorded as the security boolean
    // EngineIsTranslocated; logged ("always") when true. Only a program on a read-only mount
    // can be such a copy here: anywhere else the answer is false without the path test.
    static bool IsProbablyTranslocated();
    // The editor's half: asks the engine to test itself again (QV_CheckTranslocated) and answers
    // whether the editor looks moved (testing it, recording nothing) or the engine's last report
    // says it is.
    static bool EitherIsProbablyTranslocated();
    // The warning window, with a button to the help page.
    static void ShowModalAlert();
};
