// Stand-in: whether the engine is trusted for accessibility is what the platform's desktop
// reports; the system prompt and making the system list the engine come with the system
// interfaces. Main thread.
#pragma once

class AssistiveDevices
{
public:
    // Tests trust without prompting and records it as the security boolean
    // EngineHasAssistiveDevices; a change from untrusted to trusted within one run posts
    // QV_EngineNowHasAssistiveDevices, so the engine registers its triggers again.
    static bool Enabled();
    // Tests trust; when the engine is not trusted, the user would be asked, which is not
    // possible here, so that is logged.
    static void ForceSystemToNoticeUs();

    // Forgets the change of this run (tests start afresh).
    static void ResetForTesting();
};
