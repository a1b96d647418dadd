#include "MFramework/QVScriptCommand.h"

#include "MFramework/QVBusService.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QVScriptCommand*& CurrentScriptCommand()
{
    static QVScriptCommand* current = nullptr;
    return current;
}
} // namespace

QVScriptCommand::QVScriptCommand(QString name, QVariantMap arguments)
    : mName(std::move(name)), mArguments(std::move(arguments)), mOuter(CurrentScriptCommand())
{
    QVAssertMainThread();
    CurrentScriptCommand() = this;
}

QVScriptCommand::~QVScriptCommand()
{
    CurrentScriptCommand() = mOuter;
}

QVScriptCommand* QVScriptCommand::currentCommand()
{
    return CurrentScriptCommand();
}

QVariant QVScriptCommand::directParameter() const
{
    return mArguments.value(kBusDirectKey);
}

void QVScriptCommand::setScriptError(int number, const std::optional<QString>& text)
{
    if (mErrorNumber != 0)
        return;
    mErrorNumber = number;
    mErrorText = text.value_or(QString());
}

void qvr::qvr_returnScriptError(int number, const std::optional<QString>& message)
{
    QVScriptCommand* command = QVScriptCommand::currentCommand();
    QVLog("AppleScript", "Script error %d in %@: %@", number,
          command ? command->name() : QStringLiteral("no command"), message.value_or(QString()));
    if (command)
        command->setScriptError(number, message);
}
