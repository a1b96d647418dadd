// Stand-in: starting a macro's action list, until the executor provides ExecuteMacro itself.
// The definition is weak: the executor's own definition replaces it at link time without a
// conflict, and this file goes once the executor has one.
#include "Actions/HExecuteActionListManager.h"
#include "Macros/MMacro.h"
#include "XCAF/XErrorHandler.h"

__attribute__((weak)) void HExecuteActionListManager::ExecuteMacro(ExecuteActionListDisplay display,
                                                                    const MMacro& macro, const QString& triggerBase,
                                                                    const QString& trigger, const QString& triggerValue,
                                                                    const std::optional<HStartVariables>& startVariables,
                                                                    const TBaseTrigger* firedTrigger,
                                                                    const QUuid& trackingID)
{
    QVLog("always", "Executing macro %@ is not available on this system yet", macro.GetName());
}
