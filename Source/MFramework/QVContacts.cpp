#include "MFramework/QVContacts.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

void QVContacts::AskForPermission()
{
    static bool said = false;
    if (!said)
        QVLog("always", "Contacts access is not available on this system");
    said = true;
}

bool QVContacts::Enabled(QVContactsAskPermission ask)
{
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasContactsPermissionID, false);
    if (ask == kQVContactsAsk)
        AskForPermission();
    return false;
}

void QVContacts::ShowModalAlert()
{
    if (Enabled(kQVContactsTest))
        return;
    // Nothing here can be asked, so the first button is the one that opens the settings, as for
    // access the user refused.
    SecurityAlert alert = SecurityAlert::FromKeys(
        QStringLiteral("QVContactsWarningTitle"), qvr::localized(QStringLiteral("QVContactsWarningMessage")),
        QStringLiteral("QVContactsWarningDefaultOpenButton"), QStringLiteral("QVContactsWarningHelpButton"));
    alert.button1Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("ContactsSettingsURL")); };
    alert.button2Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("QVContactsWarningHelpURL")); };
    SecurityAlert::Show(alert);
}
