#include "App/Scripting/QVASMacro.h"

#include <set>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/Scripting/QVASAction.h"
#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASMacroGroup.h"
#include "App/Scripting/QVASTrigger.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MFramework/HTimeSaved.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

QVASMacro::QVASMacro() : QVASScriptingObject(QString())
{
    QVLog("AppleScriptAll", "Made %@", description());
}

QVASMacro::QVASMacro(const MMacro& macro) : QVASScriptingObject(macro.GetName(), macro.GetUID()), mEnabled(macro.IsActive())
{
}

QString QVASMacro::description() const
{
    return QVFormat("<QVASMacro named %@ with UID %@>", name(), uniqueID());
}

MMacro* QVASMacro::macro() const
{
    return MMacroSerializedObject::FindMacroByUID(uniqueID());
}

void QVASMacro::madeChange(const std::function<void(MMacro&)>& block, const std::function<void()>& deferred)
{
    QVAssertMainThread();
    if (!hasContainer())
    {
        if (deferred)
            deferred();
        return;
    }
    MMacro* macro = this->macro();
    if (!macro)
    {
        XErrorBeep("Could not find Macro for AppleScript Update");
        return;
    }
    // First, so that a block that sets the modification date itself wins.
    macro->SetModificationTime(Platform::Clock::Get().AbsoluteTime());
    block(*macro);
    QVASApplication::Commit(QStringLiteral("AppleScript Update Macro"),
                            MacrosWindowChange(kMacrosWindowChangeMacrosChanged, macro));
}

std::optional<QVariant> QVASMacro::valueForProperty(const QString& key)
{
    const MMacro* macro = hasContainer() ? this->macro() : nullptr;
    if (key == QLatin1String("name"))
        return QVariant(macro ? macro->GetName() : name());
    if (key == QLatin1String("uniqueID"))
        return QVariant(uniqueID());
    if (key == QLatin1String("enabled"))
        return QVariant(macro ? macro->IsActive() : mEnabled);
    if (key == QLatin1String("modificationDate"))
        // A detached macro is not modified yet: it answers the time of asking.
        return QVariant(macro ? macro->GetModificationTime() : Platform::Clock::Get().AbsoluteTime());
    if (key == QLatin1String("creationDate"))
        return DetachedDate(mCreationDate, macro ? std::optional<double>(macro->CreationTime()) : std::nullopt);
    if (key == QLatin1String("usedDate"))
        return DetachedDate(mUsedDate, macro ? std::optional<double>(HTimeSaved::GetLastExecuted(uniqueID())) : std::nullopt);
    if (key == QLatin1String("xml"))
        return QVariant(macro ? macro->GetXML() : QString());
    if (key == QLatin1String("size"))
        return QVariant(qint64(macro ? macro->GetSize() : 0));
    if (key == QLatin1String("selected"))
        return QVariant(macro && MacrosWindowAppleScript::IsSelected(uniqueID()));
    if (key == QLatin1String("macroGroupUID"))
        return macro && macro->GetOwningGroup() ? QVariant(macro->GetOwningGroup()->GetUID()) : QVariant();
    return std::nullopt;
}

std::optional<QVASEvaluated> QVASMacro::objectProperty(const QString& key)
{
    if (key != QLatin1String("macroGroup"))
        return std::nullopt;
    if (!hasContainer())
        return QVASEvaluated{};
    // The cached group object is dropped by every commit; its UID finds the current one.
    QVASObjectPtr group = std::dynamic_pointer_cast<QVASScriptingObject>(container());
    if (!group && !mGroupUID.isEmpty())
        group = QVASApplication::Shared()->valueInMacroGroupsWithUniqueID(mGroupUID);
    return group ? QVASEvaluated{{std::move(group)}, false} : QVASEvaluated{};
}

bool QVASMacro::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("modificationDate"))
    {
        if (!IsNumber(value))
            return ReportCannotEvaluate();
        mModificationDate = value.toDouble();
        madeChange([date = *mModificationDate](MMacro& macro) { macro.SetModificationTime(date); });
        return true;
    }
    if (key != QLatin1String("name") && key != QLatin1String("enabled"))
        return false;
    const bool isName = key == QLatin1String("name");
    if (value.typeId() != (isName ? QMetaType::QString : QMetaType::Bool))
        return ReportCannotEvaluate();
    if (isName)
    {
        setName(value.toString());
        madeChange([text = value.toString()](MMacro& macro) { macro.SetName(text); });
    }
    else
    {
        mEnabled = value.toBool();
        madeChange([flag = mEnabled](MMacro& macro) { macro.SetIsActive(flag); });
    }
    return true;
}

void QVASMacro::insertYourselfIn(MMacroGroup& group)
{
    MMacroInsertion::Start();
    auto macro = std::make_unique<MMacro>();
    macro->SetName(name());
    macro->SetTimesIfNotSet();
    macro->SetIsActive(mEnabled);
    if (!uniqueID().isEmpty() && !MMacroSerializedObject::FindObjectByUID(uniqueID()))
        macro->SetUID(uniqueID());
    else
        setUniqueID(macro->GetUID());
    MMacro* inserted = macro.release();
    group.InsertMacro(inserted);
    MMacroInsertion::Finish(std::set<MMacro*>{inserted});
    QVASApplication::Commit(QStringLiteral("AppleScript Add Macros"),
                            MacrosWindowChange(kMacrosWindowChangeMacrosAdded, inserted));
    // Built again from the new macro: what was added while detached is not carried over.
    mActions.Reset();
    mTriggers.reset();
}

void QVASMacro::removeYourself()
{
    MMacro* macro = this->macro();
    if (!macro || !macro->GetOwningGroup())
        return;
    macro->GetOwningGroup()->DeleteMacro(macro);
    QVASApplication::Commit(QStringLiteral("AppleScript Delete Macro"),
                            MacrosWindowChange(kMacrosWindowChangeMacrosDeleted));
}

void QVASMacro::attachToGroup(const QVASObjectPtr& group)
{
    setUIDContainer(group, QStringLiteral("macros"));
    mGroupUID = group->uniqueID();
}

std::optional<QVariantMap> QVASMacro::objectSpecifier() const
{
    if (container() || mGroupUID.isEmpty() || specifierKind() != kSpecifierUniqueID)
        return QVASScriptingObject::objectSpecifier();
    return QVariantMap{{QStringLiteral("key"), containerProperty()},
                       {QStringLiteral("uniqueID"), uniqueID()},
                       {QStringLiteral("container"), QVariantMap{{QStringLiteral("key"), QStringLiteral("macroGroups")},
                                                                 {QStringLiteral("uniqueID"), mGroupUID}}}};
}

void QVASMacro::handleSelectCommand(const QVariant& directParameter)
{
    QVASApplication::Shared()->setValueForProperty(QStringLiteral("selection"), directParameter);
}

void QVASMacro::handleEditScriptCommand()
{
    if (macro())
        MacrosWindowAppleScript::EditMacro(uniqueID());
}

// ---- The actions collection

namespace
{
const QString kMacroActionsKey = QStringLiteral("actions");
const QString kMacroTriggersKey = QStringLiteral("triggers");

bool QVASMacroIndexError(const QString& text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, text);
    return true;
}
} // namespace

std::shared_ptr<HActionList> QVASMacro::getActionList()
{
    MMacro* macro = this->macro();
    return macro ? macro->GetActionList() : nullptr;
}

ActionHolder::Builder QVASMacro::getBuilder()
{
    return [uid = uniqueID()]() -> QVASObjectPtr {
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
        if (!macro || !macro->GetOwningGroup())
            return nullptr;
        const QVASObjectPtr group = QVASApplication::Shared()->valueInMacroGroupsWithUniqueID(macro->GetOwningGroup()->GetUID());
        return group ? group->valueWithUniqueID(QStringLiteral("macros"), uid) : nullptr;
    };
}

void QVASMacro::lazySetupActions()
{
    if (mActions.IsBuilt())
        return;
    const MMacro* macro = this->macro();
    mActions.Build(macro ? macro->GetActionList() : nullptr, self());
}

std::optional<QVASObjectList> QVASMacro::elements(const QString& key)
{
    if (key == kMacroTriggersKey)
    {
        lazySetupTriggers();
        return QVASObjectList(mTriggers->begin(), mTriggers->end());
    }
    if (key != kMacroActionsKey)
        return std::nullopt;
    lazySetupActions();
    return mActions.Objects();
}

QVASObjectPtr QVASMacro::valueWithUniqueID(const QString& key, const QString& uid)
{
    if (key != kMacroActionsKey)
        return QVASScriptingObject::valueWithUniqueID(key, uid);
    lazySetupActions();
    if (uid.isEmpty())
        return nullptr;
    QString wanted = uid;
    bool isNumber = false;
    const qint64 number = uid.toLongLong(&isNumber);
    // A provisional number handed out before the action was made stands for the real one.
    if (isNumber && HBaseAction::GetReuseActionUID(number) != number)
    {
        wanted = QString::number(HBaseAction::GetReuseActionUID(number));
        QVLog("AppleScript", "Action UID %@ stands for %@", uid, wanted);
    }
    for (const QVASObjectPtr& object : mActions.Objects())
        if (object->uniqueID() == wanted || QString::number(static_cast<const QVASAction&>(*object).actionUID()) == wanted)
            return object;
    return nullptr;
}

bool QVASMacro::insertElement(const QString& key, const QVASObjectPtr& object)
{
    return insertElementAtIndex(key, object, -1);
}

bool QVASMacro::insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index)
{
    if (key == kMacroTriggersKey)
    {
        const std::shared_ptr<QVASTrigger> trigger = std::dynamic_pointer_cast<QVASTrigger>(object);
        if (!trigger)
            return QVASMacroIndexError(QStringLiteral("cannot insert not a trigger"));
        insertInTriggers(trigger);
        return true;
    }
    if (key != kMacroActionsKey)
        return false;
    const std::shared_ptr<QVASAction> action = std::dynamic_pointer_cast<QVASAction>(object);
    if (!action)
        return QVASMacroIndexError(QStringLiteral("cannot insert not an action"));
    insertInActions(action, index);
    return true;
}

bool QVASMacro::removeElementAtIndex(const QString& key, qint64 index)
{
    if (key == kMacroTriggersKey)
    {
        removeFromTriggersAtIndex(index);
        return true;
    }
    if (key != kMacroActionsKey)
        return false;
    removeFromActionsAtIndex(index);
    return true;
}

void QVASMacro::insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index)
{
    lazySetupActions();
    const std::optional<qint64> at = mActions.InsertionIndex(index);
    if (!at)
        return;
    mActions.Insert(action, *at, self());
    madeChange([&action, at = *at](MMacro& macro) {
        if (HBaseAction* inserted = QVASActionArray::InsertMadeAction(*macro.GetActionList(), *action, at))
            action->updateToAction(*inserted);
    });
}

void QVASMacro::removeFromActionsAtIndex(qint64 index)
{
    if (!mActions.RemoveAt(index))
        return;
    madeChange([index](MMacro& macro) {
        const std::shared_ptr<HActionList> list = macro.GetActionList();
        if (index < list->Count())
            list->RemoveActionAtIndex(index);
    });
}

void QVASMacro::actionChangedToXML(QVASAction& action)
{
    lazySetupActions();
    const std::optional<qsizetype> index = mActions.IndexOf(action);
    if (!index)
        return;
    madeChange([&action, index = *index](MMacro& macro) {
        QVASActionArray::ReplaceWithMadeAction(*macro.GetActionList(), action, index);
    });
}

// ---- The triggers collection

TTriggerList QVASMacro::CopyOfTriggers(const MMacro& macro)
{
    TTriggerList copy;
    copy.reserve(macro.GetTriggerList().size());
    for (const std::unique_ptr<TBaseTrigger>& trigger : macro.GetTriggerList())
        copy.push_back(trigger->Clone());
    return copy;
}

void QVASMacro::lazySetupTriggers()
{
    if (mTriggers)
        return;
    mTriggers.emplace();
    const MMacro* macro = this->macro();
    if (!macro)
        return;
    for (const std::unique_ptr<TBaseTrigger>& trigger : macro->GetTriggerList())
    {
        auto object = std::make_shared<QVASTrigger>(*trigger);
        object->setIndexContainer(self(), kMacroTriggersKey, qint64(mTriggers->size()));
        mTriggers->push_back(std::move(object));
    }
}

void QVASMacro::insertInTriggers(const std::shared_ptr<QVASTrigger>& trigger)
{
    lazySetupTriggers();
    mTriggers->push_back(trigger);
    trigger->setIndexContainer(self(), kMacroTriggersKey, qint64(mTriggers->size()) - 1);
    madeChange([&trigger](MMacro& macro) {
        TTriggerList triggers = CopyOfTriggers(macro);
        if (std::unique_ptr<TBaseTrigger> made = trigger->createTriggerFromMe())
        {
            triggers.push_back(std::move(made));
            macro.SetTriggerList(std::move(triggers));
        }
    });
}

void QVASMacro::removeFromTriggersAtIndex(qint64 index)
{
    if (!mTriggers || index < 0 || index >= qint64(mTriggers->size()))
    {
        QVASMacroIndexError(mTriggers ? QStringLiteral("trigger index too large, which should never happen")
                                      : QStringLiteral("trigger delete requested but no cached array of triggers, help!"));
        return;
    }
    mTriggers->erase(mTriggers->begin() + index);
    madeChange([index](MMacro& macro) {
        TTriggerList triggers = CopyOfTriggers(macro);
        if (index < qint64(triggers.size()))
            triggers.erase(triggers.begin() + index);
        macro.SetTriggerList(std::move(triggers));
    });
}

void QVASMacro::triggerChangedToXML(QVASTrigger& trigger)
{
    lazySetupTriggers();
    const auto found = std::find_if(mTriggers->begin(), mTriggers->end(),
                                    [&](const std::shared_ptr<QVASTrigger>& object) { return object.get() == &trigger; });
    if (found == mTriggers->end())
    {
        QVASMacroIndexError(QStringLiteral("trigger change, but trigger not found"));
        return;
    }
    const size_t index = size_t(found - mTriggers->begin());
    madeChange([&trigger, index](MMacro& macro) {
        TTriggerList triggers = CopyOfTriggers(macro);
        std::unique_ptr<TBaseTrigger> made = trigger.createTriggerFromMe();
        if (!made || index >= triggers.size())
            return;
        triggers[index] = std::move(made);
        macro.SetTriggerList(std::move(triggers));
    });
}

// ---- Move and duplicate

namespace
{
// The model group a location names; null for any other place.
MMacroGroup* QVASMacroDestinationOf(const QVASSpecifier::Location& location)
{
    QVASObjectPtr destination;
    if (!location.container && location.key == QLatin1String("macroGroups"))
    {
        const QVASObjectList groups = QVASApplication::Shared()->macroGroups();
        if (location.insertionIndex >= 0 && location.insertionIndex < qint64(groups.size()))
            destination = groups[size_t(location.insertionIndex)];
    }
    else if (std::dynamic_pointer_cast<QVASMacroGroup>(location.container))
        destination = location.container;
    if (const auto group = std::dynamic_pointer_cast<QVASMacroGroup>(destination))
        return group->modelGroup();
    return nullptr;
}

// Asked anew: the commit has dropped the cached objects, and the macros may sit elsewhere now.
QVariantList QVASMacroSpecifiersOf(const std::vector<QString>& uids)
{
    QVariantList specifiers;
    for (const QString& uid : uids)
        if (const QVASObjectPtr object = QVASApplication::Shared()->valueInMacrosWithUniqueID(uid))
            specifiers.append(QVASSpecifier::ReplySpecifier(*object));
    return specifiers;
}
} // namespace

QVariant QVASMacro::handleMove(const QVASObjectList& receivers, const QVASSpecifier::Location& location)
{
    MMacroGroup* destination = QVASMacroDestinationOf(location);
    if (!destination)
    {
        QVASMacroIndexError(QStringLiteral("toLocation is not a macro group"));
        return QVariant();
    }
    std::vector<QString> moved;
    for (const QVASObjectPtr& receiver : receivers)
    {
        MMacro* macro = static_cast<QVASMacro*>(receiver.get())->macro();
        QVAssertText(macro, "macro");
        if (!macro || !macro->GetOwningGroup())
            continue;
        macro->GetOwningGroup()->RemoveMacro(macro);
        destination->InsertMacro(macro);
        moved.push_back(macro->GetUID());
    }
    QVASApplication::Commit(QStringLiteral("AppleScript Moved Macros"), MacrosWindowChange(kMacrosWindowChangeMacrosMoved));
    return QVASMacroSpecifiersOf(moved);
}

QVariant QVASMacro::handleDuplicate(const QVASObjectList& receivers,
                                    const std::optional<QVASSpecifier::Location>& location)
{
    MMacroGroup* destination = nullptr;
    if (location)
    {
        destination = QVASMacroDestinationOf(*location);
        if (!destination)
        {
            QVASMacroIndexError(QStringLiteral("specified destination for duplicating macro is not a macro group"));
            return QVariant();
        }
    }
    MMacroInsertion::Start();
    std::vector<MMacro*> copies;
    for (const QVASObjectPtr& receiver : receivers)
    {
        const MMacro* macro = static_cast<QVASMacro*>(receiver.get())->macro();
        QVAssertText(macro, "macro");
        MMacroGroup* target = destination ? destination : macro ? macro->GetOwningGroup() : nullptr;
        if (!macro || !target)
            continue;
        MMacro* copy = macro->Clone(CloneFor::kInsertion).release();
        target->InsertMacro(copy);
        copies.push_back(copy);
    }
    MMacroInsertion::Finish(copies);
    QVASApplication::Commit(QStringLiteral("AppleScript Add Macros"), MacrosWindowChange(kMacrosWindowChangeMacrosAdded));
    std::vector<QString> uids;
    for (const MMacro* copy : copies)
        uids.push_back(copy->GetUID());
    return QVASMacroSpecifiersOf(uids);
}
