// The executor's public face: starting action lists, asking about and steering what runs,
// and reading the context of the running step. Everything here is main-thread only and never
// blocks: work is done by the executor's timer, one step per running list per tick.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include "Actions/Framework/HExecutorInterface.h"

class MMacro;
class TBaseTrigger;
class HActionList;
class HExecutionEntry;

enum ExecutingEntryDebugState : int32_t
{
    kDebugStateRunning = 0,
    kDebugStatePaused = 1,
    kDebugStateStepOver = 2,
    kDebugStateStepInto = 3,
    kDebugStateStepOut = 4,
};

enum ExecutingListSortOrder : int32_t
{
    kSortByName = 0,
    kSortByOrder = 1,
    // Any other value: creation order.
};

// What the executor asks of the status menu, which lives in a higher layer.
enum class HStatusMenuRequest
{
    StartExecuting,
    StopExecuting,
    UpdateCancelMenu,
};

class HExecuteActionListManager
{
public:
    // Installs the executor behind HExecutorInterface, for the folders below it.
    static void InstallExecutorInterface();

    // ---- Starting executions

    // Runs a clone of the macro's action list. `triggerBase` and `trigger` must not be null.
    static void ExecuteMacro(ExecuteActionListDisplay display, const MMacro& macro, const QString& triggerBase,
                             const QString& trigger, const QString& triggerValue,
                             const std::optional<HStartVariables>& startVariables, const TBaseTrigger* firedTrigger,
                             const QUuid& trackingID);
    // Runs a clone of any list; `name` names the execution. An empty list starts nothing.
    static void PrivateExecute(ExecuteActionListDisplay display, const QString& triggerBase, const QString& trigger,
                               const QString& triggerValue, const QString& name, const HActionList& actionList,
                               const QUuid& trackingID);
    // Whether anything runs at all.
    static bool IsExecuting();
    // Something a running action waits for has happened (a child process ended, say): the
    // executor's next tick runs from the main loop at once rather than at its time, so the
    // action's completion is seen and the next action started without waiting for the timer.
    // Ticks then go on every interval from there. Nothing happens before an executor's first
    // tick (which keeps its delay) or during a tick.
    static void TickSoon();
    // Callers that start executions in bulk ask first.
    static bool SafeToStartMoreMacros();

    // ---- Following and steering executions (tracking IDs, groups, loops, results)

    static bool IsExecuting(const QUuid& trackingID);
    static float ExecutingProgress(const QUuid& trackingID);
    // The result a Return left for the tracking ID; readable until the second rotation.
    static std::optional<QString> GetExecutionResult(const QUuid& trackingID);
    // The first failure message of an action in the tracked execution (one that a try block took,
    // or of an action set to go on after failing, does not count); nil when none failed.
    static std::optional<QString> GetExecutionFailure(const QUuid& trackingID);
    static void CancelExecution(const QUuid& trackingID);
    static void CancelAllExecution();
    // Quitting: cancels every execution and aborts and drops its entries at once, rather than
    // on the next tick, which will not come.
    static void AbortAllExecution();
    static void CancelAllOtherExecutionGroups();
    // Cancels the current group, unless a try block inside it takes the failure.
    static void CancelThisExecutionGroup(int64_t actionUID, const QString& message);
    // A failed action (or one past a time-out that aborts the macro): with `stop` as
    // CancelThisExecutionGroup, otherwise as SetThisExecutionGroupActionFailure; either way the
    // group's tracked execution keeps the message for GetExecutionFailure, unless a try block
    // takes the failure.
    static void FailThisExecutionGroup(int64_t actionUID, const QString& message, bool stop);
    static void CancelExecutionGroup(const QUuid& group);
    static void CancelJustThisMacro(const QString& message);
    // `instance` is "GROUP:INSTANCE", "GROUP", "THIS" or empty (the last two: the current group).
    static void CancelSpecificMacro(const QString& instance);
    static void ReturnFromSubroutine(const QString& result);
    static void RetryThisLoop();
    static void ContinueThisLoop();
    static void CancelJustThisLoop();
    static bool ThisExecutionGroupIsExecutingTryActions();
    static void SetThisExecutionGroupActionFailure(const QString& failure);
    // "No Action" outside a step; else the current group's failure text or "OK".
    static QString ExecutingActionResult();
    static bool IsMacroExecuting(const QString& macroUID);
    // How many synchronous macro and subroutine calls of the current group are waiting, the
    // running step's own included; 0 outside a step.
    static int ExecutingMacroCallDepth();
    static void UpdateTriggerValue(const QString& oldText, const QString& newText);

    // ---- The context of the running step (meaningful only inside an action's calls)

    static QString ExecutingMacroName();
    static QString ExecutingMacroGroupName();
    static QString ExecutingMacroUUID();
    static QString ExecutingMacroGroupUUID();
    static QString ExecutingThisMacroName();
    static QString ExecutingThisMacroGroupName();
    static QString ExecutingThisMacroUUID();
    static QString ExecutingThisMacroGroupUUID();
    static double ExecutingTriggerTime();
    static QString ExecutingTriggerBase();
    static QString ExecutingTrigger();
    static QString ExecutingTriggerValue();
    static uint32_t GetTrippedModifiers();
    static int32_t GetTrippedCase();
    // Null outside a step.
    static QUuid SafeGetThisExecutionGroup();
    static QUuid GetThisExecutionGroup();
    static QUuid SafeGetThisExecutionMacroInstance();

    // ---- Execution parameters: values one action leaves for later actions of its execution

    // The current group's value for `key`, else `defaultValue`.
    static QVariant ExecutionParameter(const QString& key, const QVariant& defaultValue = QVariant());
    // An explicit group must be a listed execution; without one the current group is used. An
    // invalid value removes the key.
    static void SetExecutionParameter(const QUuid& group, const QString& key, const QVariant& value);
    static QString ExecutingLastWindowID();
    // The number of the window the group opened last; none removes it. Callbacks outside a step
    // pass the group.
    static void SetExecutingLastWindowID(std::optional<int64_t> windowNumber, const QUuid& group = QUuid());
    static QVariant ExecutingNextEngineWindow();
    static void SetExecutingNextEngineWindow(const QVariant& settings);
    static void ClearExecutingNextEngineWindow();
    static QString ExecutingPromptWithListText();
    static void SetExecutingPromptWithListText(const QString& text);
    static QString ExecutingPromptWithListModifiers();
    static void SetExecutingPromptWithListModifiers(const QString& text);
    static QString ExecutingPasteByNameText();
    static void SetExecutingPasteByNameText(const QString& text);
    static QString ExecutingSelectMenuByNameText();
    static void SetExecutingSelectMenuByNameText(const QString& text);
    // The whole context as texts, under the keys of ExecutingParametersKeys().
    static QVariantMap GetExecutingParameters();
    // Those keys in their documented order (for writers that keep an order, like environments).
    static const QStringList& ExecutingParametersKeys();

    // ---- Per-instance delay overrides (kept on the group's root entry)

    static bool ExecutingGetDelayTimeForPreference(const QString& key, const QUuid& group, double& seconds);
    static void ExecutingSetDelayTimeForPreference(const QString& key, const QUuid& group, double seconds);
    static void ExecutingResetDelayTimeForPreference(const QString& key, const QUuid& group);

    // ---- The listed executions and the debugger

    // One snapshot per listed, uncancelled execution; empty when nothing runs.
    static std::vector<HExecutionEntry> ExecutingList(int32_t sortOrder);
    // `instance` as in CancelSpecificMacro; the oldest listed match.
    static std::optional<HExecutionEntry> EntryForInstance(const QString& instance);
    static bool ValidExecutionGroupInstance(const QUuid& group);
    // Asks the editor to open the group's innermost macro at the action it is at.
    static void EditAction(const QUuid& group);

    static void SetExecutionDebugState(const QUuid& group, int32_t state);
    static void SetExecutionDebugStateAll(int32_t state, const QUuid& exceptGroup);
    static void SetExecutionPausedAll(bool paused, const QUuid& exceptGroup);

    // ---- Hooks into higher layers (bound from InstallQuavrelHooks)

    // The status menu: turning icon and cancel list. Unbound: nothing is shown.
    static void SetStatusMenuHook(std::function<void(HStatusMenuRequest)> hook);
    // The macro debugger's reload of its list, asked on every tick. Unbound: nothing.
    static void SetMacroDebuggerUpdateHook(std::function<void()> hook);
    // Whether the debugger wants new listed executions to start paused. Unbound: false.
    static void SetMacroDebuggerPauseNewMacrosHook(std::function<bool()> hook);
};
