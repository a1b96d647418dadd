#include "App/Scripting/QVASMacro.h"

#include <set>

#include "App/Scripting/QVASApplication.h"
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

namespace
{
bool QVASMacroIsDate(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

bool QVASMacro::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("modificationDate"))
    {
        if (!QVASMacroIsDate(value))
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
