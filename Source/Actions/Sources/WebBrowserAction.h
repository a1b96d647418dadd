// The operations JavaScript callers share: the prelude that lets a script see the macro's
// variables (the automation interpreter, browser pages, custom prompts and the script condition).
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

class WebBrowserAction
{
public:
    // `script` wrapped in the variables prelude, read in the scope of the executing macro.
    // Modern syntax (any non-zero `syntax`): the script is the body of a function that sees the
    // object qvvar; classic: the variables are properties of document.qvvar. Password variables
    // are never included, whatever `includedVariables` names. Main thread.
    static QString JavaScriptWithVariables(int32_t syntax, const QStringList& includedVariables,
                                           const QString& script);
};
