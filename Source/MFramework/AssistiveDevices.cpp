#include "MFramework/AssistiveDevices.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Platform/Accessibility.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Starts on: only a change seen within this run is announced.
bool gTrusted = true;
} // namespace

bool AssistiveDevices::Enabled()
{
    const std::optional<bool> fake = QVPreferences::Get(QVPreferences::kFakeAccessibilityPermissionID);
    const bool trusted = fake ? *fake : Platform::Accessibility::Current().IsEnabled();
    const bool previous = gTrusted;
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasAssistiveDevicesID, trusted);
    gTrusted = trusted;
    if (trusted && !previous)
        XNotificationCenter::PostNotification(QStringLiteral("QV_EngineNowHasAssistiveDevices"));
    return trusted;
}

void AssistiveDevices::ForceSystemToNoticeUs()
{
    Platform::Accessibility& accessibility = Platform::Accessibility::Current();
    const std::optional<bool> fake = QVPreferences::Get(QVPreferences::kFakeAccessibilityPermissionID);
    if (fake ? *fake : accessibility.IsEnabled())
        return;
    if (accessibility.SetEnabled(true))
        QVLog("always", "AssistiveDevices: asked programs to expose their interfaces (IsEnabled was false)");
    else
        QVLog("always", "AssistiveDevices: could not ask programs to expose their interfaces");
}

void AssistiveDevices::ShowModalAlert()
{
    SecurityAlert alert = SecurityAlert::FromKeys(
        QStringLiteral("AccessibilityWarningTitle"), qvr::localized(QStringLiteral("AccessibilityWarningMessage")),
        QStringLiteral("AccessibilityWarningDefaultButton"), QStringLiteral("AccessibilityWarningHelpButton"));
    alert.button1Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("AccessibilitySettingsURL")); };
    alert.button2Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("AccessibilityWarningHelpURL")); };
    SecurityAlert::Show(alert);
}

void AssistiveDevices::ResetForTesting()
{
    gTrusted = true;
}
