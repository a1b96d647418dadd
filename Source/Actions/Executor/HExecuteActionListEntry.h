// One running action list inside the executor: its position, its timing, the requests other
// code leaves for it between ticks, and the execution context its actions read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QUuid>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecutorState.h"

class HActionArena;
class HActionList;
class HBaseAction;
class HBaseExecutionInfo;

// Who the macro of a macro entry is.
struct HExecuteMacroIdentity
{
    QString name;
    QString uid; // null: none
    QString groupName;
    QString groupUID; // null: none
};

// What the fired trigger tells the entry.
struct HFiredTriggerFacts
{
    std::optional<uint32_t> hotKeyModifiers;
    std::optional<int32_t> typedStringCase;
    // A repeated-delete action to run before the macro's own actions, or null.
    std::unique_ptr<HBaseAction> deletesAction;
};

// Aligned to a cache line so that the fields a step reads take one line.
class alignas(64) HExecuteActionListEntry
{
public:
    // From a macro (ExecuteMacro).
    HExecuteActionListEntry(ExecuteActionListDisplay display, const HExecuteMacroIdentity& macro,
                            const HActionList& actionList, const QString& triggerBase, const QString& trigger,
                            const QString& triggerValue, const std::optional<HStartVariables>& startVariables,
                            HFiredTriggerFacts facts, const QUuid& trackingID);
    // From any list (PrivateExecute); `name` names the macro and its group.
    HExecuteActionListEntry(ExecuteActionListDisplay display, const QString& triggerBase, const QString& trigger,
                            const QString& triggerValue, const QString& name, const HActionList& actionList,
                            const QUuid& trackingID);
    virtual ~HExecuteActionListEntry();

    HExecuteActionListEntry(const HExecuteActionListEntry&) = delete;
    HExecuteActionListEntry& operator=(const HExecuteActionListEntry&) = delete;

    // One step; false when the entry is to be removed.
    bool ContinueExecution();
    void AbortActionIfNeeded();
    QString GetExecutionActionDescription();
    HBaseAction* CurrentAction();

    qsizetype ActionCount() const { return mActionCount; }

    // The memory this entry's next step will read besides the entry itself: the list's slot
    // for the action it is at, that action and the one after it. The tick keeps these beside
    // its list of entries, so that it can ask for them well ahead of the step without first
    // waiting for the entry (with thousands of running lists every step otherwise waits on
    // memory for the slot and then for the action).
    struct StepMemory
    {
        const void* slot = nullptr;
        const void* action = nullptr;
        const void* next = nullptr;
    };
    StepMemory NextStepMemory() const
    {
        const int64_t index = std::max<int64_t>(mCurActionIndex, 0);
        const int64_t count = mActionCount;
        StepMemory memory;
        if (index < count)
        {
            memory.slot = mActions.get() + index;
            memory.action = mActions[size_t(index)];
            if (index + 1 < count)
                memory.next = mActions[size_t(index) + 1];
        }
        return memory;
    }

    // Per-instance delay overrides.
    bool GetDelayTimeForPreference(const QString& key, double& seconds) const;
    void SetDelayTimeForPreference(const QString& key, double seconds);
    void ResetDelayTimeForPreference(const QString& key);

    // Action tests on the action the entry is at.
    bool IsExecutingExecuteMacro();
    HBaseAction* IsExecutingExecuteSubroutine();
    bool IsExecutingTryActions();
    bool IsExecutingLoop();
    void ExecuteCatchActions();
    bool IsExecutionGroup(const QUuid& group) const;
    bool IsTrackingID(const QUuid& trackingID) const;

    // To be removed at the end of the current or next tick. Every cancellation is counted, so
    // that a tick in which none happened skips its passes over the entries for cancelled ones.
    bool IsCancelled() const { return mCancelled; }
    void Cancel()
    {
        if (!mCancelled)
        {
            mCancelled = true;
            ++HExecutorState::Get().mCancellations;
        }
    }

private:
    // What a step reads comes first and fills the entry's first cache line exactly (the tick
    // asks for it ahead of the step); the rest is read when the entry starts or ends, or by
    // steps of listed groups and groups with a failure record.
    bool mCancelled = false;

public:
    bool mDelayingBetweenActions = false;
    bool mActionRunning = false;
    // The running action threw; the next step treats it as failed.
    bool mActionThrew = false;
    bool mSkipLoop = false;
    bool mRetryLoop = false;
    bool mContinueLoop = false;
    bool mFirstAction = true;
    bool mRecordStats = false;

private:
    // The current-action cache below holds for the action the entry is at. Every step that
    // advances clears it, and the cache itself lies lines away from what a step reads, so the
    // step clears this flag instead of touching the cache.
    bool mCurrentActionCached = false;
    // mStartVariables holds variables still to be set (the flag spares the step a read of it).
    bool mHasStartVariables = false;
    // The size of mActions; a list never holds anywhere near 2^31 actions.
    int32_t mActionCount = 0;

public:
    int64_t mCurActionIndex = -1;
    double mDelayUntil = 0;
    double mActionStartTime = 0;
    std::unique_ptr<HBaseExecutionInfo> mExecutionInfo;

private:
    // The list's actions by index (the list itself is a linked list); an array rather than a
    // vector, as its capacity would take the bytes that keep the step on one line.
    std::unique_ptr<HBaseAction*[]> mActions;

public:
    std::optional<HStartVariables> mStartVariables;
    QUuid mTrackingID;
    bool mOwnsExecutionGroup = false;
    bool mNewMacroInstance = false;
    QUuid mExecutionGroup;
    QUuid mExecutionMacroInstance;
    double mTriggerTime = 0;
    QString mTriggerBase;
    QString mTrigger;
    QString mTriggerValue;
    QString mExecutionMacroName;
    QString mExecutionMacroUID;
    QString mExecutionMacroGroupName;
    QString mExecutionMacroGroupUID;
    QString mThisMacroName;
    QString mThisMacroUID;
    QString mThisMacroGroupName;
    QString mThisMacroGroupUID;

private:
    // Read through GetExecutionActionDescription and CurrentAction only, which refill them
    // when mCurrentActionCached is false.
    HBaseAction* mCurrentAction = nullptr;
    QString mCurrentActionDescription;

public:
    uint32_t mTrippedModifiers = 0;
    int32_t mTrippedCase = 0;

private:
    // Where the clone's actions live; it outlasts the list.
    std::unique_ptr<HActionArena> mArena;

public:
    std::unique_ptr<HActionList> mActionList;
    uint64_t mOrder = 0;
    std::unique_ptr<QHash<QString, double>> mDelayOverrides;
    bool mDisplayInList = false;

private:
    void CloneList(const HActionList& actionList);
    void InitialiseCommon(ExecuteActionListDisplay display, const HActionList& actionList);
    void InheritExecutingMacro(const HExecuteActionListEntry& current);
    bool Step();
    bool EndEntry(int32_t state, uint64_t stepOrder);
    bool TimeOut(HBaseAction* action, int32_t state, uint64_t stepOrder, bool& advanced);
    void SetStartVariables();
    void HandleDoAction(HBaseAction* action);
    bool PollCompleted(HBaseAction* action);
    void DropExecutionInfo();
    HBaseAction* ActionAt(int64_t index) const
    {
        return index >= 0 && index < mActionCount ? mActions[size_t(index)] : nullptr;
    }
};
