#include "Actions/Executor/HExecuteActionListManager.h"

#include <algorithm>

#include "Actions/Executor/HExecuteActionListEntry.h"
#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Actions/Executor/HExecutorBridge.h"
#include "Actions/Executor/HMacroStats.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Platform.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTypedStringTrigger.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{
HExecuteActionListManagerExecutor* Executor()
{
    return HExecutorState::Get().Executor();
}

// For the operations that work on the current group: both an executor and a current entry.
HExecuteActionListEntry* RequireCurrent()
{
    const HExecutorState& state = HExecutorState::Get();
    QVAssertMessage(state.Executor(), "gExecutor");
    QVAssertMessage(state.mCurrentEntry, "gCurrentExecuteActionListEntry");
    return state.Executor() ? state.mCurrentEntry : nullptr;
}

HExecuteActionListEntry* Current()
{
    return HExecutorState::Get().mCurrentEntry;
}

HExecuteActionListEntry* RootForThis()
{
    HExecuteActionListEntry* current = Current();
    QVAssertMessage(current, "gCurrentExecuteActionListEntry");
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!current || !executor)
        return nullptr;
    return executor->GetRootForExecutionGroup(current->mExecutionGroup);
}

// The root holding the group's delay overrides, after the checks the setters make.
HExecuteActionListEntry* RootForDelayOverride(const QUuid& group)
{
    if (group.isNull())
    {
        QVAssertMessage(false, "group");
        return nullptr;
    }
    if (!HExecutorState::Get().mCurrentEntry)
    {
        QVAssertMessage(false, "gCurrentExecuteActionListEntry");
        return nullptr;
    }
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor)
    {
        QVAssertMessage(false, "gExecutor");
        return nullptr;
    }
    HExecuteActionListEntry* root = executor->GetRootForExecutionGroup(group);
    QVAssertMessage(root, "root");
    return root;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Starting executions

namespace
{
// Only these modifier bits of a hot key reach the actions: command, shift, option, control.
constexpr uint32_t kTrippedModifierMask = 0x1b00;
// However long the typed text, no more deletions than this are simulated.
constexpr int kMaximumSimulatedDeletes = 100;

HFiredTriggerFacts FactsOfTrigger(const TBaseTrigger* firedTrigger)
{
    HFiredTriggerFacts facts;
    if (!firedTrigger)
        return facts;
    auto* trigger = const_cast<TBaseTrigger*>(firedTrigger);
    if (THotKeyTrigger* hotKey = trigger->GetAsHotKeyTrigger())
        facts.hotKeyModifiers = hotKey->GetModifiers() & kTrippedModifierMask;
    else if (TTypedStringTrigger* typed = trigger->GetAsTypedStringTrigger())
        facts.typedStringCase = typed->GetMatchedCase();
    const int deletes = firedTrigger->SimulateDeletes();
    if (deletes > 0)
    {
        QVLog("TypedString", "Simulate %d backspaces before macro", deletes);
        facts.deletesAction =
            TTypedStringTriggerManager::NewRepeatDeletes(std::min(deletes, kMaximumSimulatedDeletes));
    }
    return facts;
}
} // namespace

void HExecuteActionListManager::ExecuteMacro(ExecuteActionListDisplay display, const MMacro& macro,
                                             const QString& triggerBase, const QString& trigger,
                                             const QString& triggerValue,
                                             const std::optional<HStartVariables>& startVariables,
                                             const TBaseTrigger* firedTrigger, const QUuid& trackingID)
{
    QVAssert(IsMainThread());
    QVAssertMessage(!triggerBase.isNull(), "triggerBase");
    QVAssertMessage(!trigger.isNull(), "trigger");
    HMacroStats::Executed(macro.GetUID());

    HExecuteMacroIdentity identity;
    identity.name = macro.GetName();
    identity.uid = macro.GetUID();
    if (const MMacroGroup* group = macro.GetOwningGroup())
    {
        identity.groupName = group->GetName();
        identity.groupUID = group->GetUID();
    }
    else
        identity.groupName = QStringLiteral("");

    static const HActionList kNoActions;
    const std::shared_ptr<const HActionList> actions = macro.GetActionList();
    HExecutorState::Get().AddEntry(std::make_unique<HExecuteActionListEntry>(
        display, identity, actions ? *actions : kNoActions,
        triggerBase.isNull() ? QStringLiteral("") : triggerBase,
        trigger.isNull() ? QStringLiteral("") : trigger, triggerValue, startVariables,
        FactsOfTrigger(firedTrigger), trackingID));
}

void HExecuteActionListManager::PrivateExecute(ExecuteActionListDisplay display, const QString& triggerBase,
                                               const QString& trigger, const QString& triggerValue,
                                               const QString& name, const HActionList& actionList,
                                               const QUuid& trackingID)
{
    QVAssert(IsMainThread());
    if (actionList.IsEmpty())
        return;
    HExecutorState::Get().AddEntry(std::make_unique<HExecuteActionListEntry>(
        display, triggerBase, trigger, triggerValue, name, actionList, trackingID));
}

bool HExecuteActionListManager::IsExecuting()
{
    return Executor() != nullptr;
}

void HExecuteActionListManager::TickSoon()
{
    if (HExecuteActionListManagerExecutor* executor = Executor())
        executor->TickSoon();
}

bool HExecuteActionListManager::SafeToStartMoreMacros()
{
    HExecuteActionListManagerExecutor* executor = Executor();
    return !executor || executor->SafeToStartMoreMacros();
}

// ---------------------------------------------------------------------------------------------
// Following and steering executions

bool HExecuteActionListManager::IsExecuting(const QUuid& trackingID)
{
    HExecuteActionListManagerExecutor* executor = Executor();
    return !trackingID.isNull() && executor && executor->FindTracking(trackingID);
}

float HExecuteActionListManager::ExecutingProgress(const QUuid& trackingID)
{
    HExecuteActionListManagerExecutor* executor = Executor();
    if (trackingID.isNull() || !executor)
        return 1;
    return executor->ExecutingProgress(trackingID);
}

std::optional<QString> HExecuteActionListManager::GetExecutionResult(const QUuid& trackingID)
{
    QVAssertMessage(!trackingID.isNull(), "trackingID");
    return HExecutorState::Get().Result(trackingID);
}

std::optional<QString> HExecuteActionListManager::GetExecutionFailure(const QUuid& trackingID)
{
    QVAssertMessage(!trackingID.isNull(), "trackingID");
    return HExecutorState::Get().Failure(trackingID);
}

void HExecuteActionListManager::CancelExecution(const QUuid& trackingID)
{
    HExecuteActionListManagerExecutor* executor = Executor();
    if (trackingID.isNull() || !executor)
        return;
    if (HExecuteActionListEntry* entry = executor->FindTracking(trackingID))
        entry->Cancel();
}

void HExecuteActionListManager::CancelAllExecution()
{
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor)
        return;
    for (const auto& entry : executor->Entries())
        entry->Cancel();
}

void HExecuteActionListManager::AbortAllExecution()
{
    // An aborted action may start nothing, but a pass that drops entries can leave others that
    // it cancelled on the way; a few passes end them all.
    for (int pass = 0; pass < 8 && Executor(); ++pass)
    {
        CancelAllExecution();
        HExecutorState::Get().Tick();
    }
}

void HExecuteActionListManager::CancelAllOtherExecutionGroups()
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return;
    const QUuid group = current->mExecutionGroup;
    for (const auto& entry : Executor()->Entries())
    {
        if (entry->mExecutionGroup != group)
            entry->Cancel();
    }
}

void HExecuteActionListManager::CancelThisExecutionGroup(int64_t actionUID, const QString& message)
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return;
    Executor()->CancelThisExecutionGroup(current->mExecutionGroup, message);
    HExecutorBridge::SetLastAbortedAction(actionUID);
}

void HExecuteActionListManager::FailThisExecutionGroup(int64_t actionUID, const QString& message, bool stop)
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return;
    if (!stop)
    {
        SetThisExecutionGroupActionFailure(message);
        Executor()->NoteTrackedFailure(current->mExecutionGroup, message);
        return;
    }
    Executor()->FailThisExecutionGroup(current->mExecutionGroup, message);
    HExecutorBridge::SetLastAbortedAction(actionUID);
}

void HExecuteActionListManager::CancelExecutionGroup(const QUuid& group)
{
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor || group.isNull())
        return;
    for (const auto& entry : executor->Entries())
    {
        if (entry->mExecutionGroup == group)
            entry->Cancel();
    }
}

void HExecuteActionListManager::CancelJustThisMacro(const QString& message)
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        Executor()->CancelJustThisMacro(current->mExecutionGroup, message);
}

void HExecuteActionListManager::CancelSpecificMacro(const QString& instance)
{
    if (!RequireCurrent())
        return;
    if (std::optional<HExecutionEntry> entry = EntryForInstance(instance))
        CancelExecutionGroup(entry->executionGroup);
}

void HExecuteActionListManager::ReturnFromSubroutine(const QString& result)
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        Executor()->ReturnFromSubroutine(current->mExecutionGroup, result);
}

void HExecuteActionListManager::RetryThisLoop()
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        Executor()->RetryThisLoop(current->mExecutionGroup);
}

void HExecuteActionListManager::ContinueThisLoop()
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        Executor()->ContinueThisLoop(current->mExecutionGroup);
}

void HExecuteActionListManager::CancelJustThisLoop()
{
    if (HExecuteActionListEntry* current = RequireCurrent())
        Executor()->CancelJustThisLoop(current->mExecutionGroup);
}

bool HExecuteActionListManager::ThisExecutionGroupIsExecutingTryActions()
{
    HExecuteActionListEntry* current = RequireCurrent();
    if (!current)
        return false;
    for (const auto& entry : Executor()->Entries())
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
    HExecutorState::Get().mActionFailures.insert(current->mExecutionGroup,
                                                 HExecutionActionFailure{failure, false});
    QVLog("HExecuteActionListEntry", "gExecutionActionFailure for macro %@ with failure %@",
          HExecutorUUIDText(current->mExecutionGroup), failure);
}

QString HExecuteActionListManager::ExecutingActionResult()
{
    HExecuteActionListEntry* current = Current();
    if (!current)
        return QStringLiteral("No Action");
    const auto& failures = HExecutorState::Get().mActionFailures;
    auto it = failures.constFind(current->mExecutionGroup);
    return it != failures.constEnd() ? it->failure : QStringLiteral("OK");
}

bool HExecuteActionListManager::IsMacroExecuting(const QString& macroUID)
{
    QVAssertMessage(!macroUID.isEmpty(), "macroUID");
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor || macroUID.isEmpty())
        return false;
    for (const auto& entry : executor->Entries())
    {
        if (entry->mThisMacroUID == macroUID)
            return true;
    }
    return false;
}

int HExecuteActionListManager::ExecutingMacroCallDepth()
{
    HExecuteActionListEntry* current = Current();
    if (!current)
        return 0;
    int depth = 0;
    for (const auto& entry : Executor()->Entries())
    {
        if (!entry->IsCancelled() && entry->IsExecutionGroup(current->mExecutionGroup) &&
            (entry->IsExecutingExecuteMacro() || entry->IsExecutingExecuteSubroutine()))
            ++depth;
    }
    return depth;
}

void HExecuteActionListManager::UpdateTriggerValue(const QString& oldText, const QString& newText)
{
    QVAssertMessage(!oldText.isNull() && !newText.isNull(), "oldText && newText");
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor || oldText.isNull() || newText.isNull())
        return;
    for (const auto& entry : executor->Entries())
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
    return Executor() && Current() ? Current()->mExecutionGroup : QUuid();
}

QUuid HExecuteActionListManager::SafeGetThisExecutionMacroInstance()
{
    return Executor() && Current() ? Current()->mExecutionMacroInstance : QUuid();
}

// ---------------------------------------------------------------------------------------------
// Execution parameters

namespace
{
const QString kLastWindowID = QStringLiteral("LastWindowID");
const QString kNextEngineWindow = QStringLiteral("NextEngineWindow");
const QString kPromptWithListText = QStringLiteral("PromptWithListText");
const QString kPromptWithListModifiers = QStringLiteral("PromptWithListModifiers");
const QString kPasteByNameText = QStringLiteral("PasteByNameText");
const QString kSelectMenuByNameText = QStringLiteral("SelectMenuByNameText");
// Absolute time counts from 2001; the context gives times counted from 1970.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

QString TextParameter(const QString& key)
{
    const QVariant value = HExecuteActionListManager::ExecutionParameter(key, QStringLiteral(""));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("");
}
} // namespace

QVariant HExecuteActionListManager::ExecutionParameter(const QString& key, const QVariant& defaultValue)
{
    HExecuteActionListEntry* current = Current();
    QVAssertMessage(current && !current->mExecutionGroup.isNull(), "group");
    if (!current || current->mExecutionGroup.isNull())
        return defaultValue;
    const auto& parameters = HExecutorState::Get().mParameters;
    auto group = parameters.constFind(current->mExecutionGroup);
    if (group == parameters.constEnd())
        return defaultValue;
    auto it = group->constFind(key);
    return it != group->constEnd() ? *it : defaultValue;
}

void HExecuteActionListManager::SetExecutionParameter(const QUuid& group, const QString& key, const QVariant& value)
{
    QUuid target = group;
    if (!target.isNull())
    {
        if (!ValidExecutionGroupInstance(target))
        {
            QVLog("ExecutionParameter", "%@", "SetExecutionParameter no such instance");
            return;
        }
    }
    else
    {
        HExecuteActionListEntry* current = Current();
        QVAssertMessage(current && !current->mExecutionGroup.isNull(), "group");
        if (!current || current->mExecutionGroup.isNull())
            return;
        target = current->mExecutionGroup;
    }
    QVariantMap& parameters = HExecutorState::Get().mParameters[target];
    if (value.isValid())
        parameters.insert(key, value);
    else
        parameters.remove(key);
    QVLog("ExecutionParameter", "Set %@ for macro %@ to %@", key, HExecutorUUIDText(target), value);
}

QString HExecuteActionListManager::ExecutingLastWindowID()
{
    return TextParameter(kLastWindowID);
}

void HExecuteActionListManager::SetExecutingLastWindowID(std::optional<int64_t> windowNumber, const QUuid& group)
{
    SetExecutionParameter(group, kLastWindowID,
                          windowNumber ? QVariant(qvr::stringWithLongInt(long(*windowNumber))) : QVariant());
}

QVariant HExecuteActionListManager::ExecutingNextEngineWindow()
{
    return ExecutionParameter(kNextEngineWindow);
}

void HExecuteActionListManager::SetExecutingNextEngineWindow(const QVariant& settings)
{
    SetExecutionParameter(QUuid(), kNextEngineWindow, settings);
}

void HExecuteActionListManager::ClearExecutingNextEngineWindow()
{
    SetExecutionParameter(QUuid(), kNextEngineWindow, QVariant());
}

#define QV_TEXT_PARAMETER(Name, Key)                                                                           \
    QString HExecuteActionListManager::Executing##Name()                                                       \
    {                                                                                                          \
        return TextParameter(Key);                                                                             \
    }                                                                                                          \
    void HExecuteActionListManager::SetExecuting##Name(const QString& text)                                    \
    {                                                                                                          \
        SetExecutionParameter(QUuid(), Key, text);                                                             \
    }

QV_TEXT_PARAMETER(PromptWithListText, kPromptWithListText)
QV_TEXT_PARAMETER(PromptWithListModifiers, kPromptWithListModifiers)
QV_TEXT_PARAMETER(PasteByNameText, kPasteByNameText)
QV_TEXT_PARAMETER(SelectMenuByNameText, kSelectMenuByNameText)

const QStringList& HExecuteActionListManager::ExecutingParametersKeys()
{
    static const QStringList keys{
        QStringLiteral("MacroName"),      QStringLiteral("MacroUUID"),          QStringLiteral("MacroGroupName"),
        QStringLiteral("MacroGroupUUID"), QStringLiteral("ThisMacroName"),      QStringLiteral("ThisMacroUUID"),
        QStringLiteral("ThisMacroGroupName"), QStringLiteral("ThisMacroGroupUUID"), QStringLiteral("TriggerTime"),
        QStringLiteral("TriggerBase"),    QStringLiteral("Trigger"),            QStringLiteral("TriggerValue"),
        QStringLiteral("ActionResult"),   kLastWindowID,                        kPromptWithListText,
        kPromptWithListModifiers,         kPasteByNameText,                     kSelectMenuByNameText,
    };
    return keys;
}

QVariantMap HExecuteActionListManager::GetExecutingParameters()
{
    const QString values[] = {
        ExecutingMacroName(),
        ExecutingMacroUUID(),
        ExecutingMacroGroupName(),
        ExecutingMacroGroupUUID(),
        ExecutingThisMacroName(),
        ExecutingThisMacroUUID(),
        ExecutingThisMacroGroupName(),
        ExecutingThisMacroGroupUUID(),
        Calculate::DoubleValue(ExecutingTriggerTime() + kSecondsFrom1970To2001),
        ExecutingTriggerBase(),
        ExecutingTrigger(),
        ExecutingTriggerValue(),
        ExecutingActionResult(),
        ExecutingLastWindowID(),
        ExecutingPromptWithListText(),
        ExecutingPromptWithListModifiers(),
        ExecutingPasteByNameText(),
        ExecutingSelectMenuByNameText(),
    };
    const QStringList& keys = ExecutingParametersKeys();
    QVariantMap parameters;
    for (qsizetype index = 0; index < keys.size(); ++index)
        parameters.insert(keys[index], values[index].isNull() ? QStringLiteral("") : values[index]);
    return parameters;
}

// ---------------------------------------------------------------------------------------------
// Delay overrides

bool HExecuteActionListManager::ExecutingGetDelayTimeForPreference(const QString& key, const QUuid& group,
                                                                   double& seconds)
{
    // No entry holds an override: nothing to find, and no walk on the executor's hot path.
    HExecuteActionListManagerExecutor* executor = Executor();
    if (HExecutorState::Get().mEntriesWithDelayOverrides == 0 || group.isNull() || !executor)
        return false;
    HExecuteActionListEntry* root = executor->GetRootForExecutionGroup(group);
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
// The listed executions

std::vector<HExecutionEntry> HExecuteActionListManager::ExecutingList(int32_t sortOrder)
{
    std::vector<HExecutionEntry> list;
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor)
        return list;
    const auto& entries = executor->Entries();
    const auto& debugStates = HExecutorState::Get().mDebugStates;
    for (const auto& listed : entries)
    {
        if (!listed->mDisplayInList || listed->IsCancelled())
            continue;
        QVAssertMessage(!listed->mExecutionGroup.isNull(), "executionGroup");
        HExecutionEntry snapshot;
        snapshot.name = listed->mExecutionMacroName;
        snapshot.executionGroup = listed->mExecutionGroup;
        auto state = debugStates.constFind(listed->mExecutionGroup);
        QVAssertMessage(state != debugStates.constEnd(), "debugState");
        snapshot.debugState = state != debugStates.constEnd() ? state->debugState : kDebugStateRunning;
        snapshot.order = listed->mOrder;
        for (const auto& entry : entries)
        {
            if (entry->mExecutionGroup != listed->mExecutionGroup)
                continue;
            snapshot.actions.append(entry->GetExecutionActionDescription());
            snapshot.executionMacroInstance = entry->mExecutionMacroInstance;
        }
        list.push_back(std::move(snapshot));
    }
    if (sortOrder == kSortByName)
        std::stable_sort(list.begin(), list.end(),
                         [](const HExecutionEntry& a, const HExecutionEntry& b) { return a.Compare(b) < 0; });
    else if (sortOrder == kSortByOrder)
        std::stable_sort(list.begin(), list.end(),
                         [](const HExecutionEntry& a, const HExecutionEntry& b) { return a.order < b.order; });
    return list;
}

std::optional<HExecutionEntry> HExecuteActionListManager::EntryForInstance(const QString& instance)
{
    if (!Executor())
        return std::nullopt;
    QString text = instance;
    if (text.isEmpty() || text == QLatin1String("THIS"))
        text = Current() ? HExecutorUUIDText(Current()->mExecutionGroup) : QString();
    if (text.isEmpty())
        return std::nullopt;
    for (HExecutionEntry& entry : ExecutingList(kSortByOrder))
    {
        if (entry.MatchesInstance(text))
            return std::move(entry);
    }
    return std::nullopt;
}

bool HExecuteActionListManager::ValidExecutionGroupInstance(const QUuid& group)
{
    QVAssertMessage(!group.isNull(), "group");
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor || group.isNull())
        return false;
    // Only the listed, uncancelled executions count, as in the snapshot, without building it.
    for (const auto& entry : executor->Entries())
    {
        if (entry->mDisplayInList && !entry->IsCancelled() && entry->mExecutionGroup == group)
            return true;
    }
    return false;
}

void HExecuteActionListManager::EditAction(const QUuid& group)
{
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor)
        return;
    const auto& entries = executor->Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        HExecuteActionListEntry* entry = it->get();
        if (entry->mExecutionGroup != group)
            continue;
        const HBaseAction* action = entry->CurrentAction();
        const int64_t actionUID = action ? action->GetActionUID() : 0;
        if (!entry->mThisMacroUID.isEmpty())
        {
            if (MMacro* macro = MMacroSerializedObject::FindMacroByUID(entry->mThisMacroUID))
            {
                macro->Edit(actionUID);
                return;
            }
        }
        if (actionUID != 0)
            MMacro::EditAction(actionUID);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Debugger states

void HExecuteActionListManager::SetExecutionDebugState(const QUuid& group, int32_t state)
{
    HExecuteActionListManagerExecutor* executor = Executor();
    if (!executor)
        return;
    auto& debugStates = HExecutorState::Get().mDebugStates;
    auto it = debugStates.find(group);
    if (it == debugStates.end())
    {
        QVAssertMessage(false, "state");
        return;
    }
    it->debugState = state;
    for (const auto& entry : executor->Entries())
    {
        if (entry->mExecutionGroup == group)
            it->debugStepEntryOrder = entry->mOrder;
    }
}

void HExecuteActionListManager::SetExecutionDebugStateAll(int32_t state, const QUuid& exceptGroup)
{
    if (!Executor())
        return;
    const QList<QUuid> groups = HExecutorState::Get().mDebugStates.keys();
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

// ---------------------------------------------------------------------------------------------
// The executor as the folders below it see it

namespace
{
class ManagerExecutorInterface final : public HExecutorInterface
{
public:
    using Manager = HExecuteActionListManager;

    void ExecuteMacro(ExecuteActionListDisplay display, const MMacro& macro, const QString& triggerBase,
                      const QString& trigger, const QString& triggerValue,
                      const std::optional<HStartVariables>& startVariables, const TBaseTrigger* firedTrigger,
                      const QUuid& trackingID) override
    {
        Manager::ExecuteMacro(display, macro, triggerBase, trigger, triggerValue, startVariables,
                              firedTrigger, trackingID);
    }
    void PrivateExecute(ExecuteActionListDisplay display, const QString& triggerBase, const QString& trigger,
                        const QString& triggerValue, const QString& name, const HActionList& actionList,
                        const QUuid& trackingID) override
    {
        Manager::PrivateExecute(display, triggerBase, trigger, triggerValue, name, actionList, trackingID);
    }
    bool IsExecuting(const QUuid& trackingID) override { return Manager::IsExecuting(trackingID); }
    void CancelExecution(const QUuid& trackingID) override { Manager::CancelExecution(trackingID); }
    void CancelThisExecutionGroup(int64_t actionUID, const QString& message) override
    {
        Manager::CancelThisExecutionGroup(actionUID, message);
    }
    void FailThisExecutionGroup(int64_t actionUID, const QString& message, bool stop) override
    {
        Manager::FailThisExecutionGroup(actionUID, message, stop);
    }
    void CancelExecutionGroup(const QUuid& group) override { Manager::CancelExecutionGroup(group); }
    bool ThisExecutionGroupIsExecutingTryActions() override
    {
        return Manager::ThisExecutionGroupIsExecutingTryActions();
    }
    void SetThisExecutionGroupActionFailure(const QString& failure) override
    {
        Manager::SetThisExecutionGroupActionFailure(failure);
    }
    QString ExecutingActionResult() override { return Manager::ExecutingActionResult(); }
    bool IsMacroExecuting(const QString& macroUID) override { return Manager::IsMacroExecuting(macroUID); }
    QString ExecutingMacroName() override { return Manager::ExecutingMacroName(); }
    int32_t GetTrippedCase() override { return Manager::GetTrippedCase(); }
    QUuid SafeGetThisExecutionGroup() override { return Manager::SafeGetThisExecutionGroup(); }
};
} // namespace

void HExecuteActionListManager::InstallExecutorInterface()
{
    HExecutorInterface::Install(std::make_shared<ManagerExecutorInterface>());
    // Work an action handed to another thread has ended: its poll need not wait for the timer.
    ThreadFinished::SetFinishedHook([] { TickSoon(); });
}
