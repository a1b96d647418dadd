#include "Actions/Framework/HExecutorInterface.h"

namespace
{
std::shared_ptr<HExecutorInterface>& Installed()
{
    static std::shared_ptr<HExecutorInterface> executor;
    return executor;
}
} // namespace

void HExecutorInterface::ExecuteMacro(ExecuteActionListDisplay, const MMacro&, const QString&, const QString&,
                                      const QString&, const std::optional<HStartVariables>&,
                                      const TBaseTrigger*, const QUuid&)
{
}

void HExecutorInterface::PrivateExecute(ExecuteActionListDisplay, const QString&, const QString&,
                                        const QString&, const QString&, const HActionList&, const QUuid&)
{
}

bool HExecutorInterface::IsExecuting(const QUuid&)
{
    return false;
}

void HExecutorInterface::CancelExecution(const QUuid&) {}

void HExecutorInterface::CancelThisExecutionGroup(int64_t, const QString&) {}

void HExecutorInterface::FailThisExecutionGroup(int64_t actionUID, const QString& message, bool stop)
{
    if (stop)
        CancelThisExecutionGroup(actionUID, message);
    else
        SetThisExecutionGroupActionFailure(message);
}

void HExecutorInterface::CancelExecutionGroup(const QUuid&) {}

bool HExecutorInterface::ThisExecutionGroupIsExecutingTryActions()
{
    return false;
}

void HExecutorInterface::SetThisExecutionGroupActionFailure(const QString&) {}

QString HExecutorInterface::ExecutingActionResult()
{
    return QStringLiteral("No Action");
}

bool HExecutorInterface::IsMacroExecuting(const QString&)
{
    return false;
}

QString HExecutorInterface::ExecutingMacroName()
{
    return QString();
}

int32_t HExecutorInterface::GetTrippedCase()
{
    return 0;
}

QUuid HExecutorInterface::SafeGetThisExecutionGroup()
{
    return QUuid();
}

HExecutorInterface& HExecutorInterface::Get()
{
    std::shared_ptr<HExecutorInterface>& executor = Installed();
    if (!executor)
        executor = std::make_shared<HExecutorInterface>();
    return *executor;
}

void HExecutorInterface::Install(std::shared_ptr<HExecutorInterface> executor)
{
    Installed() = std::move(executor);
}
