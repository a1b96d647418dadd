#include "MFramework/ScreenRecording.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Platform/Desktop.h"
#include "Utility/Text/QVBasicStringExtension.h"

bool ScreenRecording::Enabled(ScreenRecordingAskPermission)
{
    if (const std::optional<bool> fake = QVPreferences::Get(QVPreferences::kFakeScreenRecordingPermissionID))
        return *fake;
    const bool allowed = Platform::XDesktop::Current().HasScreenCapturePermission();
    // Pixel conditions ask on every poll: the preference file is written only when the answer is
    // new to this run.
    static std::optional<bool> recorded;
    if (recorded != allowed)
        QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasScreenRecordingPermissionID, allowed);
    recorded = allowed;
    return allowed;
}

void ScreenRecording::ShowModalAlert()
{
    if (Enabled(kScreenRecordingAsk))
        return;
    SecurityAlert alert = SecurityAlert::FromKeys(
        QStringLiteral("ScreenRecordingWarningTitle"), qvr::localized(QStringLiteral("ScreenRecordingWarningMessage")),
        QStringLiteral("ScreenRecordingWarningDefaultButton"), QStringLiteral("ScreenRecordingWarningHelpButton"));
    alert.button1Action = [] { OpenPreferencePane(); };
    alert.button2Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("ScreenRecordingWarningHelpURL")); };
    SecurityAlert::Show(alert);
}

bool ScreenRecording::EngineEnabled()
{
    return QVPreferences::Get(QVPreferences::kEngineHasScreenRecordingPermissionID);
}

void ScreenRecording::OpenPreferencePane()
{
    qvr::qvOpenSettingsURL(QStringLiteral("ScreenRecordingSettingsURL"), QStringLiteral("screen recording"));
}
