#include "MFramework/SecureInputMode.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Platform/Desktop.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

bool SecureInputMode::Enabled()
{
    if (std::optional<bool> fake = QVPreferences::Get(QVPreferences::kFakeSecureInputID))
        return *fake;
    // A desktop that cannot tell (none, simulated) has nobody holding the keys.
    return Platform::XDesktop::Current().KeyboardGrabbedElsewhere().value_or(false);
}

std::optional<QString> SecureInputMode::Who()
{
    // X11 does not say which client holds a grab.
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
