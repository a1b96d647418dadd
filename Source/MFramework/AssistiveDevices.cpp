#include "MFramework/AssistiveDevices.h"

#include "Defines/QVPreferences.h"
#include "Platform/Desktop.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Starts trusted: only a change seen within this run is announced.
bool gTrusted = true;
} // namespace

bool AssistiveDevices::Enabled()
{
    const bool trusted = Platform::XDesktop::Current().HasAccessibilityPermission();
    const bool previous = gTrusted;
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasAssistiveDevicesID, trusted);
    gTrusted = trusted;
    if (trusted && !previous)
        XNotificationCenter::PostNotification(QStringLiteral("QV_EngineNowHasAssistiveDevices"));
    return trusted;
}

void AssistiveDevices::ForceSystemToNoticeUs()
{
    if (!Enabled())
        QVLog("always", "%@", Platform::DesktopNotAvailable(QStringLiteral("Asking for accessibility access")));
}

void AssistiveDevices::ResetForTesting()
{
    gTrusted = true;
}
