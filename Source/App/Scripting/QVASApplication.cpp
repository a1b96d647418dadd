#include "App/Scripting/QVASApplication.h"

#include <algorithm>

#include "App/Scripting/QVASDisabledGroupHolder.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/Scripting/QVASAction.h"
#include "App/Scripting/QVASCaseEntry.h"
#include "App/Scripting/QVASMacro.h"
#include "App/Scripting/QVASTrigger.h"
#include "App/Scripting/QVASMacroGroup.h"
#include "App/Scripting/QVASSmartGroup.h"
#include "App/Scripting/QVASUtilities.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MFramework/QVScriptCommand.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kAppMacroGroups = QStringLiteral("macroGroups");
const QString kAppSmartGroups = QStringLiteral("smartGroups");
const QString kAppMacros = QStringLiteral("macros");

void AppFail(const QString& text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, text);
}

QStringList AppUIDs(const QVASObjectList& objects)
{
    QStringList uids;
    for (const QVASObjectPtr& object : objects)
        uids << object->uniqueID();
    return uids;
}

QVASObjectPtr AppFirstWithUID(const QVASObjectList& list, const QString& uid)
{
    if (uid.isEmpty())
        return nullptr;
    for (const QVASObjectPtr& object : list)
        if (object->uniqueID() == uid)
            return object;
    return nullptr;
}

// Whether `action` is the action with the number `uid` or holds it at some depth.
bool AppActionHolds(const HBaseAction& action, int64_t uid)
{
    bool found = action.GetActionUID() == uid;
    if (!found)
        action.DoForEverySubAction([&](HBaseAction& sub) { found = found || sub.GetActionUID() == uid; });
    return found;
}

// The object of the action numbered `uid` below `holder`: looked up among the holder's actions,
// else followed down the one action object that holds it, through its list, its named lists or
// its cases. Its container chain is then the one a script's specifier of it would name.
QVASObjectPtr AppActionObjectBelow(const QVASObjectPtr& holder, int64_t uid)
{
    static const QString kActions = QStringLiteral("actions");
    const std::optional<QVASObjectList> actions = holder->elements(kActions);
    if (!actions)
        return nullptr;
    const QString text = QString::number(uid);
    for (const QVASObjectPtr& object : *actions)
    {
        if (object->uniqueID() == text)
            return object;
        const auto action = std::dynamic_pointer_cast<QVASAction>(object);
        if (!action || !action->action() || !AppActionHolds(*action->action(), uid))
            continue;
        QVASObjectList inner{object};
        for (const char* list : {"thenactions", "elseactions", "tryactions", "catchactions"})
            if (const std::optional<QVASEvaluated> named = object->objectProperty(QString::fromLatin1(list)))
                inner.insert(inner.end(), named->objects.begin(), named->objects.end());
        if (const std::optional<QVASObjectList> cases = object->elements(QStringLiteral("caseEntries")))
            inner.insert(inner.end(), cases->begin(), cases->end());
        for (const QVASObjectPtr& next : inner)
            if (QVASObjectPtr found = AppActionObjectBelow(next, uid))
                return found;
        return nullptr;
    }
    return nullptr;
}

// The front window's selection as scripting objects, found again through the collections; a
// selected action through its macro.
QVASEvaluated AppObjectsOfUIDs(QVASApplication& application, const QStringList& uids)
{
    QVASEvaluated evaluated{{}, true};
    for (const QString& uid : uids)
    {
        QVASObjectPtr object = application.valueInMacroGroupsWithUniqueID(uid);
        if (!object)
            object = application.valueInSmartGroupsWithUniqueID(uid);
        if (!object)
            object = application.valueInMacrosWithUniqueID(uid);
        bool number = false;
        if (const int64_t action = uid.toLongLong(&number); !object && number)
            if (const MMacro* macro = MMacroDomain::SearchForMacroForActionUID(action))
                if (const QVASObjectPtr top = application.valueInMacrosWithUniqueID(macro->GetUID()))
                    object = AppActionObjectBelow(top, action);
        if (object)
            evaluated.objects.push_back(std::move(object));
    }
    return evaluated;
}

void AppRemoveAt(std::optional<QVASObjectList>& cache, qint64 index, const char* tooLarge, const char* noCache,
                 const std::function<void(const QVASObjectPtr&)>& remove)
{
    if (!cache || index < 0 || index >= qint64(cache->size()))
        AppFail(QString::fromUtf8(cache ? tooLarge : noCache));
    else
    {
        // The array goes first: the removal's commit clears it anyway.
        const QVASObjectPtr object = (*cache)[size_t(index)];
        remove(object);
    }
    cache.reset();
}
} // namespace

std::shared_ptr<QVASApplication> QVASApplication::Shared()
{
    // Never destroyed: the handles it caches outlive no model of their own.
    static std::shared_ptr<QVASApplication>* application = [] {
        // From the first collection it caches on, every commit, undo and redo drops them.
        MacrosWindowUndo::SetScriptingCachesHook(&QVASApplication::ClearCaches);
        return new std::shared_ptr<QVASApplication>(std::make_shared<QVASApplication>());
    }();
    return *application;
}

void QVASApplication::ClearCaches()
{
    QVASApplication& application = *Shared();
    application.mMacroGroups.reset();
    application.mSmartGroups.reset();
    application.mMacros.reset();
}

void QVASApplication::Commit(const QString& undoTitle, const MacrosWindowChange& change)
{
    QVLog("AppleScript", "Commit %@ (change %d)", undoTitle, int(change.Type()));
    MacrosWindowInterface::NoteChange(undoTitle, change);
}

QVASObjectList QVASApplication::macroGroups()
{
    if (mMacroGroups)
        return *mMacroGroups;
    std::vector<MMacroGroup*> groups;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) { groups.push_back(group); });
    std::stable_sort(groups.begin(), groups.end(), [](const MMacroGroup* a, const MMacroGroup* b) {
        return MMacroSerializedObject::CompareAlphabetically(a, b) < 0;
    });
    QVASObjectList list;
    list.reserve(groups.size());
    for (const MMacroGroup* group : groups)
    {
        auto object = std::make_shared<QVASMacroGroup>(*group);
        object->setUIDContainer(nullptr, kAppMacroGroups);
        list.push_back(std::move(object));
    }
    mMacroGroups = std::move(list);
    return *mMacroGroups;
}

QVASObjectList QVASApplication::smartGroups()
{
    if (mSmartGroups)
        return *mSmartGroups;
    std::vector<MMacroSmartGroup*> smartGroups;
    MMacroDomain::DoForEveryMacroSmartGroup([&](MMacroSmartGroup* smartGroup) { smartGroups.push_back(smartGroup); });
    std::stable_sort(smartGroups.begin(), smartGroups.end(), [](const MMacroSmartGroup* a, const MMacroSmartGroup* b) {
        return MMacroSerializedObject::CompareAlphabetically(a, b) < 0;
    });
    QVASObjectList list;
    list.reserve(smartGroups.size());
    for (const MMacroSmartGroup* smartGroup : smartGroups)
    {
        auto object = std::make_shared<QVASSmartGroup>(*smartGroup);
        object->setUIDContainer(nullptr, kAppSmartGroups);
        list.push_back(std::move(object));
    }
    mSmartGroups = std::move(list);
    return *mSmartGroups;
}

QVASObjectList QVASApplication::macros()
{
    if (mMacros)
        return *mMacros;
    // The groups' own macro objects, so each keeps its group as container.
    std::vector<std::pair<MMacro*, QVASObjectPtr>> gathered;
    for (const QVASObjectPtr& group : macroGroups())
        for (const QVASObjectPtr& macro : group->elements(kAppMacros).value_or(QVASObjectList()))
            gathered.emplace_back(static_cast<QVASMacro*>(macro.get())->macro(), macro);
    std::stable_sort(gathered.begin(), gathered.end(), [](const auto& a, const auto& b) {
        if (!a.first || !b.first)
            return a.first && !b.first;
        return MMacro::CompareAlphabetically(a.first, b.first) < 0;
    });
    QVASObjectList list;
    list.reserve(gathered.size());
    for (auto& [macro, object] : gathered)
        list.push_back(std::move(object));
    mMacros = std::move(list);
    return *mMacros;
}

QVASObjectPtr QVASApplication::valueInMacroGroupsWithUniqueID(const QString& uid)
{
    return uid.isEmpty() ? nullptr : AppFirstWithUID(macroGroups(), uid);
}

QVASObjectPtr QVASApplication::valueInSmartGroupsWithUniqueID(const QString& uid)
{
    return uid.isEmpty() ? nullptr : AppFirstWithUID(smartGroups(), uid);
}

QVASObjectPtr QVASApplication::valueInMacrosWithUniqueID(const QString& uid)
{
    return uid.isEmpty() ? nullptr : AppFirstWithUID(macros(), uid);
}

void QVASApplication::insertInMacroGroups(const QVASObjectPtr& object)
{
    auto* group = dynamic_cast<QVASMacroGroup*>(object.get());
    if (!group)
        return AppFail(QStringLiteral("cannot insert not a macro group"));
    mMacroGroups.reset();
    group->insertYourself();
    group->setUIDContainer(nullptr, kAppMacroGroups);
}

void QVASApplication::insertInSmartGroups(const QVASObjectPtr& object)
{
    auto* smartGroup = dynamic_cast<QVASSmartGroup*>(object.get());
    if (!smartGroup)
        return AppFail(QStringLiteral("cannot insert not a smart group"));
    mSmartGroups.reset();
    smartGroup->insertYourself();
    smartGroup->setUIDContainer(nullptr, kAppSmartGroups);
}

void QVASApplication::insertInMacros(const QVASObjectPtr& object)
{
    if (!dynamic_cast<QVASMacro*>(object.get()))
        return AppFail(QStringLiteral("cannot insert not a macro"));
    if (const QVASObjectPtr group = globalMacroGroup())
        group->insertElement(kAppMacros, object);
}

void QVASApplication::removeFromMacroGroupsAtIndex(qint64 index)
{
    AppRemoveAt(mMacroGroups, index, "macro group index too large, which should never happen",
                "macro group delete requested but no cached array of macro groups, help!",
                [](const QVASObjectPtr& object) { static_cast<QVASMacroGroup*>(object.get())->removeYourself(); });
}

void QVASApplication::removeFromSmartGroupsAtIndex(qint64 index)
{
    AppRemoveAt(mSmartGroups, index, "smart group index too large, which should never happen",
                "smart group delete requested but no cached array of smart groups, help!",
                [](const QVASObjectPtr& object) { static_cast<QVASSmartGroup*>(object.get())->removeYourself(); });
}

void QVASApplication::removeFromMacrosAtIndex(qint64 index)
{
    AppRemoveAt(mMacros, index, "macro index too large, which should never happen",
                "macro delete requested but no cached array of macros, help!",
                [](const QVASObjectPtr& object) { static_cast<QVASMacro*>(object.get())->removeYourself(); });
}

QVASObjectPtr QVASApplication::globalMacroGroup()
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return nullptr;
    const MMacroGroup* group = domain->GetDefaultMacroGroup();
    if (!group)
        return nullptr;
    // A group made just now is not in a cache built before.
    if (QVASObjectPtr object = valueInMacroGroupsWithUniqueID(group->GetUID()))
        return object;
    mMacroGroups.reset();
    return valueInMacroGroupsWithUniqueID(group->GetUID());
}

QVASObjectPtr QVASApplication::disabledGroupHolder()
{
    if (!mDisabledGroupHolder)
    {
        mDisabledGroupHolder = std::make_shared<QVASDisabledGroupHolder>();
        mDisabledGroupHolder->setPropertyContainer(nullptr, QStringLiteral("disabledGroupHolder"));
    }
    return mDisabledGroupHolder;
}

std::optional<QVASObjectList> QVASApplication::elements(const QString& key)
{
    if (key == kAppMacroGroups)
        return macroGroups();
    if (key == kAppSmartGroups)
        return smartGroups();
    if (key == kAppMacros)
        return macros();
    return std::nullopt;
}

QVASObjectPtr QVASApplication::valueWithUniqueID(const QString& key, const QString& uid)
{
    if (key == kAppMacroGroups)
        return valueInMacroGroupsWithUniqueID(uid);
    if (key == kAppSmartGroups)
        return valueInSmartGroupsWithUniqueID(uid);
    if (key == kAppMacros)
        return valueInMacrosWithUniqueID(uid);
    return nullptr;
}

std::optional<QVASEvaluated> QVASApplication::objectProperty(const QString& key)
{
    if (key == QLatin1String("globalMacroGroup"))
    {
        QVASObjectPtr group = globalMacroGroup();
        return group ? QVASEvaluated{{std::move(group)}, false} : QVASEvaluated{};
    }
    if (key == QLatin1String("disabledGroupHolder"))
        return QVASEvaluated{{disabledGroupHolder()}, false};
    if (key == QLatin1String("selection") || key == QLatin1String("selectedMacroGroups") ||
        key == QLatin1String("selectedMacros"))
    {
        const std::optional<QStringList> uids = key == QLatin1String("selection") ? MacrosWindowAppleScript::Selection()
                                                : key == QLatin1String("selectedMacros")
                                                    ? MacrosWindowAppleScript::SelectedMacros()
                                                    : MacrosWindowAppleScript::SelectedMacroGroups();
        // No front window: the script receives nothing.
        if (!uids)
            return QVASEvaluated{};
        return AppObjectsOfUIDs(*this, *uids);
    }
    return std::nullopt;
}

std::optional<QVariant> QVASApplication::valueForProperty(const QString& key)
{
    if (key == QLatin1String("name"))
        return QVariant(QStringLiteral("Quavrel Editor"));
    return std::nullopt;
}

namespace
{
// A selected action shows only once every action and list above it is disclosed. Every chain
// is held, up to its macro, before the first disclosure: each one commits, and the commit drops
// the cached objects that the chains hang from.
void AppRevealActions(const QVASObjectList& actions)
{
    std::vector<std::shared_ptr<QVASElement>> chain;
    for (const QVASObjectPtr& action : actions)
        for (std::shared_ptr<QVASElement> holder = action->container(); holder; holder = holder->container())
        {
            chain.push_back(holder);
            if (std::dynamic_pointer_cast<QVASMacro>(holder))
                break;
        }
    for (const std::shared_ptr<QVASElement>& holder : chain)
    {
        if (const auto parent = std::dynamic_pointer_cast<QVASAction>(holder))
        {
            parent->discloseSelf();
            if (parent->actionListAction())
                parent->discloseActions();
        }
        else if (const auto list = std::dynamic_pointer_cast<QVASActionList>(holder))
        {
            const auto parent = std::dynamic_pointer_cast<QVASAction>(list->container());
            if (parent && !list->actionsDisclosed())
                parent->discloseActionList(*list);
        }
        else if (const auto entry = std::dynamic_pointer_cast<QVASCaseEntry>(holder))
            entry->discloseActions();
    }
}
} // namespace

bool QVASApplication::setValueForProperty(const QString& key, const QVariant& value)
{
    const bool selection = key == QLatin1String("selection");
    const bool macrosOnly = key == QLatin1String("selectedMacros");
    const bool groupsOnly = key == QLatin1String("selectedMacroGroups");
    if (!selection && !macrosOnly && !groupsOnly)
        return false;
    const std::optional<QVASUtilities::SourceResults> parsed = QVASUtilities::ParseSource(value);
    if (!parsed)
        return true;
    if (macrosOnly && (!parsed->groups.empty() || !parsed->actions.empty()))
    {
        AppFail(QStringLiteral("macros only please"));
        return true;
    }
    if (groupsOnly && (!parsed->macros.empty() || !parsed->actions.empty()))
    {
        AppFail(QStringLiteral("groups only please"));
        return true;
    }
    QStringList uids = AppUIDs(parsed->groups);
    uids << AppUIDs(parsed->macros) << AppUIDs(parsed->actions);
    AppRevealActions(parsed->actions);
    if (const QVResult<void> selected = MacrosWindowAppleScript::SetSelection(uids); !selected)
        AppFail(selected.error());
    return true;
}

bool QVASApplication::insertElement(const QString& key, const QVASObjectPtr& object)
{
    if (key == kAppMacroGroups)
        insertInMacroGroups(object);
    else if (key == kAppSmartGroups)
        insertInSmartGroups(object);
    else if (key == kAppMacros)
        insertInMacros(object);
    else
        return false;
    return true;
}

bool QVASApplication::removeElementAtIndex(const QString& key, qint64 index)
{
    if (key == kAppMacroGroups)
        removeFromMacroGroupsAtIndex(index);
    else if (key == kAppSmartGroups)
        removeFromSmartGroupsAtIndex(index);
    else if (key == kAppMacros)
        removeFromMacrosAtIndex(index);
    else
        return false;
    return true;
}

QVASObjectPtr QVASApplication::NewObjectOfClass(const QString& classKey)
{
    if (classKey == QLatin1String("macroGroup"))
        return std::make_shared<QVASMacroGroup>();
    if (classKey == QLatin1String("smartGroup"))
        return std::make_shared<QVASSmartGroup>();
    if (classKey == QLatin1String("macro"))
        return std::make_shared<QVASMacro>();
    if (classKey == QLatin1String("action"))
        return std::make_shared<QVASAction>();
    if (classKey == QLatin1String("trigger"))
        return std::make_shared<QVASTrigger>();
    if (classKey == QLatin1String("caseEntry"))
        return std::make_shared<QVASCaseEntry>();
    // The lists of if and try actions come with their action.
    if (classKey == QLatin1String("actionList"))
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("cannot create raw action lists"));
    return nullptr;
}

QString QVASApplication::DefaultCollectionOf(const QVASScriptingObject& object)
{
    if (object.classKey() == QLatin1String("macroGroup"))
        return kAppMacroGroups;
    if (object.classKey() == QLatin1String("smartGroup"))
        return kAppSmartGroups;
    // The application holds no actions: a new one needs a place among a holder's.
    if (object.classKey() == QLatin1String("action"))
        return QStringLiteral("actions");
    if (object.classKey() == QLatin1String("trigger"))
        return QStringLiteral("triggers");
    if (object.classKey() == QLatin1String("caseEntry"))
        return QStringLiteral("caseEntries");
    return kAppMacros;
}
