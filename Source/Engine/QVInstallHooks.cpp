#include "Engine/QVInstallHooks.h"

#include "Actions/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "Defines/VariableInstanceInformation.h"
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
    // Variables read the scope of the running step from the executor.
    VariableInstanceInformation::SetCurrentExecutionHook([] {
        return VariableInstanceInformation(HExecuteActionListManager::SafeGetThisExecutionGroup(),
                                           HExecuteActionListManager::SafeGetThisExecutionMacroInstance());
    });
}
