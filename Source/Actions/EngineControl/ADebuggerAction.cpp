#include "Actions/EngineControl/ADebuggerAction.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
const QString kDebuggerActionKey = QStringLiteral("DebuggerAction");
} // namespace

QV_DEFINE_ACTION_MAKER(ADebuggerAction)
{
    Q_UNUSED(kind);
    return std::make_unique<ADebuggerAction>();
}

void ADebuggerAction::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kDebuggerActionKey, kDebuggerActions.StoredName(mAction));
}

void ADebuggerAction::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mAction = kDebuggerActions.Read(dictionary.value(kDebuggerActionKey));
}

std::unique_ptr<HBaseAction> ADebuggerAction::Clone() const
{
    return std::make_unique<ADebuggerAction>(*this);
}

QString ADebuggerAction::GetActionTitle() const
{
    return qvr::localized(
        QStringLiteral("hkDebuggerAction%1Title").arg(kDebuggerActions.StoredName(mAction)));
}

float ADebuggerAction::DoAction()
{
    using M = HExecuteActionListManager;
    HEngineWindows& debugger = HEngineWindows::Get();
    const QUuid thisGroup = M::GetThisExecutionGroup();
    switch (mAction)
    {
    case kDebuggerActionStart:
        debugger.StartDebugging();
        break;
    case kDebuggerActionFinish:
        debugger.StopDebugging();
        break;
    case kDebuggerActionToggle:
        if (debugger.IsDebugging())
            debugger.StopDebugging();
        else
            debugger.StartDebugging();
        break;
    case kDebuggerActionNewMacrosPaused:
        debugger.SetNewMacrosPaused(true);
        break;
    case kDebuggerActionNewMacrosRun:
        debugger.SetNewMacrosPaused(false);
        break;
    case kDebuggerActionBreakpoint:
        debugger.StartDebuggingThis(thisGroup);
        break;
    case kDebuggerActionBreakpointOthers:
        debugger.StartDebuggingOthers(thisGroup);
        break;
    case kDebuggerActionBreakpointEvery:
        debugger.StartDebuggingEvery();
        break;
    case kDebuggerActionStepOverOthers:
        M::SetExecutionDebugStateAll(kDebugStateStepOver, thisGroup);
        break;
    case kDebuggerActionStepIntoOthers:
        M::SetExecutionDebugStateAll(kDebugStateStepInto, thisGroup);
        break;
    case kDebuggerActionStepOutOthers:
        M::SetExecutionDebugStateAll(kDebugStateStepOut, thisGroup);
        break;
    case kDebuggerActionContinue:
        // Only a listed execution has a debug state to change.
        if (M::ValidExecutionGroupInstance(thisGroup))
            M::SetExecutionDebugState(thisGroup, kDebugStateRunning);
        break;
    case kDebuggerActionContinueEvery:
        M::SetExecutionDebugStateAll(kDebugStateRunning, QUuid());
        break;
    }
    return 0;
}
