#include "Actions/Executor/HExecutionEntry.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString PartText(const QUuid& uuid)
{
    return uuid.isNull() ? QStringLiteral("=") : HExecutorUUIDText(uuid);
}
} // namespace

QString HExecutionEntry::Instance() const
{
    return PartText(executionGroup) + QLatin1Char(':') + PartText(executionMacroInstance);
}

int HExecutionEntry::Compare(const HExecutionEntry& other) const
{
    const int byName = QVLocalizedStandardCompare(name, other.name);
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    return order < other.order ? -1 : order > other.order ? 1 : 0;
}

bool HExecutionEntry::MatchesInstance(const QString& instance) const
{
    if (executionGroup.isNull())
        return false;
    const qsizetype colon = instance.indexOf(QLatin1Char(':'));
    const QStringView group = colon < 0 ? QStringView(instance) : QStringView(instance).left(colon);
    return group == HExecutorUUIDText(executionGroup);
}

QString HExecutionEntry::Description() const
{
    return QVFormat("HExecutionEntry %@ [%@] action %@ (debug state: %d)", name, HExecutorUUIDText(executionGroup),
                    actions, debugState);
}

void HExecutionEntry::CancelExecutionGroup() const
{
    HExecuteActionListManager::CancelExecutionGroup(executionGroup);
}

void HExecutionEntry::EditAction() const
{
    HExecuteActionListManager::EditAction(executionGroup);
}

void HExecutionEntry::SetExecutionDebugState(int32_t state) const
{
    HExecuteActionListManager::SetExecutionDebugState(executionGroup, state);
}
