#include "Engine/QVEngineDoScript.h"

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacro.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr double kPollInterval = 0.05;
} // namespace

void QVEngineDoScript::performDefaultImplementation(const QVariantMap& arguments, const QVBusReply& reply)
{
    auto command = std::shared_ptr<QVEngineDoScript>(new QVEngineDoScript(reply));
    command->mSelf = command;
    command->i_trackingID = QUuid::createUuid();
    const std::optional<QString> script = PlistString(arguments.value(kBusDirectKey));
    const QString parameter = PlistString(arguments.value(QStringLiteral("withParameter"))).value_or(QStringLiteral(""));
    if (!script || script->isEmpty())
    {
        reply.Fail(-1, QStringLiteral("a script must be specified"));
        return;
    }
    if (ActionPlists::StartsWithActionXML(*script))
    {
        HActionList actions;
        if (const QVResult<void> parsed = ActionPlists::GetStringActionPlist(*script, actions); !parsed)
        {
            reply.Fail(-1, parsed.error());
            return;
        }
        HExecuteActionListManager::PrivateExecute(kDisplayInList, QStringLiteral("AppleScript"),
                                                  QStringLiteral("AppleScript do script"), parameter,
                                                  QStringLiteral("AppleScript Action From Dictionary"), actions,
                                                  command->i_trackingID);
        Suspend(command);
        return;
    }
    int count = 0;
    MMacro* uniqueMacro = nullptr;
    MMacroDomain::FindRegisteredMacro(*script, count, uniqueMacro);
    if (count == 0)
    {
        reply.Fail(-1, QStringLiteral("do script found no macros with a matching name (macros must be enabled, and "
                                      "in macro groups that are enabled and currently active)."));
        return;
    }
    if (count > 1)
    {
        reply.Fail(-1, QVFormat("do script found %ld macros with a matching name", long(count)));
        return;
    }
    QVAssertMessage(uniqueMacro, "uniqueMacro");
    if (uniqueMacro)
        uniqueMacro->DoActionList(kDisplayInList, QStringLiteral("AppleScript"),
                                  qvr::localized(QStringLiteral("TriggerByDoScript")), parameter,
                                  command->i_trackingID);
    Suspend(command);
}

void QVEngineDoScript::Suspend(std::shared_ptr<QVEngineDoScript> command)
{
    // The scheduled poll owns the command until it replies.
    Platform::Clock::Get().After(kPollInterval, [command] { command->checkForExecutionFinished(); });
}

void QVEngineDoScript::checkForExecutionFinished()
{
    if (HExecuteActionListManager::IsExecuting(i_trackingID))
    {
        if (auto self = mSelf.lock())
            Suspend(self);
        return;
    }
    // A run in which an action failed answers that failure, whether or not it stopped the run: a
    // script must not take a Recursive Delete that left its tree, or a fetch that never arrived,
    // for success. A failure that a try block took, or of an action set to go on after failing,
    // is not the run's.
    if (const std::optional<QString> failure = HExecuteActionListManager::GetExecutionFailure(i_trackingID))
    {
        mReply.Fail(-1, *failure);
        return;
    }
    mReply.Return(HExecuteActionListManager::GetExecutionResult(i_trackingID).value_or(QString()));
}
