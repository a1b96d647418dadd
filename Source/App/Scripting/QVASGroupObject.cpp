#include "App/Scripting/QVASGroupObject.h"

#include "App/Scripting/QVASApplication.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"

const QString QVASGroupObject::kMacrosKey = QStringLiteral("macros");

std::optional<QVASObjectList> QVASGroupObject::elements(const QString& key)
{
    if (key != kMacrosKey)
        return std::nullopt;
    lazySetupMacros();
    return *mMacros;
}

void QVASGroupObject::handleSelectCommand(const QVariant& directParameter)
{
    QVASApplication::Shared()->setValueForProperty(QStringLiteral("selection"), directParameter);
}

void QVASGroupObject::handleEditScriptCommand()
{
    if (HasModelGroup())
        MacrosWindowAppleScript::EditMacro(uniqueID());
}
