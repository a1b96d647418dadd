#include "MFramework/AssistiveDevices.h"

#include "Defines/QVPreferences.h"
#include "Platform/Accessibility.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Starts on: only a change seen within this run is announced.
bool gTrusted = true;
} // namespace

bool AssistiveDevices::Enabled()
{
    const bool trusted = Platform::Accessibility::Current().IsEnabled();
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
    if (accessibility.IsEnabled())
        return;
    if (accessibility.SetEnabled(true))
        QVLog("always", "AssistiveDevices: asked programs to expose their interfaces (IsEnabled was false)");
    else
        QVLog("always", "AssistiveDevices: could not ask programs to expose their interfaces");
}

void AssistiveDevices::ResetForTesting()
{
    gTrusted = true;
}
