// Whether the engine may read and drive other applications' interfaces: the accessibility
// layer's switch (on AT-SPI, IsEnabled of org.a11y.Status on the session bus; programs expose
// their elements only while it is on). Main thread.
#pragma once

#include <functional>

class AssistiveDevices
{
public:
    // Asked without changing anything. Recorded as the security boolean
    // EngineHasAssistiveDevices; a change from off to on within one run posts
    // QV_EngineNowHasAssistiveDevices, so the engine registers its triggers again.
    // The FakeAccessibilityPermission preference, when stored, answers in place of the desktop.
    static bool Enabled();
    // Turns the switch on when it is off, and logs that under "always".
    static void ForceSystemToNoticeUs();
    // The warning window, with buttons to the accessibility settings and the help page; shown
    // without testing first.
    static void ShowModalAlert();
    // The editor's halves. The engine reports its own state through the security boolean
    // EngineHasAssistiveDevices; both ask it to refresh that (QV_CheckAssistiveDevicesEnabled)
    // and answer from what is stored now, so a caller that shows the state checks again later.
    // The engine's last report.
    static bool EngineEnabled();
    // Whether both the editor (its own answer, asked as Enabled asks but recording nothing) and,
    // by its last report, the engine may read other applications.
    static bool EnabledForBoth();
    // Calls `warn` (main thread) once it is known that the editor or the engine may not read
    // other applications: at once when the editor may not; else the engine is asked, and unless
    // its last report was yes the decision waits for its new report (QV_EngineSecurityUpdated)
    // or, when the report stays as it was, kEngineAnswerSeconds. An engine that has never
    // reported has not answered, and an unanswered question warns of nothing.
    static void WarnUnlessEnabledForBoth(std::function<void()> warn);
    static constexpr double kEngineAnswerSeconds = 2.0;
    // Opens the desktop's accessibility settings.
    static void OpenPreferencePane();

    // Forgets the change of this run (tests start afresh).
    static void ResetForTesting();
};
