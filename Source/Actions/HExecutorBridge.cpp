#include "Actions/HExecutorBridge.h"

#include "XCAF/XErrorHandler.h"
#include "Defines/QVPreferences.h"
#include "Utility/QVBasicStringExtension.h"

namespace HExecutorBridge
{

QString Localized(const char* key)
{
    return localized(QString::fromUtf8(key));
}

uint32_t ReadMaximumSimultaneousMacros()
{
    uint32_t max = 50;
    QVPreferences::Get(QVPreferences::kMaximumSimultaneousMacrosID, &max, 50u);
    return max;
}

void SetLastAbortedAction(int64_t actionUID)
{
    QVPreferences::Set(QVPreferences::kLastAbortedActionID, qint64(actionUID));
}

void SetVariable(const QString& name, const QString& value)
{
    QVAssertMessage(false, "variables are not available");
}

void ExecutionGroupFinished(const QUuid& group) {}

void ExecutionMacroInstanceFinished(const QUuid& group, const QUuid& instance) {}

void ExecutionAllFinished() {}

} // namespace HExecutorBridge
