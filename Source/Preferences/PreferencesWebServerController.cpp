#include "Preferences/PreferencesWebServerController.h"

#include "Defines/QVPreferences.h"
#include "MFramework/WebServerPassword.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Platform/QVFormat.h"

using namespace QVPreferences;

bool PreferencesWebServerController::webServerEnabled()
{
    return Get(kWebServerEnabledID);
}

bool PreferencesWebServerController::browserAccessEnabled()
{
    return WebServerPassword::BrowserAccessEnabled();
}

bool PreferencesWebServerController::iPhoneAccessEnabled()
{
    return WebServerPassword::iPhoneAccessEnabled();
}

bool PreferencesWebServerController::receiveClipboardAccessEnabled()
{
    return WebServerPassword::ReceiveClipboardAccessEnabled();
}

bool PreferencesWebServerController::replaceCurrentClipboardEnabled()
{
    return WebServerPassword::ReplaceCurrentClipboardEnabled();
}

uint32_t PreferencesWebServerController::serverPort()
{
    const uint32_t port = Get(kWebServerHTTPPortID);
    return port >= kMinimumPort && port <= kMaximumPort ? port : kDefaultPort;
}

QString PreferencesWebServerController::username()
{
    return Get(kWebServerUsernameID).value_or(QString());
}

QString PreferencesWebServerController::statusKeyForBaseKey(const QString& baseKey)
{
    if (!webServerEnabled())
        return baseKey + QStringLiteral("DisabledDescription");
    const bool login = WebServerPassword::PlausibleLogin();
    return baseKey + QVFormat(QStringLiteral("Authention%dBrowser%diPhone%dClipboards%d"), int(login),
                              int(browserAccessEnabled()), int(iPhoneAccessEnabled() && login),
                              int(receiveClipboardAccessEnabled()));
}

QString PreferencesWebServerController::statusDescriptionForBaseKey(const QString& baseKey)
{
    return qvr::localized(statusKeyForBaseKey(baseKey));
}

QString PreferencesWebServerController::webServerTriggerStatusDescription()
{
    return statusDescriptionForBaseKey(QStringLiteral("WebServerTrigger"));
}
