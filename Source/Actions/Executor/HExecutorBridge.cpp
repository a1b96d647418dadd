#include "Actions/Executor/HExecutorBridge.h"

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace HExecutorBridge
{

QString Localized(const char* key)
{
    return qvr::localized(QString::fromUtf8(key));
}

uint32_t ReadMaximumSimultaneousMacros()
{
    return QVPreferences::Get(QVPreferences::kMaximumSimultaneousMacrosID);
}

void SetLastAbortedAction(int64_t actionUID)
{
    QVPreferences::Set(QVPreferences::kLastAbortedActionID, qint64(actionUID));
}

void SetVariable(const QString& name, const QString& value)
{
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), name, value, QVVariables::kFromEngineAction);
}

void ExecutionGroupFinished(const QUuid& group)
{
    QVVariables::ExecutionGroupFinished(group);
}

void ExecutionMacroInstanceFinished(const QUuid& group, const QUuid& instance)
{
    QVVariables::ExecutionMacroInstanceFinished(group, instance);
}

void ExecutionAllFinished()
{
    QVVariables::ExecutionAllFinished();
}

} // namespace HExecutorBridge
