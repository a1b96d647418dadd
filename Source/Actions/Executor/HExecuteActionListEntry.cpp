#include "Actions/Executor/HExecuteActionListEntry.h"

#include <exception>
#include <limits>

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "Actions/Executor/HExecutorBridge.h"
#include "Actions/Executor/HMacroStats.h"
#include "Actions/Framework/HActionArena.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Sources/ActionSemaphore.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kCategory = "HExecuteActionListEntry";
const QString kFakeEmptyParameter = QStringLiteral("QV*kFakeEmptyParameter*QV");

double EventTime()
{
    return Platform::Clock::Get().EventTime();
}

double AbsoluteTime()
{
    return Platform::Clock::Get().AbsoluteTime();
}

#define QVEntryLog(text) QVLog(kCategory, "%@", text)

// Makes the entry current for the life of the object.
class CurrentEntry
{
public:
    explicit CurrentEntry(HExecuteActionListEntry* entry) { HExecutorState::Get().mCurrentEntry = entry; }
    ~CurrentEntry() { HExecutorState::Get().mCurrentEntry = nullptr; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

HExecuteActionListEntry::HExecuteActionListEntry(ExecuteActionListDisplay display, const HExecuteMacroIdentity& macro,
                                                 const HActionList& actionList, const QString& triggerBase,
                                                 const QString& trigger, const QString& triggerValue,
                                                 const std::optional<HStartVariables>& startVariables,
                                                 HFiredTriggerFacts facts, const QUuid& trackingID)
{
    HExecuteActionListEntry* current = HExecutorState::Get().mCurrentEntry;
    mTrackingID = trackingID;
    mOwnsExecutionGroup = !current;
    mNewMacroInstance = true;
    mExecutionGroup = current ? current->mExecutionGroup : QUuid::createUuid();
    mExecutionMacroInstance = QUuid::createUuid();
    if (current)
    {
        mTriggerTime = current->mTriggerTime;
        mTriggerBase = current->mTriggerBase;
        mTrigger = current->mTrigger;
    }
    else
    {
        mTriggerTime = AbsoluteTime();
        mTriggerBase = triggerBase;
        mTrigger = trigger;
    }
    mTriggerValue = triggerValue.isEmpty() && current ? current->mTriggerValue : triggerValue;
    mStartVariables = startVariables;
    mHasStartVariables = mStartVariables.has_value();
    if (current)
        InheritExecutingMacro(*current);
    else
    {
        mExecutionMacroName = macro.name;
        mExecutionMacroUID = macro.uid;
        mExecutionMacroGroupName = macro.groupName;
        mExecutionMacroGroupUID = macro.groupUID;
    }
    mThisMacroName = macro.name;
    mThisMacroUID = macro.uid;
    mThisMacroGroupName = macro.groupName;
    mThisMacroGroupUID = macro.groupUID;
    CloneList(actionList);
    mRecordStats = current ? current->mRecordStats : display != kDisplayHidden;
    if (mTriggerValue == kFakeEmptyParameter)
        mTriggerValue = QStringLiteral("");
    mDisplayInList = display == kDisplayInList;
    if (mDisplayInList)
    {
        mExecutionGroup = QUuid::createUuid();
        mOwnsExecutionGroup = true;
        QVAssertMessage(!mExecutionMacroName.isEmpty(), "mExecutionMacroName");
    }
    if (facts.hotKeyModifiers)
        mTrippedModifiers = *facts.hotKeyModifiers;
    if (facts.typedStringCase)
        mTrippedCase = *facts.typedStringCase;
    if (facts.deletesAction)
        mActionList->InsertActionAt(0, std::move(facts.deletesAction));
    InitialiseCommon(display, *mActionList);
    QVLog(kCategory, "HExecuteActionListEntry::HExecuteActionListEntry create from macro %@", mExecutionMacroName);
}

HExecuteActionListEntry::HExecuteActionListEntry(ExecuteActionListDisplay display, const QString& triggerBase,
                                                 const QString& trigger, const QString& triggerValue,
                                                 const QString& name, const HActionList& actionList,
                                                 const QUuid& trackingID)
{
    HExecuteActionListEntry* current = HExecutorState::Get().mCurrentEntry;
    mTrackingID = trackingID;
    mNewMacroInstance = display == kDisplayInList;
    mOwnsExecutionGroup = !current;
    mExecutionGroup = current ? current->mExecutionGroup : QUuid::createUuid();
    mExecutionMacroInstance =
        display != kDisplayInList && current ? current->mExecutionMacroInstance : QUuid::createUuid();
    if (current)
    {
        mTriggerTime = current->mTriggerTime;
        mTriggerBase = current->mTriggerBase;
        mTrigger = current->mTrigger;
        mTriggerValue = current->mTriggerValue;
        InheritExecutingMacro(*current);
    }
    else
    {
        mTriggerTime = AbsoluteTime();
        mTriggerBase = triggerBase;
        mTrigger = trigger;
        mTriggerValue = triggerValue;
        mExecutionMacroName = name;
        mExecutionMacroGroupName = name;
    }
    mThisMacroName = name;
    mThisMacroGroupName = name;
    CloneList(actionList);
    mRecordStats = current ? current->mRecordStats : display != kDisplayHidden;
    mDisplayInList = display == kDisplayInList;
    QVAssertMessage(!mDisplayInList || !current, "!mDisplayInList || !gCurrentExecuteActionListEntry");
    InitialiseCommon(display, *mActionList);
    QVLog(kCategory, "%@", "HExecuteActionListEntry::HExecuteActionListEntry create from action list");
}

// The clone's actions share one arena, so that its steps read neighbouring memory and ending it
// frees the arena rather than every action.
void HExecuteActionListEntry::CloneList(const HActionList& actionList)
{
    mArena = std::make_unique<HActionArena>(HActionArena::ExpectedBytes(actionList.Count()));
    HActionArena::Scope scope(*mArena);
    mActionList = actionList.Clone();
}

// A list started from inside another runs on behalf of the same macro and its trigger.
void HExecuteActionListEntry::InheritExecutingMacro(const HExecuteActionListEntry& current)
{
    mExecutionMacroName = current.mExecutionMacroName;
    mExecutionMacroUID = current.mExecutionMacroUID;
    mExecutionMacroGroupName = current.mExecutionMacroGroupName;
    mExecutionMacroGroupUID = current.mExecutionMacroGroupUID;
    mTrippedModifiers = current.mTrippedModifiers;
    mTrippedCase = current.mTrippedCase;
}

void HExecuteActionListEntry::InitialiseCommon(ExecuteActionListDisplay display, const HActionList& actionList)
{
    mOrder = HExecutorState::Get().mNextEntryOrder++;
    QVAssertMessage(actionList.Count() < std::numeric_limits<int32_t>::max(), "actionList.Count()");
    mActions = std::make_unique_for_overwrite<HBaseAction*[]>(size_t(actionList.Count()));
    for (const auto& action : actionList)
    {
        if (mActionCount == std::numeric_limits<int32_t>::max())
            break;
        mActions[size_t(mActionCount++)] = action.get();
    }
    if (mDisplayInList)
        HExecutorAddExecutionDebugStates(mExecutionGroup);
}

HExecuteActionListEntry::~HExecuteActionListEntry()
{
    HExecutorState& state = HExecutorState::Get();
    if (mDisplayInList)
    {
        QVLog(kCategory, "RemoveExecutionDebugStates for macro %@", HExecutorUUIDText(mExecutionGroup));
        state.mDebugStates.remove(mExecutionGroup);
    }
    if (mOwnsExecutionGroup)
    {
        QVLog(kCategory, "RemoveExecuteActionFailure for macro %@", HExecutorUUIDText(mExecutionGroup));
        state.mActionFailures.remove(mExecutionGroup);
        QVLog("ExecutionParameter", "RemoveExecutionParameter for macro %@", HExecutorUUIDText(mExecutionGroup));
        state.mParameters.remove(mExecutionGroup);
        ActionSemaphore::ExecutionGroupFinished(mExecutionGroup);
        UCGRemoteControl::ExecutionGroupFinished(mExecutionGroup);
        HExecutorBridge::ExecutionGroupFinished(mExecutionGroup);
    }
    if (mNewMacroInstance)
        HExecutorBridge::ExecutionMacroInstanceFinished(mExecutionGroup, mExecutionMacroInstance);
    QVEntryLog("HExecuteActionListEntry::~HExecuteActionListEntry destroy");
    if (mDelayOverrides)
        --state.mEntriesWithDelayOverrides;
    mDelayOverrides.reset();
    mExecutionInfo.reset();
    mActions.reset();
    mActionCount = 0;
    {
        HActionArena::Scope scope(*mArena);
        mActionList.reset();
    }
    mArena.reset();
}

// ---------------------------------------------------------------------------------------------
// One step

[[gnu::hot]] bool HExecuteActionListEntry::ContinueExecution()
{
    // Whatever an action throws from a poll or an abort must not stop the tick: the
    // action counts as failed and the next step moves on from it.
    try
    {
        return Step();
    }
    catch (const XException& exception)
    {
        HExecutorState::Get().mCurrentEntry = nullptr;
        exception.Log(QStringLiteral("HExecuteActionListEntry::ContinueExecution()"));
    }
    catch (const std::exception& exception)
    {
        HExecutorState::Get().mCurrentEntry = nullptr;
        QVLog("always", "Caught std::exception '%s' while polling action in HExecuteActionListEntry::ContinueExecution()",
              exception.what());
    }
    catch (...)
    {
        HExecutorState::Get().mCurrentEntry = nullptr;
        QVLog("always", "%@", "Caught Unknown Error while polling action in HExecuteActionListEntry::ContinueExecution()");
    }
    if (mActionRunning)
        mActionThrew = true;
    return !mCancelled;
}

void HExecuteActionListEntry::SetStartVariables()
{
    CurrentEntry current(this);
    for (auto it = mStartVariables->cbegin(); it != mStartVariables->cend(); ++it)
    {
        QVAssertMessage(!it.value().isNull(), "val");
        if (!it.value().isNull())
            HExecutorBridge::SetVariable(it.key(), it.value());
    }
    mStartVariables.reset();
    mHasStartVariables = false;
}

[[gnu::hot]] bool HExecuteActionListEntry::Step()
{
    if (mHasStartVariables)
        SetStartVariables();

    int32_t state = kDebugStateRunning;
    uint64_t stepOrder = 0;
    const auto& debugStates = HExecutorState::Get().mDebugStates;
    if (!debugStates.isEmpty())
    {
        auto it = debugStates.constFind(mExecutionGroup);
        if (it != debugStates.constEnd())
        {
            state = it->debugState;
            stepOrder = it->debugStepEntryOrder;
        }
    }

    if (state == kDebugStatePaused)
    {
        GetExecutionActionDescription();
        if (!mCurrentAction || !mCurrentAction->RunsWhileDebuggerPaused())
            return true;
        state = kDebugStateStepInto;
    }

    CurrentEntry current(this);

    if (mDelayingBetweenActions)
    {
        const double now = EventTime();
        mActionStartTime = now;
        mDelayingBetweenActions = mDelayUntil > now;
        if (!mDelayingBetweenActions)
        {
            QVEntryLog("mDelayingBetweenActions HandleDoAction");
            HandleDoAction(ActionAt(mCurActionIndex));
            mFirstAction = false;
            mActionRunning = true;
        }
        return !mCancelled;
    }

    if (mCurActionIndex >= mActionCount)
    {
        QVEntryLog("mCurActionIndex >= mActionList->GetCount() destroyMe");
        return EndEntry(state, stepOrder);
    }

    bool advanced = false;
    if (mCurActionIndex < 0)
    {
        QVEntryLog("mCurActionIndex < 0 start");
        advanced = state == kDebugStateStepInto && stepOrder != mOrder;
    }
    else if (mRetryLoop)
    {
        QVEntryLog("mRetryLoop");
        mRetryLoop = false;
        AbortActionIfNeeded();
        DropExecutionInfo();
        mCurActionIndex = -1;
        advanced = true;
    }
    else if (mContinueLoop)
    {
        QVEntryLog("mContinueLoop");
        mContinueLoop = false;
        AbortActionIfNeeded();
        DropExecutionInfo();
        return EndEntry(state, stepOrder);
    }
    else if (mSkipLoop)
    {
        QVEntryLog("mSkipLoop");
        mSkipLoop = false;
        AbortActionIfNeeded();
        DropExecutionInfo();
        advanced = true;
    }
    else
    {
        HBaseAction* action = ActionAt(mCurActionIndex);
        if (mActionThrew || action->ThisActionHasFailed())
        {
            QVEntryLog("ThisActionHasFailed");
            mActionThrew = false;
            AbortActionIfNeeded();
            DropExecutionInfo();
            advanced = true;
        }
        else if (PollCompleted(action))
        {
            QVEntryLog("IsActionCompleted");
            mActionRunning = false;
            DropExecutionInfo();
            auto& failures = HExecutorState::Get().mActionFailures;
            if (!failures.isEmpty())
            {
                auto it = failures.find(mExecutionGroup);
                if (it != failures.end() && it->actionHasStarted)
                {
                    failures.erase(it);
                    QVLog(kCategory, "RemoveExecuteActionFailure for macro %@", HExecutorUUIDText(mExecutionGroup));
                }
            }
            advanced = true;
        }
        else
        {
            if (mCancelled)
                return false;
            if (action->HasTimeOut() && EventTime() > mActionStartTime + action->TimeOutPeriodOfTimedAction())
            {
                if (!TimeOut(action, state, stepOrder, advanced))
                    return false;
            }
            else
                return true;
        }
    }

    // Step 8: the next active action.
    if (mCancelled)
        return false;
    QVEntryLog("executeNextAction");
    ++mCurActionIndex;
    mCurrentActionCached = false;
    const int64_t count = mActionCount;
    while (mCurActionIndex < count && !mActions[size_t(mCurActionIndex)]->IsActive())
        ++mCurActionIndex;
    if (mCurActionIndex >= count)
        return EndEntry(state, stepOrder);

    // Step 9: start it, or wait for the delay between actions or the debugger.
    const double now = EventTime();
    mActionStartTime = now;
    HExecuteActionListManagerExecutor* executor = HExecutorState::Get().Executor();
    mDelayUntil = now + (executor ? executor->InterActionDelay(mExecutionGroup, now)
                                  : HDelayPreference::Get(HDelayPreference::InterAction, mExecutionGroup));
    mDelayingBetweenActions = !mFirstAction && mDelayUntil > mActionStartTime;
    if (advanced && ((state == kDebugStateStepOver && stepOrder == mOrder) || state == kDebugStateStepInto))
    {
        mDelayingBetweenActions = true;
        HExecuteActionListManager::SetExecutionDebugState(mExecutionGroup, kDebugStatePaused);
    }
    if (!mDelayingBetweenActions)
    {
        HandleDoAction(mActions[size_t(mCurActionIndex)]);
        mFirstAction = false;
        mActionRunning = true;
    }
    return !mCancelled;
}

bool HExecuteActionListEntry::TimeOut(HBaseAction* action, int32_t state, uint64_t stepOrder, bool& advanced)
{
    QVEntryLog("TimeOut");
    const int64_t actionUID = action->GetActionUID();
    const QString message = QVFormat(HExecutorBridge::Localized("TimeoutExceeded"), static_cast<long long>(actionUID));
    if (action->NotifyOnTimeOut())
        action->ReportActionFailed(message, action->TimeOutAbortsMacro());
    AbortActionIfNeeded();
    DropExecutionInfo();
    if (action->TimeOutAbortsMacro())
    {
        HExecuteActionListManager::FailThisExecutionGroup(actionUID, message, true);
        return EndEntry(state, stepOrder);
    }
    HExecuteActionListManager::SetThisExecutionGroupActionFailure(message);
    advanced = true;
    return true;
}

bool HExecuteActionListEntry::EndEntry(int32_t state, uint64_t stepOrder)
{
    QVEntryLog("destroyMe");
    if (((state == kDebugStateStepOver || state == kDebugStateStepOut) && stepOrder == mOrder) ||
        state == kDebugStateStepInto)
        HExecuteActionListManager::SetExecutionDebugState(mExecutionGroup, kDebugStatePaused);
    return false;
}

void HExecuteActionListEntry::DropExecutionInfo()
{
    mExecutionInfo.reset();
}

// ---------------------------------------------------------------------------------------------
// Starting and abandoning actions

[[gnu::hot]] void HExecuteActionListEntry::HandleDoAction(HBaseAction* action)
{
    int stage = 0;
    try
    {
        auto& failures = HExecutorState::Get().mActionFailures;
        if (!failures.isEmpty())
        {
            auto it = failures.find(mExecutionGroup);
            if (it != failures.end())
                it->actionHasStarted = true;
        }
        stage = 1;
        const float seconds = action->DoAction(mExecutionInfo);
        stage = 3;
        if (mRecordStats)
            HMacroStats::Add(mExecutionMacroUID, seconds);
        stage = 4;
        XClipboardHistory::Sync();
        return;
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("HExecuteActionListEntry::HandleDoAction()"));
        if (stage == 1)
        {
            mActionThrew = true;
            action->RecordFailure(exception.Message());
        }
    }
    catch (const std::exception& exception)
    {
        QVLog("always", "Caught std::exception at %d '%s' while doing action in HExecuteActionListEntry::HandleDoAction()",
              stage, exception.what());
        if (stage == 1)
        {
            mActionThrew = true;
            action->RecordFailure(QString::fromUtf8(exception.what()));
        }
    }
    catch (...)
    {
        QVLog("always", "Caught Unknown Error at %d while doing action in HExecuteActionListEntry::HandleDoAction()",
              stage);
        if (stage == 1)
        {
            mActionThrew = true;
            action->RecordFailure(QStringLiteral("Unknown Error"));
        }
    }
}

[[gnu::hot]] bool HExecuteActionListEntry::PollCompleted(HBaseAction* action)
{
    QString failure;
    try
    {
        return action->IsActionCompleted(mExecutionInfo);
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("HExecuteActionListEntry::ContinueExecution()"));
        failure = exception.Message();
    }
    catch (const std::exception& exception)
    {
        QVLog("always", "Caught std::exception '%s' while polling action in HExecuteActionListEntry::ContinueExecution()",
              exception.what());
        failure = QString::fromUtf8(exception.what());
    }
    catch (...)
    {
        QVLog("always", "%@", "Caught Unknown Error while polling action in HExecuteActionListEntry::ContinueExecution()");
        failure = QStringLiteral("Unknown Error");
    }
    // Failed now; the next step abandons it and moves on.
    mActionThrew = true;
    action->RecordFailure(failure);
    return false;
}

void HExecuteActionListEntry::AbortActionIfNeeded()
{
    if (!mActionRunning)
        return;
    mActionRunning = false;
    HBaseAction* action = ActionAt(mCurActionIndex);
    if (!action)
        return;
    try
    {
        action->ActionAborted(mExecutionInfo);
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("HExecuteActionListEntry::AbortActionIfNeeded()"));
    }
    catch (const std::exception& exception)
    {
        QVLog("always", "Caught std::exception '%s' while aborting action in HExecuteActionListEntry::AbortActionIfNeeded()",
              exception.what());
    }
    catch (...)
    {
        QVLog("always", "%@", "Caught Unknown Error while aborting action in HExecuteActionListEntry::AbortActionIfNeeded()");
    }
}

// ---------------------------------------------------------------------------------------------
// The current-action cache and the action tests

QString HExecuteActionListEntry::GetExecutionActionDescription()
{
    if (mCurrentActionCached)
        return mCurrentActionDescription;
    mCurrentAction = nullptr;
    const int64_t count = mActionCount;
    for (int64_t index = std::max<int64_t>(mCurActionIndex, 0); index < count; ++index)
    {
        if (mActions[size_t(index)]->IsActive())
        {
            mCurrentAction = mActions[size_t(index)];
            break;
        }
    }
    mCurrentActionDescription = mCurrentAction ? mCurrentAction->GetActionDescriptionString() : QStringLiteral("");
    mCurrentActionCached = true;
    return mCurrentActionDescription;
}

HBaseAction* HExecuteActionListEntry::CurrentAction()
{
    GetExecutionActionDescription();
    return mCurrentAction;
}

bool HExecuteActionListEntry::IsExecutingExecuteMacro()
{
    HBaseAction* action = CurrentAction();
    return action && action->GetActionType() == HActionType::ExecuteMacro;
}

HBaseAction* HExecuteActionListEntry::IsExecutingExecuteSubroutine()
{
    HBaseAction* action = CurrentAction();
    return action && action->IsSubroutineCall() ? action : nullptr;
}

bool HExecuteActionListEntry::IsExecutingTryActions()
{
    HBaseAction* action = CurrentAction();
    return action && action->IsExecutingTryActions();
}

bool HExecuteActionListEntry::IsExecutingLoop()
{
    HBaseAction* action = CurrentAction();
    return action && action->IsLoop();
}

void HExecuteActionListEntry::ExecuteCatchActions()
{
    HBaseAction* action = CurrentAction();
    QVAssertMessage(action && action->GetActionType() == HActionType::TryCatch, "IsExecutingTryActions()");
    if (action)
        action->ExecuteCatchActions();
}

bool HExecuteActionListEntry::IsExecutionGroup(const QUuid& group) const
{
    QVAssert(!group.isNull() && !mExecutionGroup.isNull());
    return mExecutionGroup == group;
}

bool HExecuteActionListEntry::IsTrackingID(const QUuid& trackingID) const
{
    QVAssert(!trackingID.isNull());
    return mTrackingID == trackingID;
}

// ---------------------------------------------------------------------------------------------
// Delay overrides

bool HExecuteActionListEntry::GetDelayTimeForPreference(const QString& key, double& seconds) const
{
    QVAssertMessage(!key.isEmpty(), "key");
    if (key.isEmpty() || !mDelayOverrides)
        return false;
    auto it = mDelayOverrides->constFind(key);
    if (it == mDelayOverrides->constEnd())
        return false;
    seconds = *it;
    return true;
}

void HExecuteActionListEntry::SetDelayTimeForPreference(const QString& key, double seconds)
{
    QVAssertMessage(!key.isEmpty(), "key");
    if (key.isEmpty())
        return;
    if (!mDelayOverrides)
    {
        mDelayOverrides = std::make_unique<QHash<QString, double>>();
        ++HExecutorState::Get().mEntriesWithDelayOverrides;
    }
    mDelayOverrides->insert(key, seconds);
}

void HExecuteActionListEntry::ResetDelayTimeForPreference(const QString& key)
{
    QVAssertMessage(!key.isEmpty(), "key");
    if (key.isEmpty() || !mDelayOverrides)
        return;
    mDelayOverrides->remove(key);
}
