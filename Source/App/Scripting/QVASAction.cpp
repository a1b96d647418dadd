#include "App/Scripting/QVASAction.h"

#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/EngineControl/ALog.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/Scripting/QVASUtilities.h"
#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASCaseEntry.h"
#include "App/Scripting/QVASMacro.h"
#include "Descriptions/ActionColor.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

QVASAction::QVASAction()
{
    mActionUID = MMacroDomain::ActionNeedsActionUID();
    mFakeUID = true;
    setUniqueID(QString::number(mActionUID));
}

QVASAction::QVASAction(HBaseAction& action)
    : QVASScriptingObject(action.GetActionDescriptionString(), QString::number(action.GetActionUID()))
{
    updateToAction(action);
}

QString QVASAction::description() const
{
    return QVFormat("<QVASAction named %@ with UID %@>", name(), uniqueID());
}

HBaseAction* QVASAction::action() const
{
    return HBaseAction::GetActionForActionUID(mActionUID);
}

HAppleScriptActionList* QVASAction::actionListAction() const
{
    return dynamic_cast<HAppleScriptActionList*>(action());
}

AIfThenElse* QVASAction::ifThenElseAction() const
{
    return dynamic_cast<AIfThenElse*>(action());
}

ATryCatch* QVASAction::tryCatchAction() const
{
    return dynamic_cast<ATryCatch*>(action());
}

ASwitch* QVASAction::switchAction() const
{
    return dynamic_cast<ASwitch*>(action());
}

namespace
{
using ListVariant = QVASActionList::Variant;
constexpr ListVariant kActionListVariants[] = {ListVariant::Then, ListVariant::Else, ListVariant::Try, ListVariant::Catch};

// The disclosure of a named list in the model; none when the action is not of its kind.
std::optional<bool> ActionListDisclosure(const HBaseAction* action, ListVariant variant)
{
    if (variant == ListVariant::Then || variant == ListVariant::Else)
    {
        const auto* ifThen = dynamic_cast<const AIfThenElse*>(action);
        if (!ifThen)
            return std::nullopt;
        return variant == ListVariant::Then ? ifThen->GetThenActionListDisclosed() : ifThen->GetElseActionListDisclosed();
    }
    const auto* tryCatch = dynamic_cast<const ATryCatch*>(action);
    if (!tryCatch)
        return std::nullopt;
    return variant == ListVariant::Try ? tryCatch->GetTryActionListDisclosed() : tryCatch->GetCatchActionListDisclosed();
}

void SetActionListDisclosure(HBaseAction& action, ListVariant variant, bool disclosed)
{
    if (auto* ifThen = dynamic_cast<AIfThenElse*>(&action))
    {
        if (variant == ListVariant::Then)
            ifThen->SetThenActionListDisclosed(disclosed);
        else if (variant == ListVariant::Else)
            ifThen->SetElseActionListDisclosed(disclosed);
    }
    else if (auto* tryCatch = dynamic_cast<ATryCatch*>(&action))
    {
        if (variant == ListVariant::Try)
            tryCatch->SetTryActionListDisclosed(disclosed);
        else if (variant == ListVariant::Catch)
            tryCatch->SetCatchActionListDisclosed(disclosed);
    }
}

// "thenactionsDisclosed" and the like.
std::optional<ListVariant> ActionListDisclosureKey(const QString& key)
{
    for (ListVariant variant : kActionListVariants)
        if (key == QVASActionList::PropertyKey(variant) + QLatin1String("Disclosed"))
            return variant;
    return std::nullopt;
}

std::optional<ListVariant> ActionListKey(const QString& key)
{
    for (ListVariant variant : kActionListVariants)
        if (key == QVASActionList::PropertyKey(variant))
            return variant;
    return std::nullopt;
}
} // namespace

std::shared_ptr<QVASMacro> QVASAction::macroObject() const
{
    std::shared_ptr<QVASElement> holder = container();
    while (holder)
    {
        if (auto macro = std::dynamic_pointer_cast<QVASMacro>(holder))
            return macro;
        holder = holder->container();
    }
    return nullptr;
}

void QVASAction::madeChange(const std::function<void(MMacro&, HBaseAction&)>& block)
{
    QVAssertMainThread();
    HBaseAction* action = this->action();
    if (!action || !hasContainer())
        return;
    const std::shared_ptr<QVASMacro> macroObject = this->macroObject();
    if (!macroObject)
        return;
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(macroObject->uniqueID());
    if (!macro)
    {
        XErrorBeep("Could not find Macro for AppleScript Action Update");
        return;
    }
    // Unlike a write to the macro itself, an action's change leaves the modification time alone.
    block(*macro, *action);
    QVASApplication::Commit(QStringLiteral("AppleScript Update Macro"),
                            MacrosWindowChange(kMacrosWindowChangeMacrosChanged, macro));
}

std::optional<QVariant> QVASAction::valueForProperty(const QString& key)
{
    const HBaseAction* action = this->action();
    if (key == QLatin1String("uniqueID"))
        return QVariant(uniqueID());
    if (key == QLatin1String("name"))
        return QVariant(action && mActionUID != 0 && !mFakeUID ? action->GetActionDescriptionString() : name());
    if (key == QLatin1String("enabled"))
        return QVariant(action ? action->IsActive() : mEnabled.value);
    if (key == QLatin1String("disclosed"))
        return QVariant(action ? action->IsDisclosed() : mDisclosed.value);
    if (key == QLatin1String("timeoutPeriod"))
    {
        if (action)
            return action->HasTimeOut() ? QVariant(action->TimeOutPeriod()) : QVariant();
        return mTimeoutPeriod.set ? QVariant(mTimeoutPeriod.value) : QVariant();
    }
    if (key == QLatin1String("timeoutAborts"))
        return QVariant(action ? action->TimeOutAbortsMacro() : mTimeoutAborts.value);
    if (key == QLatin1String("timeoutNotifies"))
        return QVariant(action ? action->NotifyOnTimeOut() : mTimeoutNotifies.value);
    if (key == QLatin1String("failureAborts"))
        return QVariant(action ? action->EffectiveStopOnFailure() : mFailureAborts.value);
    if (key == QLatin1String("failureNotifies"))
        return QVariant(action ? action->NotifyOnFailure() : mFailureNotifies.value);
    if (key == QLatin1String("notes"))
        return QVariant(action ? action->GetActionNotes() : mNotes.value);
    if (key == QLatin1String("color"))
        return QVariant(ActionColor::ToAppleScriptString(action ? action->GetActionColor()
                                                                : HActionColorType(mColor.value)));
    // A snapshot: later changes of the action do not show in it.
    if (key == QLatin1String("xml"))
        return QVariant(xml().value_or(QString()));
    if (key == QLatin1String("selected"))
        return QVariant(action && MacrosWindowAppleScript::IsSelected(uniqueID()));
    if (key == QLatin1String("actionsDisclosed"))
    {
        if (!action)
            return QVariant(mActionsDisclosed.value);
        const auto* holder = dynamic_cast<const HAppleScriptActionList*>(action);
        return holder ? QVariant(holder->GetActionListDisclosed()) : QVariant();
    }
    if (const std::optional<ListVariant> variant = ActionListDisclosureKey(key))
    {
        if (!action)
            return QVariant(mListsDisclosed[int(*variant)].value);
        const std::optional<bool> disclosed = ActionListDisclosure(action, *variant);
        return disclosed ? QVariant(*disclosed) : QVariant();
    }
    return std::nullopt;
}

std::optional<QVASEvaluated> QVASAction::objectProperty(const QString& key)
{
    const std::optional<ListVariant> variant = ActionListKey(key);
    if (!variant)
        return std::nullopt;
    if (std::shared_ptr<QVASActionList> list = actionListObject(*variant))
        return QVASEvaluated{{std::move(list)}, false};
    return QVASEvaluated{};
}

std::shared_ptr<QVASActionList> QVASAction::actionListObject(QVASActionList::Variant variant)
{
    std::shared_ptr<QVASActionList>& kept = mLists[int(variant)];
    if (!kept && ActionListDisclosure(action(), variant))
        kept = QVASActionList::Make(variant, std::static_pointer_cast<QVASAction>(self()));
    return kept;
}

bool QVASAction::setValueForProperty(const QString& key, const QVariant& value)
{
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isBool = value.typeId() == QMetaType::Bool;
    if (key == QLatin1String("name"))
    {
        if (!isText)
            return ReportCannotEvaluate();
        setName(value.toString());
        mTitleSet = true;
        madeChange([text = value.toString()](MMacro&, HBaseAction& action) { action.SetActionName(text); });
        return true;
    }
    if (key == QLatin1String("notes") || key == QLatin1String("color"))
    {
        if (!isText)
            return ReportCannotEvaluate();
        if (key == QLatin1String("notes"))
        {
            mNotes = value.toString();
            madeChange([text = value.toString()](MMacro&, HBaseAction& action) { action.SetActionNotes(text); });
        }
        else
        {
            mColor = int32_t(ActionColor::FromAppleScriptString(value.toString()));
            madeChange([color = HActionColorType(mColor.value)](MMacro&, HBaseAction& action) { action.SetActionColor(color); });
        }
        return true;
    }
    if (key == QLatin1String("timeoutPeriod"))
    {
        if (!IsNumber(value))
            return ReportCannotEvaluate();
        mTimeoutPeriod = value.toDouble();
        madeChange([seconds = mTimeoutPeriod.value](MMacro&, HBaseAction& action) {
            if (action.HasTimeOut())
                action.SetTimeOutPeriod(seconds);
        });
        return true;
    }
    if (key == QLatin1String("xml"))
    {
        if (!isText)
            return ReportCannotEvaluate();
        mXML = value.toString();
        mSnapshot.reset();
        if (auto* holder = dynamic_cast<ActionHolder*>(std::dynamic_pointer_cast<QVASScriptingObject>(container()).get()))
            holder->actionChangedToXML(*this);
        return true;
    }
    if (key == QLatin1String("actionsDisclosed"))
    {
        if (!isBool)
            return ReportCannotEvaluate();
        mActionsDisclosed = value.toBool();
        madeChange([flag = value.toBool()](MMacro&, HBaseAction& action) {
            if (auto* holder = dynamic_cast<HAppleScriptActionList*>(&action))
                holder->SetActionListDisclosed(flag);
        });
        return true;
    }
    if (const std::optional<ListVariant> variant = ActionListDisclosureKey(key))
    {
        if (!isBool)
            return ReportCannotEvaluate();
        mListsDisclosed[int(*variant)] = value.toBool();
        madeChange([variant = *variant, flag = value.toBool()](MMacro&, HBaseAction& action) {
            SetActionListDisclosure(action, variant, flag);
        });
        return true;
    }
    struct BoolProperty
    {
        const char* key;
        Flagged<bool> QVASAction::*field;
        void (*apply)(HBaseAction&, bool);
    };
    static const BoolProperty kBoolProperties[] = {
        {"enabled", &QVASAction::mEnabled, [](HBaseAction& a, bool flag) { a.SetIsActive(flag); }},
        {"disclosed", &QVASAction::mDisclosed, [](HBaseAction& a, bool flag) { a.SetIsDisclosed(flag); }},
        {"timeoutAborts", &QVASAction::mTimeoutAborts, [](HBaseAction& a, bool flag) { a.SetTimeOutAbortsMacro(flag); }},
        {"timeoutNotifies", &QVASAction::mTimeoutNotifies, [](HBaseAction& a, bool flag) { a.SetNotifyOnTimeOut(flag); }},
        // Once a script sets it, the setting is explicit: never the type's default again.
        {"failureAborts", &QVASAction::mFailureAborts,
         [](HBaseAction& a, bool flag) { a.SetStopOnFailure(flag ? kStopOnFailureYes : kStopOnFailureNo); }},
        {"failureNotifies", &QVASAction::mFailureNotifies, [](HBaseAction& a, bool flag) { a.SetNotifyOnFailure(flag); }},
    };
    for (const BoolProperty& property : kBoolProperties)
        if (key == QLatin1String(property.key))
        {
            if (!isBool)
                return ReportCannotEvaluate();
            this->*property.field = value.toBool();
            madeChange([apply = property.apply, flag = value.toBool()](MMacro&, HBaseAction& action) { apply(action, flag); });
            return true;
        }
    return false;
}

void QVASAction::handleSelectCommand(const QVariant& directParameter)
{
    QVASApplication::Shared()->setValueForProperty(QStringLiteral("selection"), directParameter);
}

std::unique_ptr<HBaseAction> QVASAction::createActionFromMe()
{
    std::unique_ptr<HBaseAction> action;
    if (const std::optional<QString>& text = xml(); text && !text->isEmpty())
        action = HBaseAction::CreateActionFromXML(*text);
    if (!action)
    {
        auto log = std::make_unique<ALog>();
        log->SetText(QStringLiteral("Invalid XML From AppleScript"));
        action = std::move(log);
    }
    action->EnsureUniqueActionUID();
    if (mFakeUID)
    {
        // Specifiers a script received before the insertion keep finding the action.
        action->ReuseAppleScriptActionUID(mActionUID);
        mFakeUID = false;
        mActionUID = action->GetActionUID();
    }
    if (mTitleSet)
        action->SetActionName(name());
    if (mEnabled.set)
        action->SetIsActive(mEnabled.value);
    if (mDisclosed.set)
        action->SetIsDisclosed(mDisclosed.value);
    if (mTimeoutPeriod.set)
        action->SetTimeOutPeriod(mTimeoutPeriod.value);
    if (mTimeoutAborts.set)
        action->SetTimeOutAbortsMacro(mTimeoutAborts.value);
    if (mTimeoutNotifies.set)
        action->SetNotifyOnTimeOut(mTimeoutNotifies.value);
    if (mFailureAborts.set)
        action->SetStopOnFailure(mFailureAborts.value ? kStopOnFailureYes : kStopOnFailureNo);
    if (mFailureNotifies.set)
        action->SetNotifyOnFailure(mFailureNotifies.value);
    if (mNotes.set)
        action->SetActionNotes(mNotes.value);
    if (mColor.set)
        action->SetActionColor(HActionColorType(mColor.value));
    return action;
}

void QVASAction::updateToAction(HBaseAction& action)
{
    if (mFakeUID)
    {
        action.ReuseAppleScriptActionUID(mActionUID);
        mFakeUID = false;
    }
    mActionUID = action.GetActionUID();
    mSnapshot = action.CopyToPropertyList(false);
    mXML.reset();
    mEnabled.value = action.IsActive();
    mDisclosed.value = action.IsDisclosed();
    mTimeoutPeriod.value = action.HasTimeOut() ? action.TimeOutPeriod() : 0;
    mTimeoutAborts.value = action.TimeOutAbortsMacro();
    mTimeoutNotifies.value = action.NotifyOnTimeOut();
    mFailureAborts.value = action.EffectiveStopOnFailure();
    mFailureNotifies.value = action.NotifyOnFailure();
    mNotes.value = action.GetActionNotes();
    mColor.value = int32_t(action.GetActionColor());
    // Every action of a listed macro passes here: its type picks the one cast that can succeed,
    // rather than trying each kind of container on every action.
    const HActionType type = action.GetActionType();
    const auto* holder = type == HActionType::IfThenElse || type == HActionType::TryCatch
                             ? nullptr
                             : dynamic_cast<const HAppleScriptActionList*>(&action);
    mActionsDisclosed.value = holder && holder->GetActionListDisclosed();
    for (ListVariant variant : kActionListVariants)
        mListsDisclosed[int(variant)].value =
            (type == HActionType::IfThenElse || type == HActionType::TryCatch) &&
            ActionListDisclosure(&action, variant).value_or(false);
    dropNestedObjects();
}

const std::optional<QString>& QVASAction::xml()
{
    if (!mXML && mSnapshot)
    {
        // The same text as the action's own XML at the moment of the snapshot.
        const QVResult<QByteArray> text = PlistToData(*mSnapshot, PlistFormat::XML);
        mXML = text ? QString::fromUtf8(text.value()) : QString();
    }
    return mXML;
}

void QVASAction::dropNestedObjects()
{
    mActions.Reset();
    mCaseEntries.reset();
    for (std::shared_ptr<QVASActionList>& list : mLists)
        list.reset();
}

std::shared_ptr<HActionList> QVASAction::getActionList()
{
    HAppleScriptActionList* holder = actionListAction();
    return holder ? holder->GetActionList() : nullptr;
}

ActionHolder::Builder QVASAction::getBuilder()
{
    auto* holder = dynamic_cast<ActionHolder*>(std::dynamic_pointer_cast<QVASScriptingObject>(container()).get());
    if (!holder)
        return [] { return QVASObjectPtr(); };
    return [outer = holder->getBuilder(), uid = uniqueID()]() -> QVASObjectPtr {
        const QVASObjectPtr found = outer();
        return found ? found->valueWithUniqueID(QStringLiteral("actions"), uid) : nullptr;
    };
}

namespace
{
// One step when the actions stay in their macro; else both macros are refreshed and the step is
// the destination's.
void QVASActionCommitMove(MMacro* source, MMacro* destination)
{
    if (source == destination)
    {
        QVASApplication::Commit(QStringLiteral("AppleScript Update Macro"),
                                MacrosWindowChange(kMacrosWindowChangeMacrosChanged, destination));
        return;
    }
    QVASApplication::Commit(QString(), MacrosWindowChange(kMacrosWindowChangeMacrosChanged, source));
    QVASApplication::Commit(QStringLiteral("AppleScript Update Macros"),
                            MacrosWindowChange(kMacrosWindowChangeMacrosChanged, destination));
}

// The parser reports every refusal but a place that holds no actions.
QVariant QVASActionNoDestination()
{
    const QVScriptCommand* command = QVScriptCommand::currentCommand();
    if (!command || !command->failed())
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("toLocation is not an action list"));
    return QVariant();
}

QVariant QVASActionSpecifiersOf(const ActionHolder::Builder& builder, const QStringList& uids)
{
    const QVASObjectPtr holder = builder();
    if (!holder)
        return QVariant();
    QVariantList specifiers;
    for (const QString& uid : uids)
        if (const QVASObjectPtr object = holder->valueWithUniqueID(QStringLiteral("actions"), uid))
            specifiers.append(QVASSpecifier::ReplySpecifier(*object));
    return specifiers;
}
} // namespace

QVariant QVASAction::handleMove(const QVASObjectList& receivers, const QVASSpecifier::Location& location)
{
    const QVASUtilities::ActionSource source = QVASUtilities::ParseActionSource(receivers);
    if (!source.macro)
        return QVariant();
    QVASUtilities::ActionDestination destination = QVASUtilities::ParseActionDestination(location);
    if (!destination.macro)
        return QVASActionNoDestination();
    QVThrowIfNot(source.actionList);
    QVThrowIfNot(!source.actionUIDs.isEmpty());
    QVThrowIfNot(destination.actionList);
    QVThrowIfNot(destination.index >= 0);
    QVThrowIfNot(destination.index <= destination.actionList->Count());
    // An action taken out of the macro and put into its own list, or a list below it, would be
    // held only by itself: gone from the macro and never freed.
    for (std::shared_ptr<QVASElement> holder = destination.holder; holder; holder = holder->container())
        if (std::dynamic_pointer_cast<QVASAction>(holder) && source.actionUIDs.contains(holder->uniqueID()))
        {
            qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("An action cannot be moved into itself"));
            return QVariant();
        }
    // Taken first: the holder is found again after the commit dropped the cached objects.
    const Builder builder = dynamic_cast<ActionHolder*>(destination.holder.get())->getBuilder();
    for (const QString& uid : source.actionUIDs)
    {
        HBaseAction* action = HBaseAction::GetActionForActionUID(uid.toLongLong());
        const int64_t from = source.actionList->IndexOfAction(action);
        if (!action || from < 0 || from >= source.actionList->Count())
            continue;
        std::unique_ptr<HBaseAction> taken = source.actionList->ExtractAndRemoveAction(from);
        if (source.actionList == destination.actionList && from < destination.index)
            --destination.index;
        destination.actionList->InsertActionAt(destination.index, std::move(taken));
        ++destination.index;
    }
    QVASActionCommitMove(source.macro, destination.macro);
    return QVASActionSpecifiersOf(builder, source.actionUIDs);
}

QVariant QVASAction::handleDuplicate(const QVASObjectList& receivers, const std::optional<QVASSpecifier::Location>& location)
{
    const QVASUtilities::ActionSource source = QVASUtilities::ParseActionSource(receivers);
    if (!source.macro)
        return QVariant();
    QVASUtilities::ActionDestination destination;
    if (location)
    {
        destination = QVASUtilities::ParseActionDestination(*location);
        if (!destination.macro)
            return QVASActionNoDestination();
        QVThrowIfNot(destination.actionList);
        QVThrowIfNot(destination.index >= 0);
        QVThrowIfNot(destination.index <= destination.actionList->Count());
    }
    QVThrowIfNot(source.actionList);
    QVThrowIfNot(!source.actionUIDs.isEmpty());
    const QVASObjectPtr builderHolder = location ? destination.holder : source.holder;
    const Builder builder = dynamic_cast<ActionHolder*>(builderHolder.get())->getBuilder();
    QStringList copies;
    for (const QString& uid : source.actionUIDs)
    {
        const HBaseAction* action = HBaseAction::GetActionForActionUID(uid.toLongLong());
        if (!action)
            continue;
        std::unique_ptr<HBaseAction> copy = action->Clone();
        copy->EnsureUniqueActionUID();
        copies << QString::number(copy->GetActionUID());
        if (location)
        {
            destination.actionList->InsertActionAt(destination.index, std::move(copy));
            ++destination.index;
            continue;
        }
        const int64_t from = source.actionList->IndexOfAction(action);
        if (from < 0 || from >= source.actionList->Count())
            QVThrow(QStringLiteral("from != NSNotFound"));
        source.actionList->InsertActionAt(from + 1, std::move(copy));
    }
    QVASActionCommitMove(source.macro, location ? destination.macro : source.macro);
    return QVASActionSpecifiersOf(builder, copies);
}

// ---- The nested collections

namespace
{
const QString kNestedActionsKey = QStringLiteral("actions");
const QString kNestedCaseEntriesKey = QStringLiteral("caseEntries");

void NestedFail(const QString& text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, text);
}

// -1 (also as a 32-bit all-ones index) stands for the end.
qint64 NestedIndex(qint64 index, qsizetype count)
{
    return index == -1 || index == qint64(0xFFFFFFFF) ? qint64(count) : index;
}
} // namespace

void QVASAction::lazySetupActions()
{
    if (mActions.IsBuilt())
        return;
    if (HAppleScriptActionList* holder = actionListAction())
        mActions.Build(holder->GetActionList(), self());
}

void QVASAction::lazySetupCaseEntries()
{
    if (mCaseEntries)
        return;
    const ASwitch* action = switchAction();
    const std::shared_ptr<HCaseEntryList> cases = action ? action->AppleScriptGetCaseEntryList() : nullptr;
    if (!cases)
        return;
    mCaseEntries.emplace();
    for (qsizetype i = 0; i < cases->Count(); ++i)
    {
        auto object = std::make_shared<QVASCaseEntry>(*cases->GetCaseEntry(i));
        object->setUIDContainer(self(), kNestedCaseEntriesKey);
        mCaseEntries->push_back(std::move(object));
    }
}

std::optional<QVASObjectList> QVASAction::elements(const QString& key)
{
    if (key == kNestedActionsKey)
    {
        lazySetupActions();
        return mActions.Objects();
    }
    if (key != kNestedCaseEntriesKey)
        return std::nullopt;
    lazySetupCaseEntries();
    return mCaseEntries ? QVASObjectList(mCaseEntries->begin(), mCaseEntries->end()) : QVASObjectList();
}

QVASObjectPtr QVASAction::valueWithUniqueID(const QString& key, const QString& uid)
{
    // Provisional numbers are the macro's to translate, not a nested list's.
    if (key == kNestedActionsKey)
    {
        lazySetupActions();
        return mActions.WithUniqueID(uid);
    }
    return QVASScriptingObject::valueWithUniqueID(key, uid);
}

bool QVASAction::insertElement(const QString& key, const QVASObjectPtr& object)
{
    return insertElementAtIndex(key, object, -1);
}

bool QVASAction::insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index)
{
    if (key == kNestedActionsKey)
    {
        const auto action = std::dynamic_pointer_cast<QVASAction>(object);
        if (!action)
            NestedFail(QStringLiteral("cannot insert not an action"));
        else
            insertInActions(action, index);
        return true;
    }
    if (key != kNestedCaseEntriesKey)
        return false;
    const auto entry = std::dynamic_pointer_cast<QVASCaseEntry>(object);
    if (!entry)
        NestedFail(QStringLiteral("cannot insert not a case entry"));
    else
        insertInCaseEntries(entry, index);
    return true;
}

bool QVASAction::removeElementAtIndex(const QString& key, qint64 index)
{
    if (key == kNestedActionsKey)
        removeFromActionsAtIndex(index);
    else if (key == kNestedCaseEntriesKey)
        removeFromCaseEntriesAtIndex(index);
    else
        return false;
    return true;
}

void QVASAction::insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index)
{
    lazySetupActions();
    if (!mActions.IsBuilt())
    {
        NestedFail(QStringLiteral("action does not contain actions"));
        return;
    }
    const std::optional<qint64> at = mActions.InsertionIndex(index);
    if (!at)
        return;
    mActions.Insert(action, *at, self());
    madeChange([&action, at = *at](MMacro&, HBaseAction& model) {
        auto* holder = dynamic_cast<HAppleScriptActionList*>(&model);
        if (holder && QVASActionArray::InsertMadeAction(*holder->GetActionList(), *action, at))
            holder->AppleScriptChangedActionList();
    });
}

void QVASAction::removeFromActionsAtIndex(qint64 index)
{
    if (!mActions.RemoveAt(index))
        return;
    madeChange([index](MMacro&, HBaseAction& model) {
        auto* holder = dynamic_cast<HAppleScriptActionList*>(&model);
        const std::shared_ptr<HActionList> list = holder ? holder->GetActionList() : nullptr;
        if (!list || index >= list->Count())
            return;
        list->RemoveActionAtIndex(index);
        holder->AppleScriptChangedActionList();
    });
}

void QVASAction::actionChangedToXML(QVASAction& nested)
{
    lazySetupActions();
    const std::optional<qsizetype> index = mActions.IndexOf(nested);
    if (!index)
        return;
    madeChange([&nested, index = *index](MMacro&, HBaseAction& model) {
        auto* holder = dynamic_cast<HAppleScriptActionList*>(&model);
        if (holder && QVASActionArray::ReplaceWithMadeAction(*holder->GetActionList(), nested, index))
            holder->AppleScriptChangedActionList();
    });
}

void QVASAction::insertInCaseEntries(const std::shared_ptr<QVASCaseEntry>& entry, qint64 index)
{
    lazySetupCaseEntries();
    if (!mCaseEntries)
    {
        NestedFail(QStringLiteral("action does not contain case entries"));
        return;
    }
    index = NestedIndex(index, qsizetype(mCaseEntries->size()));
    if (index < 0 || index > qint64(mCaseEntries->size()))
    {
        NestedFail(QStringLiteral("case entry index too large, which should never happen"));
        return;
    }
    mCaseEntries->insert(mCaseEntries->begin() + index, entry);
    entry->setUIDContainer(self(), kNestedCaseEntriesKey);
    madeChange([&entry, index](MMacro&, HBaseAction& model) {
        const auto* action = dynamic_cast<const ASwitch*>(&model);
        const std::shared_ptr<HCaseEntryList> cases = action ? action->AppleScriptGetCaseEntryList() : nullptr;
        if (!cases)
            return;
        cases->InsertEntryAt(std::min<qsizetype>(index, cases->Count()), entry->createCaseEntryFromMe());
    });
}

void QVASAction::removeFromCaseEntriesAtIndex(qint64 index)
{
    if (!mCaseEntries || index < 0 || index >= qint64(mCaseEntries->size()))
    {
        NestedFail(mCaseEntries ? QStringLiteral("case entry index too large, which should never happen")
                                : QStringLiteral("case entry delete requested but no cached array of case entries, help!"));
        return;
    }
    mCaseEntries->erase(mCaseEntries->begin() + index);
    madeChange([index](MMacro&, HBaseAction& model) {
        const auto* action = dynamic_cast<const ASwitch*>(&model);
        const std::shared_ptr<HCaseEntryList> cases = action ? action->AppleScriptGetCaseEntryList() : nullptr;
        if (cases && index < cases->Count())
            cases->RemoveEntryAtIndex(index);
    });
}

void QVASAction::caseEntryChangedToXML(QVASCaseEntry& entry)
{
    lazySetupCaseEntries();
    const auto found = mCaseEntries ? std::find_if(mCaseEntries->begin(), mCaseEntries->end(),
                                                   [&](const std::shared_ptr<QVASCaseEntry>& held) { return held.get() == &entry; })
                                    : decltype(mCaseEntries->begin())();
    if (!mCaseEntries || found == mCaseEntries->end())
    {
        NestedFail(QStringLiteral("action change, but action not found"));
        return;
    }
    const qsizetype index = found - mCaseEntries->begin();
    madeChange([&entry, index](MMacro&, HBaseAction& model) {
        const auto* action = dynamic_cast<const ASwitch*>(&model);
        const std::shared_ptr<HCaseEntryList> cases = action ? action->AppleScriptGetCaseEntryList() : nullptr;
        if (!cases || index >= cases->Count())
            return;
        std::unique_ptr<HCaseEntry> made = entry.createCaseEntryFromMe();
        HCaseEntry* replacing = made.get();
        cases->ReplaceEntryAtIndex(index, std::move(made));
        entry.updateToCaseEntry(*replacing);
    });
}

void QVASAction::actionListChanged(QVASActionList&)
{
    madeChange([](MMacro&, HBaseAction&) {});
}

void QVASAction::caseEntryChanged(QVASCaseEntry&)
{
    madeChange([](MMacro&, HBaseAction&) {});
}

// ---- Revealing the action in the editor

void QVASAction::discloseSelf()
{
    const HBaseAction* action = this->action();
    if (action && !action->IsDisclosed())
        madeChange([](MMacro&, HBaseAction& model) { model.SetIsDisclosed(true); });
}

void QVASAction::discloseActions()
{
    const HAppleScriptActionList* holder = actionListAction();
    QVAssertText(holder, "actionListAction");
    if (holder && !holder->GetActionListDisclosed())
        madeChange([](MMacro&, HBaseAction& model) {
            if (auto* list = dynamic_cast<HAppleScriptActionList*>(&model))
                list->SetActionListDisclosed(true);
        });
}

void QVASAction::discloseActionList(QVASActionList& list)
{
    madeChange([variant = list.variant()](MMacro&, HBaseAction& model) { SetActionListDisclosure(model, variant, true); });
}
