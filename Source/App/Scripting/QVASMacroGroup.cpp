#include "App/Scripting/QVASMacroGroup.h"

#include <algorithm>
#include <vector>

#include "App/Scripting/QVASMacro.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

QVASMacroGroup::QVASMacroGroup()
{
    QVLog("AppleScriptAll", "Made %@", description());
}

QString QVASMacroGroup::description() const
{
    return QVFormat("<QVASMacroGroup named %@ with UID %@>", name(), uniqueID());
}

std::optional<QVariant> QVASMacroGroup::ownValueForProperty(const QString& key, const MMacroGroup* group)
{
    const auto xml = [&](const std::optional<QString>& field, QString (MMacroGroup::*getter)() const) {
        return QVariant(group ? (group->*getter)() : field.value_or(QString()));
    };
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
    if (key == QLatin1String("groupXml"))
        return QVariant(group ? group->GetGroupXML() : QString());
    if (key == QLatin1String("size"))
        return QVariant(qint64(group ? group->GetSize() : 0));
    return std::nullopt;
}

bool QVASMacroGroup::setOwnValueForProperty(const QString& key, const QVariant& value)
{
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isBool = value.typeId() == QMetaType::Bool;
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

void QVASMacroGroup::applyDetachedSettings(MMacroGroup& group) const
{
    group.SetIsActive(mEnabled);
    group.SetDisabledForThisMac(mDisabledOnThisMac);
    if (mAvailableApplicationXml)
        group.SetAvailableApplicationXML(*mAvailableApplicationXml);
    if (mAvailableWindowXml)
        group.SetAvailableWindowXML(*mAvailableWindowXml);
    if (mActivationXml)
        group.SetActivationXML(*mActivationXml);
    if (mDisplayInMenuBarXml)
        group.SetDisplayInMenuBarXML(*mDisplayInMenuBarXml);
}

void QVASMacroGroup::collectMacros(const MMacroGroup& group, QVASObjectList& objects)
{
    std::vector<MMacro*> macros;
    group.GetEveryMacro(macros);
    std::stable_sort(macros.begin(), macros.end(),
                     [](const MMacro* a, const MMacro* b) { return MMacro::CompareAlphabetically(a, b) < 0; });
    objects.reserve(macros.size());
    for (const MMacro* macro : macros)
    {
        auto object = std::make_shared<QVASMacro>(*macro);
        object->attachToGroup(self());
        objects.push_back(std::move(object));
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
