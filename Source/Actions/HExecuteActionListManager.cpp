#include "Actions/HExecuteActionListManager.h"

#include "Actions/HActionList.h"
#include "Actions/HExecuteActionListEntry.h"
#include "Actions/HExecuteActionListManagerExecutor.h"
#include "Actions/HExecutorBridge.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// For the operations that work on the current group: both an executor and a current entry.
HExecuteActionListEntry* RequireCurrent()
{
    QVAssertMessage(gExecutor, "gExecutor");
    QVAssertMessage(gCurrentExecuteActionListEntry, "gCurrentExecuteActionListEntry");
    return gExecutor ? gCurrentExecuteActionListEntry : nullptr;
}

HExecuteActionListEntry* Current()
{
    return gCurrentExecuteActionListEntry;
}

HExecuteActionListEntry* RootForThis()
{
    HExecuteActionListEntry* current = Current();
    QVAssertMessage(current, "gCurrentExecuteActionListEntry");
    if (!current || !gExecutor)
        return nullptr;
    return gExecutor->GetRootForExecutionGroup(current->mExecutionGroup);
}

// The root holding the group's delay overrides, after the checks the setters make.
HExecuteActionListEntry* RootForDelayOverride(const QUuid& group)
{
    if (group.isNull())
    {
        QVAssertMessage(false, "group");
        return nullptr;
    }
    if (!gCurrentExecuteActionListEntry)
    {
        QVAssertMessage(false, "gCurrentExecuteActionListEntry");
        return nullptr;
    }
    if (!gExecutor)
    {
        QVAssertMessage(false, "gExecutor");
        return nullptr;
    }
    HExecuteActionListEntry* root = gExecutor->GetRootForExecutionGroup(group);
    QVAssertMessage(root, "root");
    return root;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Starting executions

void HExecuteActionListManager::PrivateExecute(ExecuteActionListDisplay display, const QString& triggerBase,
                                               const QString& trigger, const QString& triggerValue,
                                               const QString& name, const HActionList& actionList,
                                               const QUuid& trackingID)
{
    QVAssert(IsMainThread());
    if (actionList.IsEmpty())
        return;
    HExecuteActionListManagerExecutor::AddEntry(std::make_unique<HExecuteActionListEntry>(
        display, triggerBase, trigger, triggerValue, name, actionList, trackingID));
}

bool HExecuteActionListManager::IsExecuting()
{
    return gExecutor != nullptr;
}

bool HExecuteActionListManager::SafeToStartMoreMacros()
{
    return !gExecutor || gExecutor->SafeToStartMoreMacros();
}

// ---------------------------------------------------------------------------------------------
// Following and steering executions

bool HExecuteActionListManager::IsExecuting(const QUuid& trackingID)
{
    if (trackingID.isNull() || !gExecutor)
        return false;
    return gExecutor->FindTracking(trackingID) != nullptr;
}

float HExecuteActionListManager::ExecutingProgress(const QUuid& trackingID)
{
    if (trackingID.isNull() || !gExecutor)
        return 1;
    return gExecutor->ExecutingProgress(trackingID);
}

std::optional<QString> HExecuteActionListManager::GetExecutionResult(const QUuid& trackingID)
{
    QVAssertMessage(!trackingID.isNull(), "trackingID");
    if (gTrackingExecutionResult)
    {
        auto it = gTrackingExecutionResult->constFind(trackingID);
        if (it != gTrackingExecutionResult->constEnd())
            return *it;
    }
    if (gTrackingExecutionResultOld)
    {
        auto it = gTrackingExecutionResultOld->constFind(trackingID);
        if (it != gTrackingExecutionResultOld->constEnd())
            return *it;
    }
    return std::nullopt;
}

void HExecuteActionListManager::CancelExecution(const QUuid& trackingID)
{
    if (trackingID.isNull() || !gExecutor)
        return;
    if (HExecuteActionListEntry* entry = gExecutor->FindTracking(trackingID))
        entry->mCancelled = true;
}

void HExecuteActionListManager::CancelAllExecution()
{
    if (!gExecutor)
        return;
    for (const auto& entry : gExecutor->Entries())
        entry->mCancelled = true;
}

void HExecuteActionListManager::CancelAllOtherExecutionGroups()
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return;
    const QUuid group = current->mExecutionGroup;
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->mExecutionGroup != group)
            entry->mCancelled = true;
    }
}

void HExecuteActionListManager::CancelThisExecutionGroup(int64_t actionUID, const QString& message)
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return;
    gExecutor->CancelThisExecutionGroup(current->mExecutionGroup, message);
    HExecutorBridge::SetLastAbortedAction(actionUID);
}

void HExecuteActionListManager::CancelExecutionGroup(const QUuid& group)
{
    if (!gExecutor || group.isNull())
        return;
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->mExecutionGroup == group)
            entry->mCancelled = true;
    }
}

void HExecuteActionListManager::CancelJustThisMacro(const QString& message)
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        gExecutor->CancelJustThisMacro(current->mExecutionGroup, message);
}

void HExecuteActionListManager::CancelSpecificMacro(const QString& instance)
{
    if (!RequireCurrent())
        return;
    // Only the group part of "GROUP:INSTANCE" names the execution; the oldest listed match wins.
    QString groupText;
    if (instance.isEmpty() || instance == QLatin1String("THIS"))
        groupText = HExecutorUUIDText(gCurrentExecuteActionListEntry->mExecutionGroup);
    else
        groupText = instance.section(QLatin1Char(':'), 0, 0);
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->mDisplayInList && !entry->mCancelled && !entry->mExecutionGroup.isNull() &&
            HExecutorUUIDText(entry->mExecutionGroup) == groupText)
        {
            CancelExecutionGroup(entry->mExecutionGroup);
            return;
        }
    }
}

void HExecuteActionListManager::ReturnFromSubroutine(const QString& result)
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        gExecutor->ReturnFromSubroutine(current->mExecutionGroup, result);
}

void HExecuteActionListManager::RetryThisLoop()
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        gExecutor->RetryThisLoop(current->mExecutionGroup);
}

void HExecuteActionListManager::ContinueThisLoop()
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        gExecutor->ContinueThisLoop(current->mExecutionGroup);
}

void HExecuteActionListManager::CancelJustThisLoop()
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        gExecutor->CancelJustThisLoop(current->mExecutionGroup);
}

bool HExecuteActionListManager::ThisExecutionGroupIsExecutingTryActions()
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return false;
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->IsExecutionGroup(current->mExecutionGroup) && entry->IsExecutingTryActions())
            return true;
    }
    return false;
}

void HExecuteActionListManager::SetThisExecutionGroupActionFailure(const QString& failure)
{
    QVAssertMessage(!failure.isNull(), "failure");
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current || failure.isNull())
        return;
    QVAssertMessage(!current->mExecutionGroup.isNull(), "group");
    gExecutionActionFailure.insert(current->mExecutionGroup, HExecutionActionFailure{failure, false});
    QVLog("HExecuteActionListEntry", "gExecutionActionFailure for macro %@ with failure %@",
          HExecutorUUIDText(current->mExecutionGroup), failure);
}

QString HExecuteActionListManager::ExecutingActionResult()
{
    HExecuteActionListEntry* current = Current();
    if (!current)
        return QStringLiteral("No Action");
    auto it = gExecutionActionFailure.constFind(current->mExecutionGroup);
    return it != gExecutionActionFailure.constEnd() ? it->failure : QStringLiteral("OK");
}

bool HExecuteActionListManager::IsMacroExecuting(const QString& macroUID)
{
    QVAssertMessage(!macroUID.isEmpty(), "macroUID");
    if (!gExecutor || macroUID.isEmpty())
        return false;
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->mThisMacroUID == macroUID)
            return true;
    }
    return false;
}

void HExecuteActionListManager::UpdateTriggerValue(const QString& oldText, const QString& newText)
{
    QVAssertMessage(!oldText.isNull() && !newText.isNull(), "oldText && newText");
    if (!gExecutor || oldText.isNull() || newText.isNull())
        return;
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->mTriggerValue == oldText)
            entry->mTriggerValue = newText;
    }
}

// ---------------------------------------------------------------------------------------------
// The context of the running step

#define QV_CURRENT_FIELD(Function, Field, Type, Default)                                                     \
    Type HExecuteActionListManager::Function()                                                                 \
    {                                                                                                          \
        HExecuteActionListEntry* current = Current();                                                          \
        QVAssertMessage(current, "gCurrentExecuteActionListEntry");                                            \
        return current ? Type(current->Field) : Type(Default);                                                 \
    }

#define QV_ROOT_FIELD(Function, Field)                                                                         \
    QString HExecuteActionListManager::Function()                                                              \
    {                                                                                                          \
        HExecuteActionListEntry* root = RootForThis();                                                         \
        return root ? root->Field : QString();                                                                 \
    }

QV_CURRENT_FIELD(ExecutingMacroName, mExecutionMacroName, QString, QString())
QV_CURRENT_FIELD(ExecutingMacroGroupName, mExecutionMacroGroupName, QString, QString())
QV_CURRENT_FIELD(ExecutingMacroUUID, mExecutionMacroUID, QString, QString())
QV_CURRENT_FIELD(ExecutingMacroGroupUUID, mExecutionMacroGroupUID, QString, QString())
QV_CURRENT_FIELD(GetTrippedModifiers, mTrippedModifiers, uint32_t, 0)
QV_CURRENT_FIELD(GetTrippedCase, mTrippedCase, int32_t, 0)
QV_CURRENT_FIELD(GetThisExecutionGroup, mExecutionGroup, QUuid, QUuid())
QV_ROOT_FIELD(ExecutingThisMacroName, mThisMacroName)
QV_ROOT_FIELD(ExecutingThisMacroGroupName, mThisMacroGroupName)
QV_ROOT_FIELD(ExecutingThisMacroUUID, mThisMacroUID)
QV_ROOT_FIELD(ExecutingThisMacroGroupUUID, mThisMacroGroupUID)

double HExecuteActionListManager::ExecutingTriggerTime()
{
    return Current() ? Current()->mTriggerTime : 0;
}

QString HExecuteActionListManager::ExecutingTriggerBase()
{
    return Current() ? Current()->mTriggerBase : QString();
}

QString HExecuteActionListManager::ExecutingTrigger()
{
    return Current() ? Current()->mTrigger : QString();
}

QString HExecuteActionListManager::ExecutingTriggerValue()
{
    return Current() ? Current()->mTriggerValue : QString();
}

QUuid HExecuteActionListManager::SafeGetThisExecutionGroup()
{
    return gExecutor && Current() ? Current()->mExecutionGroup : QUuid();
}

QUuid HExecuteActionListManager::SafeGetThisExecutionMacroInstance()
{
    return gExecutor && Current() ? Current()->mExecutionMacroInstance : QUuid();
}

// ---------------------------------------------------------------------------------------------
// Delay overrides

bool HExecuteActionListManager::ExecutingGetDelayTimeForPreference(const QString& key, const QUuid& group,
                                                                   double& seconds)
{
    // No entry holds an override: nothing to find, and no walk on the executor's hot path.
    if (gEntriesWithDelayOverrides == 0 || group.isNull() || !gExecutor)
        return false;
    HExecuteActionListEntry* root = gExecutor->GetRootForExecutionGroup(group);
    return root && root->GetDelayTimeForPreference(key, seconds);
}

void HExecuteActionListManager::ExecutingSetDelayTimeForPreference(const QString& key, const QUuid& group,
                                                                   double seconds)
{
    if (HExecuteActionListEntry* root = RootForDelayOverride(group))
        root->SetDelayTimeForPreference(key, seconds);
}

void HExecuteActionListManager::ExecutingResetDelayTimeForPreference(const QString& key, const QUuid& group)
{
    if (HExecuteActionListEntry* root = RootForDelayOverride(group))
        root->ResetDelayTimeForPreference(key);
}

// ---------------------------------------------------------------------------------------------
// Debugger states

void HExecuteActionListManager::SetExecutionDebugState(const QUuid& group, int32_t state)
{
    if (!gExecutor)
        return;
    auto it = gExecutionDebugStates.find(group);
    if (it == gExecutionDebugStates.end())
    {
        QVAssertMessage(false, "state");
        return;
    }
    it->debugState = state;
    for (const auto& entry : gExecutor->Entries())
    {
        if (entry->mExecutionGroup == group)
            it->debugStepEntryOrder = entry->mOrder;
    }
}

void HExecuteActionListManager::SetExecutionDebugStateAll(int32_t state, const QUuid& exceptGroup)
{
    if (!gExecutor)
        return;
    const QList<QUuid> groups = gExecutionDebugStates.keys();
    for (const QUuid& group : groups)
    {
        if (group != exceptGroup)
            SetExecutionDebugState(group, state);
    }
}

void HExecuteActionListManager::SetExecutionPausedAll(bool paused, const QUuid& exceptGroup)
{
    SetExecutionDebugStateAll(paused ? kDebugStatePaused : kDebugStateRunning, exceptGroup);
}
