// The one executor: a main-queue timer that exists only while something runs and that owns
// every running entry, in creation order. Also the process-wide state the executor keeps per
// execution group (failures, results, debugger states, parameters).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include "Actions/HExecuteActionListEntry.h"
#include "XCAF/XEventLoopTimer.h"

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

class HExecuteActionListManagerExecutor final : public XEventLoopTimer
{
public:
    // Hands the entry to the executor, creating the executor (and its timer) when none exists.
    static void AddEntry(std::unique_ptr<HExecuteActionListEntry> entry);

    ~HExecuteActionListManagerExecutor() override;

    void CheckStart();
    bool DontRotateStatusMenu() const;
    bool SafeToStartMoreMacros() const;
    void HandleTimerEvent() override;

    const std::vector<std::unique_ptr<HExecuteActionListEntry>>& Entries() const { return mEntries; }

    // Group operations (walks from the back over the group's entries).
    void CancelThisExecutionGroup(const QUuid& group, const QString& message);
    void CancelJustThisMacro(const QUuid& group, const QString& message);
    void CancelGroupEntries(const QUuid& group, const QString& message, bool stopAtExecuteMacro);
    void ReturnFromSubroutine(const QUuid& group, const QString& result);
    void RetryThisLoop(const QUuid& group);
    void ContinueThisLoop(const QUuid& group);
    void CancelJustThisLoop(const QUuid& group);
    float ExecutingProgress(const QUuid& trackingID) const;
    HExecuteActionListEntry* FindTracking(const QUuid& trackingID) const;
    // The last entry of the group that starts a macro instance, else the group's first entry.
    HExecuteActionListEntry* GetRootForExecutionGroup(const QUuid& group) const;

    // The between-actions delay for an entry of `group`, read at most once per tick from the
    // preferences unless the group has an override.
    double InterActionDelay(const QUuid& group);
    // Forgets the value read this tick (the preference was just changed here).
    static void InterActionPreferenceChanged();

    // The engine's MaximumSimultaneousMacros, read once per process.
    static uint32_t MaximumSimultaneousMacros();
    // Tests: forget the process-wide state kept between executors.
    static void ResetForTesting();

private:
    explicit HExecuteActionListManagerExecutor();
    void AppendEntry(std::unique_ptr<HExecuteActionListEntry> entry);
    void LoopControl(const QUuid& group, int kind);

    bool mStartedRotating = false;
    std::vector<std::unique_ptr<HExecuteActionListEntry>> mEntries;
    std::optional<double> mTickInterActionDelay;
};

// Main-thread state of the executor.
extern HExecuteActionListManagerExecutor* gExecutor;
extern HExecuteActionListEntry* gCurrentExecuteActionListEntry;
extern uint64_t gExecutionEntryOrder;
extern QHash<QUuid, HExecutionActionFailure> gExecutionActionFailure;
extern QHash<QUuid, HExecutionDebugState> gExecutionDebugStates;
extern QHash<QUuid, QVariantMap> gExecutionParameters;
extern std::optional<QHash<QUuid, QString>> gTrackingExecutionResult;
extern std::optional<QHash<QUuid, QString>> gTrackingExecutionResultOld;
// Number of entries holding delay overrides, so that the common case needs no walk.
extern int gEntriesWithDelayOverrides;

// Hooks into higher layers.
void HExecutorStatusMenu(HStatusMenuRequest request);
void HExecutorDebuggerUpdate();
bool HExecutorDebuggerPauseNewMacros();
// Creates the debug-state record of a new listed group.
void HExecutorAddExecutionDebugStates(const QUuid& group);
// UUID text as the rest of the system writes it (upper case, no braces).
QString HExecutorUUIDText(const QUuid& uuid);
