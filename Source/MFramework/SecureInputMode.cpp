#include "MFramework/SecureInputMode.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

bool SecureInputMode::Enabled()
{
    return QVPreferences::Get(QVPreferences::kFakeSecureInputID).value_or(false);
}

std::optional<QString> SecureInputMode::Who()
{
    // Nothing on X11 holds the keyboard this way, so a holder exists only as the override's.
    return std::nullopt;
}

QString SecureInputMode::ExplanationForWho(const QString& who)
{
    const QString name = who.isEmpty() ? Who().value_or(QString()) : who;
    if (name.isEmpty())
        return qvr::localized(QStringLiteral("SecureInputWarningMessageNoWho"));
    return QVFormat(qvr::localized(QStringLiteral("SecureInputWarningMessageWithWho")), name);
}

void SecureInputMode::ShowModalAlert(const QString& who)
{
    SecurityAlert alert = SecurityAlert::FromKeys(QStringLiteral("SecureInputWarningTitle"), ExplanationForWho(who),
                                                  QString(), QStringLiteral("SecureInputHelpButton"));
    alert.button2Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("SecureInputHelpURL")); };
    SecurityAlert::Show(alert);
}
