#include "Actions/Executor/HExecuteActionListManagerExecutor.h"

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Executor/HExecutorBridge.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Sources/ActionSemaphore.h"
#include "MFramework/SystemPowerWatcher.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kFirstTick = 0.01;
constexpr double kTickInterval = 0.001;
// Far enough ahead for a request to memory to have come back when its step runs.
constexpr size_t kPrefetchDistance = 24;

// Asks for the cache line at `address`. GCC 12 at -O1 and above silently drops
// __builtin_prefetch in the tick (measured: not one prefetch instruction in the object), so on
// x86-64 the instruction is written out; a prefetch never faults, whatever the address.
inline void Prefetch(const void* address)
{
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

std::function<void(HStatusMenuRequest)>& StatusMenuHook()
{
    static std::function<void(HStatusMenuRequest)> hook;
    return hook;
}

std::function<void()>& DebuggerUpdateHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<bool()>& DebuggerPauseNewMacrosHook()
{
    static std::function<bool()> hook;
    return hook;
}

enum LoopKind
{
    kRetry,
    kContinue,
    kBreak,
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Hooks and shared helpers

void HExecuteActionListManager::SetStatusMenuHook(std::function<void(HStatusMenuRequest)> hook)
{
    StatusMenuHook() = std::move(hook);
}

void HExecuteActionListManager::SetMacroDebuggerUpdateHook(std::function<void()> hook)
{
    DebuggerUpdateHook() = std::move(hook);
}

void HExecuteActionListManager::SetMacroDebuggerPauseNewMacrosHook(std::function<bool()> hook)
{
    DebuggerPauseNewMacrosHook() = std::move(hook);
}

void HExecutorStatusMenu(HStatusMenuRequest request)
{
    if (auto& hook = StatusMenuHook())
        hook(request);
}

void HExecutorDebuggerUpdate()
{
    if (auto& hook = DebuggerUpdateHook())
        hook();
}

bool HExecutorDebuggerPauseNewMacros()
{
    auto& hook = DebuggerPauseNewMacrosHook();
    return hook ? hook() : false;
}

void HExecutorAddExecutionDebugStates(const QUuid& group)
{
    HExecutionDebugState state;
    state.debugState = HExecutorDebuggerPauseNewMacros() ? kDebugStatePaused : kDebugStateRunning;
    HExecutorState::Get().mDebugStates.insert(group, state);
    QVLog("HExecuteActionListEntry", "AddExecutionDebugStates for macro %@ with state %d", HExecutorUUIDText(group),
          state.debugState);
}

QString HExecutorUUIDText(const QUuid& uuid)
{
    return uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces).toUpper();
}

// ---------------------------------------------------------------------------------------------
// Life of the executor

HExecuteActionListManagerExecutor::HExecuteActionListManagerExecutor()
    : mCancellationsRemoved(HExecutorState::Get().mCancellations),
      mTimer(Platform::Clock::Get().CreateMainTimer([] { HExecutorState::Get().Tick(); }))
{
    mTimer->Arm(kFirstTick, kTickInterval);
}

HExecuteActionListManagerExecutor::~HExecuteActionListManagerExecutor()
{
    // The owner has already let go of this executor, so nothing told below sees it running. Its
    // timer may be the one firing now, which the clock allows.
    mTimer.reset();
    if (mStartedRotating)
        HExecutorStatusMenu(HStatusMenuRequest::StopExecuting);
    HExecutorState& state = HExecutorState::Get();
    if (!state.mDebugStates.isEmpty())
    {
        QVLog("always", "%@", "RemoveEveryExecutionDebugStates entries remain!");
        state.mDebugStates.clear();
    }
    if (!state.mActionFailures.isEmpty())
    {
        QVLog("always", "%@", "RemoveEveryExecuteActionFailure entries remain!");
        state.mActionFailures.clear();
    }
    if (!state.mParameters.isEmpty())
    {
        QVLog("always", "%@", "RemoveEveryExecutionParameter entries remain!");
        state.mParameters.clear();
    }
    ActionSemaphore::ExecutionGroupAllFinished();
    UCGRemoteControl::ExecutionGroupAllFinished();
    SystemPowerWatcher::ExecutionAllFinished();
    HExecutorBridge::ExecutionAllFinished();
    for (auto& entry : mEntries)
        entry.reset();
    mEntries.clear();
}

void HExecuteActionListManagerExecutor::AppendEntry(std::unique_ptr<HExecuteActionListEntry> entry)
{
    mEntries.push_back(std::move(entry));
    CheckStart();
    HExecutorStatusMenu(HStatusMenuRequest::UpdateCancelMenu);
}

void HExecuteActionListManagerExecutor::TickSoon()
{
    // Inside a tick there is nothing to gain: an entry added now is stepped later in this pass,
    // and a completion is seen at the next tick, which the timer brings. The timer fires from
    // the main loop only, so a tick never runs inside another.
    if (!mTicked || mInTick || mTickSoonPending)
        return;
    mTickSoonPending = true;
    mTimer->Arm(0, kTickInterval);
}

uint32_t HExecuteActionListManagerExecutor::MaximumSimultaneousMacros()
{
    return HExecutorState::Get().MaximumSimultaneousMacros();
}

void HExecuteActionListManagerExecutor::CheckStart()
{
    QVLog("StatusIcon", "%@", "HExecuteActionListManagerExecutor::CheckStart");
    const uint32_t max = MaximumSimultaneousMacros();
    if (mEntries.size() > max)
    {
        QVLog("always", "More than %d simultaneous macros - aborting everything", max);
        for (auto& entry : mEntries)
            entry->Cancel();
        return;
    }
    // Asking every group's list is only worth it while the icon may still need starting.
    const bool logging = XErrorHandler::MaybeShouldLog("StatusIcon");
    if (mStartedRotating && !logging)
        return;
    const bool dontRotate = DontRotateStatusMenu();
    QVLog("StatusIcon", "HExecuteActionListManagerExecutor::CheckStart mStartedRotating %d DontRotateStatusMenu %d",
          mStartedRotating, dontRotate);
    if (!mStartedRotating && !dontRotate)
    {
        mStartedRotating = true;
        HExecutorStatusMenu(HStatusMenuRequest::StartExecuting);
    }
}

bool HExecuteActionListManagerExecutor::DontRotateStatusMenu() const
{
    for (const auto& entry : mEntries)
    {
        if (entry->mOwnsExecutionGroup && !entry->mActionList->DontRotateStatusMenu())
        {
            QVLog("StatusIcon", "%@", "At least one !DontRotateStatusMenu");
            return false;
        }
    }
    QVLog("StatusIcon", "%@", "DontRotateStatusMenu return true");
    return true;
}

bool HExecuteActionListManagerExecutor::SafeToStartMoreMacros() const
{
    const int64_t count = int64_t(mEntries.size());
    if (count < 5)
        return true;
    // Signed and clamped at 0: a small maximum must not wrap into "always safe".
    const int64_t threshold = std::max<int64_t>(int64_t(MaximumSimultaneousMacros() / 2) - 5, 0);
    return count < threshold;
}

// ---------------------------------------------------------------------------------------------
// One tick
//
// What a tick runs for every entry (this pass, the entry's step, the base action's poll and
// policy reads) is marked hot, which gathers it in one stretch of the program's text: spread
// over the text, the same instructions ran up to a fifth slower depending on where the linker
// happened to place them.

[[gnu::hot]] bool HExecuteActionListManagerExecutor::HandleTimerEvent()
{
    // Pass 1: entries appended while this pass runs are stepped in it too. The memory each
    // step reads is asked for kPrefetchDistance entries ahead, from what the previous tick
    // recorded beside the entries, so that no request waits on another.
    mTicked = true;
    mTickSoonPending = false;
    struct InTick
    {
        bool& flag;
        explicit InTick(bool& f) : flag(f) { flag = true; }
        ~InTick() { flag = false; }
    } inTick(mInTick);
    bool synced = false;
    mStepMemory.resize(mEntries.size());
    // A step reads past the entry's first line only to look its group up in the debugger's
    // states or the failure records; while both are empty that line is all it needs.
    const HExecutorState& shared = HExecutorState::Get();
    const bool groupLookups = !shared.mDebugStates.isEmpty() || !shared.mActionFailures.isEmpty();
    // Steps only append entries, which get no record until the next tick, so the records stay
    // where they are for the whole pass.
    HExecuteActionListEntry::StepMemory* const records = mStepMemory.data();
    const size_t recorded = mStepMemory.size();
    const auto prefetch = [this, groupLookups, records, recorded](size_t ahead)
    {
        const char* entry = reinterpret_cast<const char*>(mEntries[ahead].get());
        Prefetch(entry);
        if (groupLookups)
            Prefetch(entry + 64);
        if (ahead >= recorded)
            return;
        const HExecuteActionListEntry::StepMemory& memory = records[ahead];
        if (memory.action)
        {
            Prefetch(memory.slot);
            Prefetch(memory.action);
            Prefetch(static_cast<const char*>(memory.action) + 64);
        }
        if (memory.next)
            Prefetch(memory.next);
    };
    for (size_t ahead = 0; ahead < kPrefetchDistance && ahead < mEntries.size(); ++ahead)
        prefetch(ahead);
    for (size_t index = 0; index < mEntries.size(); ++index)
    {
        if (const size_t ahead = index + kPrefetchDistance; ahead < mEntries.size())
            prefetch(ahead);
        HExecuteActionListEntry* entry = mEntries[index].get();
        if (entry->IsCancelled())
            continue;
        if (!synced)
        {
            XClipboardHistory::Sync();
            synced = true;
        }
        if (!entry->ContinueExecution())
            entry->Cancel();
        // Entries appended by this step are stepped later in this pass.
        if (index < recorded)
            records[index] = entry->NextStepMemory();
    }

    mStepMemory.resize(mEntries.size());
    // Every entry cancelled since the last pass 3 was counted: without one, passes 2 and 3 have
    // nothing to do, and walking thousands of entries twice more is most of a quiet tick.
    HExecutorState& state = HExecutorState::Get();
    if (state.mCancellations == mCancellationsRemoved)
        return false;

    // Pass 2: an abort may cancel entries further on (nested lists), which this pass then aborts.
    for (size_t index = 0; index < mEntries.size(); ++index)
    {
        if (mEntries[index]->IsCancelled())
            mEntries[index]->AbortActionIfNeeded();
    }

    // Pass 3. Cancellations from here on (the removed entries' ends may cancel others) are for
    // the next tick.
    mCancellationsRemoved = state.mCancellations;
    std::vector<std::unique_ptr<HExecuteActionListEntry>> removed;
    {
        size_t keep = 0;
        for (size_t index = 0; index < mEntries.size(); ++index)
        {
            if (mEntries[index]->IsCancelled())
                removed.push_back(std::move(mEntries[index]));
            else
            {
                if (keep != index)
                {
                    mEntries[keep] = std::move(mEntries[index]);
                    mStepMemory[keep] = mStepMemory[index];
                }
                ++keep;
            }
        }
        mEntries.resize(keep);
        mStepMemory.resize(keep);
    }
    for (auto& entry : removed)
        entry.reset();

    return !removed.empty();
}

double HExecuteActionListManagerExecutor::ReadInterActionDelay(const QUuid& group, double now)
{
    double seconds = 0;
    if (HExecutorState::Get().mEntriesWithDelayOverrides > 0 &&
        HExecuteActionListManager::ExecutingGetDelayTimeForPreference(
            HDelayPreference::PreferenceKey(HDelayPreference::InterAction), group, seconds))
        return seconds;
    // A clock that went back (a fresh test clock) makes the kept value's age meaningless.
    if (!mInterActionDelay || now < mInterActionDelayReadAt || now >= mInterActionDelayReadAt + kInterActionDelayRereadAfter)
    {
        mInterActionDelay = HDelayPreference::GetPreference(HDelayPreference::InterAction);
        mInterActionDelayReadAt = now;
    }
    return *mInterActionDelay;
}

void HExecuteActionListManagerExecutor::InterActionPreferenceChanged()
{
    if (HExecuteActionListManagerExecutor* executor = HExecutorState::Get().Executor())
        executor->mInterActionDelay.reset();
}

// ---------------------------------------------------------------------------------------------
// Group walks

HExecuteActionListEntry* HExecuteActionListManagerExecutor::FindTracking(const QUuid& trackingID) const
{
    for (const auto& entry : mEntries)
    {
        if (!entry->IsCancelled() && entry->IsTrackingID(trackingID))
            return entry.get();
    }
    return nullptr;
}

HExecuteActionListEntry* HExecuteActionListManagerExecutor::GetRootForExecutionGroup(const QUuid& group) const
{
    HExecuteActionListEntry* first = nullptr;
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it)
    {
        HExecuteActionListEntry* entry = it->get();
        if (entry->mExecutionGroup != group)
            continue;
        if (entry->mNewMacroInstance)
            return entry;
        first = entry;
    }
    return first;
}

void HExecuteActionListManagerExecutor::CancelThisExecutionGroup(const QUuid& group, const QString& message)
{
    CancelGroupEntries(group, message, false);
}

void HExecuteActionListManagerExecutor::FailThisExecutionGroup(const QUuid& group, const QString& message)
{
    CancelGroupEntries(group, message, false, true);
}

void HExecuteActionListManagerExecutor::NoteTrackedFailure(const QUuid& group, const QString& message)
{
    for (const auto& entry : mEntries)
        if (entry->IsExecutionGroup(group) && !entry->mTrackingID.isNull())
            HExecutorState::Get().RecordFailure(entry->mTrackingID, message);
}

void HExecuteActionListManagerExecutor::CancelJustThisMacro(const QUuid& group, const QString& message)
{
    CancelGroupEntries(group, message, true);
}

// Cancels the group's entries from the innermost out; a try block on the way takes the failure
// instead, and `stopAtExecuteMacro` leaves the macro that called this one running.
void HExecuteActionListManagerExecutor::CancelGroupEntries(const QUuid& group, const QString& message,
                                                           bool stopAtExecuteMacro, bool failed)
{
    for (size_t index = mEntries.size(); index-- > 0;)
    {
        HExecuteActionListEntry* entry = mEntries[index].get();
        if (!entry->IsExecutionGroup(group))
            continue;
        if (entry->IsExecutingTryActions())
        {
            HExecuteActionListManager::SetThisExecutionGroupActionFailure(message);
            entry->ExecuteCatchActions();
            return;
        }
        if (stopAtExecuteMacro && entry->IsExecutingExecuteMacro())
            return;
        if (failed && !entry->mTrackingID.isNull())
            HExecutorState::Get().RecordFailure(entry->mTrackingID, message);
        entry->Cancel();
    }
}

void HExecuteActionListManagerExecutor::ReturnFromSubroutine(const QUuid& group, const QString& result)
{
    QUuid tracking;
    for (size_t index = mEntries.size(); index-- > 0;)
    {
        HExecuteActionListEntry* entry = mEntries[index].get();
        if (!entry->IsExecutionGroup(group))
            continue;
        if (HBaseAction* subroutine = entry->IsExecutingExecuteSubroutine())
        {
            subroutine->SetExecutionResult(result);
            return;
        }
        entry->Cancel();
        tracking = entry->mTrackingID;
    }
    if (!tracking.isNull())
        HExecutorState::Get().RecordResult(tracking, result);
}

void HExecuteActionListManagerExecutor::LoopControl(const QUuid& group, int kind)
{
    // The entries of the group from the back, up to the one holding the loop.
    std::vector<HExecuteActionListEntry*> passed;
    HExecuteActionListEntry* loop = nullptr;
    for (size_t index = mEntries.size(); index-- > 0;)
    {
        HExecuteActionListEntry* entry = mEntries[index].get();
        if (!entry->IsExecutionGroup(group))
            continue;
        if (entry->IsExecutingLoop())
        {
            loop = entry;
            break;
        }
        passed.push_back(entry);
    }

    if (kind == kBreak)
    {
        for (HExecuteActionListEntry* entry : passed)
            entry->Cancel();
        if (loop)
            loop->mSkipLoop = true;
        return;
    }

    // Without a loop the group's front entry is the body.
    QVAssertMessage(!passed.empty(), "previous");
    if (passed.empty())
        return;
    HExecuteActionListEntry* body = passed.back();
    passed.pop_back();
    for (HExecuteActionListEntry* entry : passed)
        entry->Cancel();
    if (kind == kRetry)
        body->mRetryLoop = true;
    else
        body->mContinueLoop = true;
}

void HExecuteActionListManagerExecutor::RetryThisLoop(const QUuid& group)
{
    LoopControl(group, kRetry);
}

void HExecuteActionListManagerExecutor::ContinueThisLoop(const QUuid& group)
{
    LoopControl(group, kContinue);
}

void HExecuteActionListManagerExecutor::CancelJustThisLoop(const QUuid& group)
{
    LoopControl(group, kBreak);
}

float HExecuteActionListManagerExecutor::ExecutingProgress(const QUuid& trackingID) const
{
    const HExecuteActionListEntry* entry = FindTracking(trackingID);
    if (!entry)
        return 1;
    if (entry->mCurActionIndex < 0)
        return 0;
    if (entry->mCurActionIndex < entry->ActionCount())
        return float(entry->mCurActionIndex) / float(entry->ActionCount());
    return 1;
}
