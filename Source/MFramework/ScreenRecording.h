// Whether the engine may read the screen's pixels: what the desktop allows (on X11 every client
// may), unless the FakeScreenRecordingPermission preference overrides it. Main thread.
#pragma once

enum ScreenRecordingAskPermission : int
{
    kScreenRecordingTest = 0,
    // Also asks; the desktop has nothing to ask for here, so the same.
    kScreenRecordingAsk = 1,
};

class ScreenRecording
{
public:
    // Recorded as the security boolean EngineHasScreenRecordingPermission, except when the
    // override answered.
    static bool Enabled(ScreenRecordingAskPermission ask);
    // Only when Enabled(ask) is false: the warning window, with buttons to the settings and the
    // help page.
    static void ShowModalAlert();
    // The editor's halves: the engine's last report, and the desktop's settings page.
    static bool EngineEnabled();
    static void OpenPreferencePane();
};
