#include "Engine/QVInstallHooks.h"

#include <algorithm>

#include "Actions/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

void InstallQuavrelHooks()
{
    InstallFoundationHooks();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
    // The run line as this program words it, up to its first argument.
    const QString runLine = qvr::localized(QStringLiteral("MacroDoActionListFormat"));
    XErrorHandler::AddNeverFoldedPrefix(runLine.left(std::max<qsizetype>(0, runLine.indexOf(QLatin1String("%@")))));
    XErrorHandler::AddNeverFoldedPrefix(QStringLiteral("The macro file "));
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
