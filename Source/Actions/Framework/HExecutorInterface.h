// The executor as the folders below it see it. The action framework, the sources, triggers,
// macros and conditions start action lists and read the running step through this interface;
// the executor sits above them and installs itself here (HExecuteActionListManager::
// InstallExecutorInterface, bound from each program's main and the test main). Main thread only.
//
// Until the executor is installed nothing runs: starting a list does nothing, nothing is
// executing, and every reading is the one outside a step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QMap>
#include <QString>
#include <QUuid>

class HActionList;
class MMacro;
class TBaseTrigger;

enum ExecuteActionListDisplay : int32_t
{
    // A new top-level execution with a group of its own, listed for the user.
    kDisplayInList = 0,
    // Not listed; started from a step it joins the running execution.
    kDisplayUnlisted = 1,
    // Engine-internal: not listed and its time saved is not credited.
    kDisplayHidden = 2,
};

// Variables (name -> value) set before the first action of a macro runs.
using HStartVariables = QMap<QString, QString>;

class HExecutorInterface
{
public:
    virtual ~HExecutorInterface() = default;

    // The calls below are those of HExecuteActionListManager of the same names.
    virtual void ExecuteMacro(ExecuteActionListDisplay display, const MMacro& macro,
                              const QString& triggerBase, const QString& trigger, const QString& triggerValue,
                              const std::optional<HStartVariables>& startVariables,
                              const TBaseTrigger* firedTrigger, const QUuid& trackingID);
    virtual void PrivateExecute(ExecuteActionListDisplay display, const QString& triggerBase,
                                const QString& trigger, const QString& triggerValue, const QString& name,
                                const HActionList& actionList, const QUuid& trackingID);
    virtual bool IsExecuting(const QUuid& trackingID);
    virtual void CancelExecution(const QUuid& trackingID);
    virtual void CancelThisExecutionGroup(int64_t actionUID, const QString& message);
    // An action's failure, stopping the group or not; by default a cancellation or a recorded
    // failure.
    virtual void FailThisExecutionGroup(int64_t actionUID, const QString& message, bool stop);
    virtual void CancelExecutionGroup(const QUuid& group);
    virtual bool ThisExecutionGroupIsExecutingTryActions();
    virtual void SetThisExecutionGroupActionFailure(const QString& failure);
    // "No Action" outside a step.
    virtual QString ExecutingActionResult();
    virtual bool IsMacroExecuting(const QString& macroUID);
    virtual QString ExecutingMacroName();
    virtual int32_t GetTrippedCase();
    // Null outside a step.
    virtual QUuid SafeGetThisExecutionGroup();

    static HExecutorInterface& Get();
    // nullptr restores the default, which runs nothing.
    static void Install(std::shared_ptr<HExecutorInterface> executor);
};
