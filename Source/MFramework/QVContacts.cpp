#include "MFramework/QVContacts.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

void QVContacts::AskForPermission(bool askBoth)
{
    static bool said = false;
    if (!said)
        QVLog("always", "Contacts access is not available on this system");
    said = true;
    if (askBoth)
        XNotificationCenter::PostNotification(QStringLiteral("QV_AskForContactsPermission"));
}

bool QVContacts::EngineEnabled()
{
    return QVPreferences::Get(QVPreferences::kEngineHasContactsPermissionID);
}

void QVContacts::OpenPreferencePane()
{
    qvr::qvOpenSettingsURL(QStringLiteral("ContactsSettingsURL"), QStringLiteral("contacts"));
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
    alert.button1Action = [] { OpenPreferencePane(); };
    alert.button2Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("QVContactsWarningHelpURL")); };
    SecurityAlert::Show(alert);
}
