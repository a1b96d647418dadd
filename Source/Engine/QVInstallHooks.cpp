#include "Engine/QVInstallHooks.h"

#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

void InstallQuavrelHooks()
{
    InstallFoundationHooks();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
    XNotificationCenter::InstallHooks();
    QVPreferences::SetSecurityUpdatedHook([] {
        XNotificationCenter::PostNotification(QStringLiteral("QV_EngineSecurityUpdated"), std::nullopt, true);
    });
}
