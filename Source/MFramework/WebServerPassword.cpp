#include "MFramework/WebServerPassword.h"

#include <algorithm>

#include "Defines/QVPreferences.h"
#include "Utility/Network/WebServerPasswordDigest.h"
#include "Utility/Text/QVBasicStringExtension.h"

using namespace QVPreferences;

QString WebServerPassword::GetWebServerPasswordSalt()
{
    if (const std::optional<QString> salt = Get(kWebServerPasswordSaltID))
        return *salt;
    const QString salt = QVUUIDString();
    Set(kWebServerPasswordSaltID, salt);
    return salt;
}

QString WebServerPassword::GetUsername()
{
    return Get(kWebServerUsernameID).value_or(qvr::localized(QStringLiteral("UnnamedUsername")));
}

bool WebServerPassword::CheckUsername(const QString& name)
{
    return !name.isEmpty() && name == GetUsername();
}

std::optional<QString> WebServerPassword::GetEncodedWebServerPassword()
{
    const QString stored = Get(kWebServerPasswordID);
    if (stored.isEmpty())
        return std::nullopt;
    return stored;
}

bool WebServerPassword::Check(const QString& name, const QString& password)
{
    if (!CheckUsername(name) || password.isEmpty())
        return false;
    const std::optional<QString> stored = GetEncodedWebServerPassword();
    if (!stored)
        return false;
    return ConstantTimeEqual(WebServerPasswordDigest(GetWebServerPasswordSalt(), password).toUtf8(), stored->toUtf8());
}

void WebServerPassword::SetPassword(const QString& password)
{
    Set(kWebServerPasswordID, WebServerPasswordDigest(GetWebServerPasswordSalt(), password));
    Set(kWebServerPasswordLengthID, uint32_t(password.size()));
}

uint32_t WebServerPassword::GetPasswordLength()
{
    return std::min(Get(kWebServerPasswordLengthID), kMaximumPasswordLength);
}

bool WebServerPassword::PlausibleLogin()
{
    return !GetUsername().isEmpty() && GetPasswordLength() > 0;
}

bool WebServerPassword::BrowserAccessEnabled()
{
    return Get(kWebBrowserAccessEnabledID);
}

bool WebServerPassword::iPhoneAccessEnabled()
{
    return Get(kiPhoneAccessEnabledID);
}

bool WebServerPassword::ReceiveClipboardAccessEnabled()
{
    return Get(kWebServerReceiveClipboardsID);
}

bool WebServerPassword::ReplaceCurrentClipboardEnabled()
{
    return Get(kWebServerReplaceCurrentClipboardID);
}
