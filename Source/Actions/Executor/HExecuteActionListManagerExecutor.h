// The one executor: a main-queue timer that exists only while something runs and that owns
// every running entry, in creation order. HExecutorState owns it and keeps what lives longer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "Actions/Executor/HExecuteActionListEntry.h"
#include "Actions/Executor/HExecutorState.h"
#include "Platform/Clock.h"

class HExecuteActionListManagerExecutor final
{
public:
    // Starts the timer; the first tick comes a little later than the following ones.
    HExecuteActionListManagerExecutor();
    HExecuteActionListManagerExecutor(const HExecuteActionListManagerExecutor&) = delete;
    HExecuteActionListManagerExecutor& operator=(const HExecuteActionListManagerExecutor&) = delete;
    // Tells the rest of the system that nothing runs any more.
    ~HExecuteActionListManagerExecutor();

    void AppendEntry(std::unique_ptr<HExecuteActionListEntry> entry);
    // Moves the next tick to the next pass of the main loop (HExecuteActionListManager::TickSoon).
    void TickSoon();

    void CheckStart();
    bool DontRotateStatusMenu() const;
    bool SafeToStartMoreMacros() const;
    // Steps every entry and drops the finished ones; true when it dropped any. The owner ends
    // the tick (it may drop the executor first).
    bool HandleTimerEvent();

    const std::vector<std::unique_ptr<HExecuteActionListEntry>>& Entries() const { return mEntries; }

    // Group operations (walks from the back over the group's entries).
    void CancelThisExecutionGroup(const QUuid& group, const QString& message);
    // The same for an action's failure: a tracked execution it stops keeps the message.
    void FailThisExecutionGroup(const QUuid& group, const QString& message);
    // A failure that lets the group go on: its tracked executions keep the message all the same.
    void NoteTrackedFailure(const QUuid& group, const QString& message);
    void CancelJustThisMacro(const QUuid& group, const QString& message);
    void CancelGroupEntries(const QUuid& group, const QString& message, bool stopAtExecuteMacro,
                            bool failed = false);
    void ReturnFromSubroutine(const QUuid& group, const QString& result);
    void RetryThisLoop(const QUuid& group);
    void ContinueThisLoop(const QUuid& group);
    void CancelJustThisLoop(const QUuid& group);
    float ExecutingProgress(const QUuid& trackingID) const;
    HExecuteActionListEntry* FindTracking(const QUuid& trackingID) const;
    // The last entry of the group that starts a macro instance, else the group's first entry.
    HExecuteActionListEntry* GetRootForExecutionGroup(const QUuid& group) const;

    // The between-actions delay for an entry of `group`, unless the group has an override. Reading
    // the preference stats its file, which at one read per tick cost more than a short action
    // itself, so the value is kept for a short stretch of event time and then read again (the
    // editor writes it from another process, which sends no change notice).
    // `now`: the event time the caller has just read.
    double InterActionDelay(const QUuid& group, double now)
    {
        // Every step that starts an action asks, so the common answer is decided here.
        if (mInterActionDelay && HExecutorState::Get().mEntriesWithDelayOverrides == 0 &&
            now >= mInterActionDelayReadAt && now < mInterActionDelayReadAt + kInterActionDelayRereadAfter)
            return *mInterActionDelay;
        return ReadInterActionDelay(group, now);
    }
    // Forgets the kept value (the preference was just changed here).
    static void InterActionPreferenceChanged();

    // The engine's MaximumSimultaneousMacros, read once per process.
    static uint32_t MaximumSimultaneousMacros();

private:
    // Another process's write is seen within this much event time.
    static constexpr double kInterActionDelayRereadAfter = 0.05;
    double ReadInterActionDelay(const QUuid& group, double now);
    void LoopControl(const QUuid& group, int kind);

    // HExecutorState::mCancellations when pass 3 last ran.
    uint64_t mCancellationsRemoved;
    std::unique_ptr<Platform::ClockTimer> mTimer;
    bool mStartedRotating = false;
    std::vector<std::unique_ptr<HExecuteActionListEntry>> mEntries;
    // Beside each entry, what its next step reads (recorded by the last tick).
    std::vector<HExecuteActionListEntry::StepMemory> mStepMemory;
    // The first tick has come (the first wait is not cut short).
    bool mTicked = false;
    bool mInTick = false;
    // The timer is armed to fire at once.
    bool mTickSoonPending = false;
    std::optional<double> mInterActionDelay;
    double mInterActionDelayReadAt = 0;
};

// Hooks into higher layers.
void HExecutorStatusMenu(HStatusMenuRequest request);
void HExecutorDebuggerUpdate();
bool HExecutorDebuggerPauseNewMacros();
// Creates the debug-state record of a new listed group.
void HExecutorAddExecutionDebugStates(const QUuid& group);
// UUID text as the rest of the system writes it (upper case, no braces).
QString HExecutorUUIDText(const QUuid& uuid);
