#include "App/Scripting/QVASDisabledGroupHolder.h"

#include "App/Scripting/QVASApplication.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "XCAF/XErrorHandler.h"

QVASDisabledGroupHolder::QVASDisabledGroupHolder()
    : QVASScriptingObject(QStringLiteral("Disabled Macro Group Holder"), QStringLiteral("Disabled Group Holder"))
{
    QVLog("AppleScriptAll", "Made %@", description());
}

QString QVASDisabledGroupHolder::description() const
{
    return QVFormat("<QVASDisabledGroupHolder named %@ with UID %@>", name(), uniqueID());
}

std::optional<QVariant> QVASDisabledGroupHolder::valueForProperty(const QString& key)
{
    if (key == QLatin1String("selected"))
        return QVariant(MacrosWindowAppleScript::IsDisabledMacroGroupHolderSelected());
    return QVASScriptingObject::valueForProperty(key);
}

void QVASDisabledGroupHolder::handleSelectCommand(const QVariant& directParameter)
{
    QVASApplication::Shared()->setValueForProperty(QStringLiteral("selection"), directParameter);
}
