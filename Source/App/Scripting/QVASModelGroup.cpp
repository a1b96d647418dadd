#include "App/Scripting/QVASModelGroup.h"

#include <set>
#include <vector>

#include "App/Scripting/QVASApplication.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

template <typename Group> struct QVASModelGroup<Group>::Kind
{
    Group* (*find)(const QString& uid);
    void (MMacroDomain::*insert)(std::unique_ptr<Group>);
    QVASObjectPtr (QVASApplication::*objectWithUID)(const QString& uid);
    QString classKey;
    // The one list key a new model group is made with.
    QString emptyListKey;
    QString updateTitle;
    QString addTitle;
    QString deleteTitle;
    MacrosWindowChangeType changed;
    MacrosWindowChangeType added;
    MacrosWindowChangeType deleted;
    const char* notFound;
    const char* duplicateWithDestination;
    // Kept word for word: the log is searched for it.
    const char* missingOnDuplicate;
    // What a script that adds or removes macros is told, where it may not.
    const char* cannotInsert;
    const char* cannotRemove;
};

template <>
const QVASModelGroup<MMacroGroup>::Kind QVASModelGroup<MMacroGroup>::kKind{
    &MMacroSerializedObject::FindMacroGroupByUID,
    &MMacroDomain::InsertMacroGroup,
    &QVASApplication::valueInMacroGroupsWithUniqueID,
    QStringLiteral("macroGroup"),
    QStringLiteral("Macros"),
    QStringLiteral("AppleScript Update Macro Group"),
    QStringLiteral("AppleScript Add Macro Groups"),
    QStringLiteral("AppleScript Delete Macro Group"),
    kMacrosWindowChangeGroupsChanged,
    kMacrosWindowChangeGroupsAdded,
    kMacrosWindowChangeGroupsDeleted,
    "Could not find Macro Group for AppleScript Update",
    "cannot specify destination for duplicating macro groups",
    "group",
    nullptr,
    nullptr,
};

template <>
const QVASModelGroup<MMacroSmartGroup>::Kind QVASModelGroup<MMacroSmartGroup>::kKind{
    &MMacroSerializedObject::FindMacroSmartGroupByUID,
    &MMacroDomain::InsertMacroSmartGroup,
    &QVASApplication::valueInSmartGroupsWithUniqueID,
    QStringLiteral("smartGroup"),
    QStringLiteral("SearchStrings"),
    QStringLiteral("AppleScript Update Smart Group"),
    QStringLiteral("AppleScript Add Smart Groups"),
    QStringLiteral("AppleScript Delete Smart Group"),
    kMacrosWindowChangeSmartGroupSearchChanged,
    kMacrosWindowChangeSmartGroupsAdded,
    kMacrosWindowChangeSmartGroupsDeleted,
    "Could not find Smart Group for AppleScript Update",
    "cannot specify destination for duplicating smart groups",
    "smartGroup",
    "cannot insert macros in to Smart Macro Groups",
    "cannot remove macros from a Smart Macro Groups",
};

template <typename Group> QVASModelGroup<Group>::QVASModelGroup() = default;

template <typename Group>
QVASModelGroup<Group>::QVASModelGroup(const Group& group) : QVASGroupObject(group.GetName(), group.GetUID())
{
}

template <typename Group> Group* QVASModelGroup<Group>::modelGroup() const
{
    return kKind.find(uniqueID());
}

template <typename Group> QString QVASModelGroup<Group>::classKey() const
{
    return kKind.classKey;
}

template <typename Group> bool QVASModelGroup<Group>::insertElement(const QString& key, const QVASObjectPtr&)
{
    if (key != kMacrosKey)
        return false;
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QString::fromUtf8(kKind.cannotInsert));
    return true;
}

template <typename Group> bool QVASModelGroup<Group>::removeElementAtIndex(const QString& key, qint64)
{
    if (key != kMacrosKey)
        return false;
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QString::fromUtf8(kKind.cannotRemove));
    return true;
}

template <typename Group> void QVASModelGroup<Group>::lazySetupMacros()
{
    if (mMacros)
        return;
    mMacros.emplace();
    if (const Group* group = modelGroup())
        collectMacros(*group, *mMacros);
}

template <typename Group> void QVASModelGroup<Group>::madeChange(const std::function<void(Group&)>& block)
{
    QVAssertMainThread();
    if (!hasContainer())
        return;
    Group* group = modelGroup();
    if (!group)
    {
        XErrorBeep(kKind.notFound);
        return;
    }
    block(*group);
    QVASApplication::Commit(kKind.updateTitle, MacrosWindowChange(kKind.changed, group));
}

template <typename Group> std::optional<QVariant> QVASModelGroup<Group>::valueForProperty(const QString& key)
{
    const Group* group = hasContainer() ? modelGroup() : nullptr;
    if (key == QLatin1String("name"))
        return QVariant(group ? group->GetName() : name());
    if (key == QLatin1String("uniqueID"))
        return QVariant(uniqueID());
    if (key == QLatin1String("xml"))
        return QVariant(group ? group->GetXML() : QString());
    if (key == QLatin1String("creationDate"))
        return DetachedDate(mCreationDate, group ? std::optional<double>(group->CreationTime()) : std::nullopt);
    if (key == QLatin1String("modificationDate"))
        return DetachedDate(mModificationDate,
                            group ? std::optional<double>(group->GetModificationTime()) : std::nullopt);
    if (key == QLatin1String("selected"))
        return QVariant(group && MacrosWindowAppleScript::IsSelected(uniqueID()));
    return ownValueForProperty(key, group);
}

template <typename Group>
bool QVASModelGroup<Group>::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("name"))
    {
        if (value.typeId() != QMetaType::QString)
            return ReportCannotEvaluate();
        setName(value.toString());
        madeChange([text = value.toString()](Group& group) { group.SetName(text); });
        return true;
    }
    return setOwnValueForProperty(key, value);
}

template <typename Group> void QVASModelGroup<Group>::insertYourself()
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return;
    MMacroInsertion::Start();
    auto group = std::make_unique<Group>(QVariantMap{{kKind.emptyListKey, QVariantList()}});
    group->SetName(name());
    // Dates read while detached are not the group's: it is made now.
    group->SetTimesIfNotSet();
    applyDetachedSettings(*group);
    if (!MMacroSerializedObject::FindObjectByUID(uniqueID()))
        group->SetUID(uniqueID());
    else
        setUniqueID(group->GetUID());
    Group* inserted = group.get();
    (domain->*kKind.insert)(std::move(group));
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{inserted});
    QVASApplication::Commit(kKind.addTitle, MacrosWindowChange(kKind.added, inserted));
    mMacros.reset();
}

template <typename Group> void QVASModelGroup<Group>::removeYourself()
{
    Group* group = modelGroup();
    MMacroDomain* domain = MMacroDomain::Get();
    if (!group || !domain)
        return;
    // The domain refuses the default group; the step is committed all the same.
    domain->DeleteMacroGroupEntry(group);
    QVASApplication::Commit(kKind.deleteTitle, MacrosWindowChange(kKind.deleted));
}

template <typename Group>
QVariant QVASModelGroup<Group>::handleDuplicate(const QVASObjectList& receivers,
                                                const std::optional<QVASSpecifier::Location>& location)
{
    if (location)
    {
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QString::fromUtf8(kKind.duplicateWithDestination));
        return QVariant();
    }
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return QVariant();
    MMacroInsertion::Start();
    std::vector<Group*> copies;
    for (const QVASObjectPtr& receiver : receivers)
    {
        const Group* group = static_cast<QVASModelGroup*>(receiver.get())->modelGroup();
        QVAssertText(group, kKind.missingOnDuplicate);
        if (!group)
            continue;
        std::unique_ptr<Group> copy = group->Clone(CloneFor::kInsertion);
        copies.push_back(copy.get());
        (domain->*kKind.insert)(std::move(copy));
    }
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>(copies.begin(), copies.end()));
    QVASApplication::Commit(kKind.addTitle, MacrosWindowChange(kKind.added));
    QVariantList specifiers;
    for (const Group* copy : copies)
        if (const QVASObjectPtr object = (QVASApplication::Shared().get()->*kKind.objectWithUID)(copy->GetUID()))
            specifiers.append(QVASSpecifier::ReplySpecifier(*object));
    return specifiers;
}

template class QVASModelGroup<MMacroGroup>;
template class QVASModelGroup<MMacroSmartGroup>;
