#include "Engine/QVASVariable.h"

#include "XCAF/XErrorHandler.h"

void QVASVariable::setValue(const QString& value, QVVariables::WriteCompletion done)
{
    QVLog("AppleScript", "QVASVariable setValue %@", name());
    if (mValue != value)
        mValue = value;
    const std::optional<QString> valid = QVVariables::ValidVariable(name());
    if (valid && QVVariables::Set(QVVariables::kNullInstance, *valid, value, QVVariables::kFromEngineAppleScript, done))
        return;
    if (done)
        done(!valid);
}

void QVASVariable::readInitialVariableValue()
{
    QVLog("AppleScript", "QVASVariable readInitialVariableValue %@", name());
    if (!mValue && QVVariables::ValidVariable(name()))
        mValue = QVVariables::GetConcealPassword(QVVariables::kNullInstance, name());
}

QString QVASVariable::description() const
{
    return QVFormat("<Variable named %@ with UID %@ and value %@>", name(), uniqueID(), value());
}
