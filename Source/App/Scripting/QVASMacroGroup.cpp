#include "App/Scripting/QVASMacroGroup.h"

#include <algorithm>
#include <set>

#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASMacro.h"
#include "App/Scripting/QVASUtilities.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kGroupUpdateTitle = QStringLiteral("AppleScript Update Macro Group");
const QString kGroupAddTitle = QStringLiteral("AppleScript Add Macro Groups");
} // namespace

QVASMacroGroup::QVASMacroGroup()
{
    QVLog("AppleScriptAll", "Made %@", description());
}

QVASMacroGroup::QVASMacroGroup(const MMacroGroup& group) : QVASGroupObject(group.GetName(), group.GetUID()) {}

QString QVASMacroGroup::description() const
{
    return QVFormat("<QVASMacroGroup named %@ with UID %@>", name(), uniqueID());
}

MMacroGroup* QVASMacroGroup::macroGroup() const
{
    return MMacroSerializedObject::FindMacroGroupByUID(uniqueID());
}

void QVASMacroGroup::madeChange(const std::function<void(MMacroGroup&)>& block)
{
    QVAssertMainThread();
    if (!hasContainer())
        return;
    MMacroGroup* group = macroGroup();
    if (!group)
    {
        XErrorBeep("Could not find Macro Group for AppleScript Update");
        return;
    }
    block(*group);
    QVASApplication::Commit(kGroupUpdateTitle, MacrosWindowChange(kMacrosWindowChangeGroupsChanged, group));
}

std::optional<QVariant> QVASMacroGroup::valueForProperty(const QString& key)
{
    const MMacroGroup* group = hasContainer() ? macroGroup() : nullptr;
    const auto xml = [&](const std::optional<QString>& field, QString (MMacroGroup::*getter)() const) {
        return QVariant(group ? (group->*getter)() : field.value_or(QString()));
    };
    if (key == QLatin1String("name"))
        return QVariant(group ? group->GetName() : name());
    if (key == QLatin1String("uniqueID"))
        return QVariant(uniqueID());
    if (key == QLatin1String("enabled"))
        return QVariant(group ? group->IsActive() : mEnabled);
    if (key == QLatin1String("disabledOnThisMac"))
        return QVariant(group ? group->IsDisabledForThisMac() : mDisabledOnThisMac);
    if (key == QLatin1String("availableApplicationXml"))
        return xml(mAvailableApplicationXml, &MMacroGroup::GetAvailableApplicationXML);
    if (key == QLatin1String("availableWindowXml"))
        return xml(mAvailableWindowXml, &MMacroGroup::GetAvailableWindowXML);
    if (key == QLatin1String("activationXml"))
        return xml(mActivationXml, &MMacroGroup::GetActivationXML);
    if (key == QLatin1String("displayInMenuBarXml"))
        return xml(mDisplayInMenuBarXml, &MMacroGroup::GetDisplayInMenuBarXML);
    if (key == QLatin1String("xml"))
        return QVariant(group ? group->GetXML() : QString());
    if (key == QLatin1String("groupXml"))
        return QVariant(group ? group->GetGroupXML() : QString());
    if (key == QLatin1String("size"))
        return QVariant(qint64(group ? group->GetSize() : 0));
    if (key == QLatin1String("creationDate"))
        return DetachedDate(mCreationDate, group ? std::optional<double>(group->CreationTime()) : std::nullopt);
    if (key == QLatin1String("modificationDate"))
        return DetachedDate(mModificationDate,
                         group ? std::optional<double>(group->GetModificationTime()) : std::nullopt);
    if (key == QLatin1String("selected"))
        return QVariant(group && MacrosWindowAppleScript::IsSelected(uniqueID()));
    return std::nullopt;
}

bool QVASMacroGroup::setValueForProperty(const QString& key, const QVariant& value)
{
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isBool = value.typeId() == QMetaType::Bool;
    if (key == QLatin1String("name"))
    {
        if (!isText)
            return ReportCannotEvaluate();
        setName(value.toString());
        madeChange([text = value.toString()](MMacroGroup& group) { group.SetName(text); });
        return true;
    }
    if (key == QLatin1String("enabled") || key == QLatin1String("disabledOnThisMac"))
    {
        if (!isBool)
            return ReportCannotEvaluate();
        const bool flag = value.toBool();
        if (key == QLatin1String("enabled"))
        {
            mEnabled = flag;
            madeChange([flag](MMacroGroup& group) { group.SetIsActive(flag); });
        }
        else
        {
            mDisabledOnThisMac = flag;
            madeChange([flag](MMacroGroup& group) { group.SetDisabledForThisMac(flag); });
        }
        return true;
    }
    struct XmlProperty
    {
        const char* key;
        std::optional<QString> QVASMacroGroup::*field;
        void (MMacroGroup::*setter)(const QString&);
    };
    static const XmlProperty kXmlProperties[] = {
        {"availableApplicationXml", &QVASMacroGroup::mAvailableApplicationXml, &MMacroGroup::SetAvailableApplicationXML},
        {"availableWindowXml", &QVASMacroGroup::mAvailableWindowXml, &MMacroGroup::SetAvailableWindowXML},
        {"activationXml", &QVASMacroGroup::mActivationXml, &MMacroGroup::SetActivationXML},
        {"displayInMenuBarXml", &QVASMacroGroup::mDisplayInMenuBarXml, &MMacroGroup::SetDisplayInMenuBarXML},
    };
    for (const XmlProperty& property : kXmlProperties)
        if (key == QLatin1String(property.key))
        {
            if (!isText)
                return ReportCannotEvaluate();
            this->*property.field = value.toString();
            madeChange([setter = property.setter, text = value.toString()](MMacroGroup& group) { (group.*setter)(text); });
            return true;
        }
    return false;
}

void QVASMacroGroup::insertYourself()
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return;
    MMacroInsertion::Start();
    auto group = std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Macros"), QVariantList()}});
    group->SetName(name());
    // Dates read while detached are not the group's: it is made now.
    group->SetTimesIfNotSet();
    group->SetIsActive(mEnabled);
    group->SetDisabledForThisMac(mDisabledOnThisMac);
    if (mAvailableApplicationXml)
        group->SetAvailableApplicationXML(*mAvailableApplicationXml);
    if (mAvailableWindowXml)
        group->SetAvailableWindowXML(*mAvailableWindowXml);
    if (mActivationXml)
        group->SetActivationXML(*mActivationXml);
    if (mDisplayInMenuBarXml)
        group->SetDisplayInMenuBarXML(*mDisplayInMenuBarXml);
    if (!MMacroSerializedObject::FindObjectByUID(uniqueID()))
        group->SetUID(uniqueID());
    else
        setUniqueID(group->GetUID());
    MMacroGroup* inserted = group.get();
    domain->InsertMacroGroup(std::move(group));
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{inserted});
    QVASApplication::Commit(kGroupAddTitle, MacrosWindowChange(kMacrosWindowChangeGroupsAdded, inserted));
    mMacros.reset();
}

void QVASMacroGroup::removeYourself()
{
    MMacroGroup* group = macroGroup();
    MMacroDomain* domain = MMacroDomain::Get();
    if (!group || !domain)
        return;
    // The domain refuses the default group; the step is committed all the same.
    domain->DeleteMacroGroupEntry(group);
    QVASApplication::Commit(QStringLiteral("AppleScript Delete Macro Group"),
                            MacrosWindowChange(kMacrosWindowChangeGroupsDeleted));
}

void QVASMacroGroup::lazySetupMacros()
{
    if (mMacros)
        return;
    mMacros.emplace();
    const MMacroGroup* group = macroGroup();
    if (!group)
        return;
    std::vector<MMacro*> macros;
    group->GetEveryMacro(macros);
    std::stable_sort(macros.begin(), macros.end(),
                     [](const MMacro* a, const MMacro* b) { return MMacro::CompareAlphabetically(a, b) < 0; });
    mMacros->reserve(macros.size());
    for (const MMacro* macro : macros)
    {
        auto object = std::make_shared<QVASMacro>(*macro);
        object->attachToGroup(self());
        mMacros->push_back(std::move(object));
    }
}

bool QVASMacroGroup::insertElement(const QString& key, const QVASObjectPtr& object)
{
    if (key != kMacrosKey)
        return false;
    const std::shared_ptr<QVASMacro> macro = std::dynamic_pointer_cast<QVASMacro>(object);
    if (!macro)
    {
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("cannot insert not a macro"));
        return true;
    }
    lazySetupMacros();
    mMacros->push_back(macro);
    macro->attachToGroup(self());
    madeChange([&macro](MMacroGroup& group) { macro->insertYourselfIn(group); });
    return true;
}

bool QVASMacroGroup::removeElementAtIndex(const QString& key, qint64 index)
{
    if (key != kMacrosKey)
        return false;
    if (!mMacros || index < 0 || index >= qint64(mMacros->size()))
    {
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError,
                                   mMacros ? QStringLiteral("macro index too large, which should never happen")
                                           : QStringLiteral("macro delete requested but no cached array of macros, help!"));
        return true;
    }
    const QVASObjectPtr macro = (*mMacros)[size_t(index)];
    mMacros->erase(mMacros->begin() + index);
    static_cast<QVASMacro*>(macro.get())->removeYourself();
    return true;
}

QVariant QVASMacroGroup::handleDuplicate(const QVASObjectList& receivers,
                                         const std::optional<QVASSpecifier::Location>& location)
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (location)
    {
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError,
                                   QStringLiteral("cannot specify destination for duplicating macro groups"));
        return QVariant();
    }
    if (!domain)
        return QVariant();
    MMacroInsertion::Start();
    std::vector<MMacroGroup*> copies;
    for (const QVASObjectPtr& receiver : receivers)
    {
        const MMacroGroup* group = static_cast<QVASMacroGroup*>(receiver.get())->macroGroup();
        QVAssertText(group, "group");
        if (!group)
            continue;
        std::unique_ptr<MMacroGroup> copy = group->Clone(CloneFor::kInsertion);
        copies.push_back(copy.get());
        domain->InsertMacroGroup(std::move(copy));
    }
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>(copies.begin(), copies.end()));
    QVASApplication::Commit(kGroupAddTitle, MacrosWindowChange(kMacrosWindowChangeGroupsAdded));
    QVariantList specifiers;
    for (const MMacroGroup* copy : copies)
        if (const QVASObjectPtr object = QVASApplication::Shared()->valueInMacroGroupsWithUniqueID(copy->GetUID()))
            specifiers.append(QVASSpecifier::ReplySpecifier(*object));
    return specifiers;
}
