// Everything the executor keeps process-wide, in one main-thread object: the executor itself
// (owned here, and present only while something runs), the entry being stepped, and what an
// execution group keeps between its entries (failures, results, debugger states, parameters).
// Keeping it in one place gives tests one reset and leaves no executor state anywhere else.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <QHash>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include "Actions/Executor/HExecuteActionListManager.h"

class HExecuteActionListEntry;
class HExecuteActionListManagerExecutor;

struct HExecutionActionFailure
{
    QString failure;
    bool actionHasStarted = false;
};

struct HExecutionDebugState
{
    int32_t debugState = kDebugStateRunning;
    uint64_t debugStepEntryOrder = 0;
};

class HExecutorState
{
public:
    static HExecutorState& Get() { return sState; }

    HExecutorState(const HExecutorState&) = delete;
    HExecutorState& operator=(const HExecutorState&) = delete;

    // Null when nothing runs.
    HExecuteActionListManagerExecutor* Executor() const { return mExecutor.get(); }
    // Hands the entry to the executor, creating the executor (and its timer) when none exists.
    void AddEntry(std::unique_ptr<HExecuteActionListEntry> entry);
    // The executor's timer calls this for each tick. The executor is dropped here, once its
    // own part of the tick has returned, when it has nothing left to run.
    void Tick();

    // Results of finished tracked executions, kept at least a minute: the current hash moves
    // to the old one when a minute has passed since the last move.
    void RecordResult(const QUuid& trackingID, const QString& result);
    std::optional<QString> Result(const QUuid& trackingID) const;
    // The failure that stopped a tracked execution, kept and rotated with the results, so that
    // whoever waits for the execution can tell a failed run from one that simply returned nothing.
    void RecordFailure(const QUuid& trackingID, const QString& message);
    std::optional<QString> Failure(const QUuid& trackingID) const;

    // The engine's MaximumSimultaneousMacros, read once per process.
    uint32_t MaximumSimultaneousMacros();

    // Tests: drops any executor (without aborting its actions) and forgets everything else.
    void ResetForTesting();

    // The entry whose step runs now.
    HExecuteActionListEntry* mCurrentEntry = nullptr;
    uint64_t mNextEntryOrder = 1;
    QHash<QUuid, HExecutionActionFailure> mActionFailures;
    QHash<QUuid, HExecutionDebugState> mDebugStates;
    QHash<QUuid, QVariantMap> mParameters;
    // Entries holding delay overrides, so that the common case needs no walk.
    int mEntriesWithDelayOverrides = 0;
    // Entries cancelled so far (HExecuteActionListEntry::Cancel).
    uint64_t mCancellations = 0;

private:
    constexpr HExecutorState();
    ~HExecutorState();
    double LastRolledTime();
    void RotateResultsIfDue();

    std::unique_ptr<HExecuteActionListManagerExecutor> mExecutor;
    std::optional<QHash<QUuid, QString>> mResults;
    std::optional<QHash<QUuid, QString>> mResultsOld;
    std::optional<QHash<QUuid, QString>> mFailures;
    std::optional<QHash<QUuid, QString>> mFailuresOld;
    double mResultsRolledTime = std::numeric_limits<double>::quiet_NaN();
    std::optional<uint32_t> mMaximumSimultaneousMacros;

    // Initialised at compile time, so that the executor's hot path reaches it without the
    // guard a function-local static would check on every call.
    static HExecutorState sState;
};
