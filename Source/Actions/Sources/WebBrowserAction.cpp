#include "Actions/Sources/WebBrowserAction.h"

#include "Actions/Sources/AsyncNSTask.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVQuoting.h"

QString WebBrowserAction::JavaScriptWithVariables(int32_t syntax, const QStringList& includedVariables,
                                                  const QString& script)
{
    const bool modern = syntax != 0;
    const bool all = includedVariables == AsyncNSTask::IncludeAllVariables();
    QString result = modern ? QStringLiteral("(function () { \n var qvvar = { \n ")
                            : QStringLiteral("{\n document.qvvar = {};\n");
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    for (const QString& variable : QVVariables::List(scope, QVVariables::IncludeLocalVariables::Yes))
    {
        if (QVVariables::IsPasswordVariable(variable))
            continue;
        if (!all && !includedVariables.contains(variable, Qt::CaseInsensitive))
            continue;
        const QString value = QVVariables::GetEither(scope, variable, QVVariables::ConcealPasswords::Yes,
                                                     QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No)
                                  .value_or(QString());
        const QString property = QString(variable).replace(QLatin1Char(' '), QLatin1Char('_'));
        if (modern)
            result += qvr::qvr_javaScriptQuotedArgument(property) + QStringLiteral(" : ") +
                      qvr::qvr_javaScriptQuotedArgument(value) + QStringLiteral(", \n");
        else
            result += QStringLiteral("document.qvvar.") + property + QStringLiteral(" = ") +
                      qvr::qvr_javaScriptQuotedArgument(value) + QStringLiteral(";\n");
    }
    if (modern)
        result += QStringLiteral("} \n") + script + QStringLiteral("\n })() \n");
    else
        result += QStringLiteral("undefined; \n } \n") + script;
    return result;
}
