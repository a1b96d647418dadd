#include "App/Scripting/QVASCommands.h"

#include <typeinfo>

#include "MFramework/QVScriptCommand.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kToLocationKey = QStringLiteral("ToLocation");

bool CommandsConforms(QVASScriptingObject* object, qvr::QVASProtocol protocol)
{
    return protocol == qvr::QVASProtocol::Move ? dynamic_cast<QVASMoveProtocol*>(object) != nullptr
                                               : dynamic_cast<QVASDuplicateProtocol*>(object) != nullptr;
}

void CommandsFail(const char* text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QString::fromUtf8(text));
}

void CommandsLog(const char* what)
{
    const QVScriptCommand* command = QVScriptCommand::currentCommand();
    if (!command)
        return;
    QVLog("ScriptCommand", "%s: direct parameter %@, arguments %@", what, command->directParameter(),
          command->arguments());
}

// The destination, when the command has one; false after setting the error.
bool CommandsDestination(std::optional<QVASSpecifier::Location>& location, bool required)
{
    const QVScriptCommand* command = QVScriptCommand::currentCommand();
    const QVariant argument = command ? command->argument(kToLocationKey) : QVariant();
    if (!argument.isValid() && !required)
        return true;
    if (!QVASSpecifier::IsSpecifier(argument) || !argument.toMap().contains(QStringLiteral("position")))
    {
        CommandsFail("A positional destination (“to” a place before, after, at the beginning or at the end) was "
                     "expected. Please report this problem.");
        return false;
    }
    location = QVASSpecifier::EvaluateLocation(argument);
    if (!location)
        return false;
    QVLog("ScriptCommand", "Destination: container %@, key %@, index %lld, replacing %d",
          location->container ? location->container->description() : QStringLiteral("application"), location->key,
          (long long)location->insertionIndex, int(location->isReplacing()));
    return true;
}
} // namespace

std::optional<QVASObjectList> qvr::qvr_evaluatedReceiversArrayConformingTo(QVASProtocol protocol)
{
    const QVScriptCommand* command = QVScriptCommand::currentCommand();
    // The application is the receiver of every bus call: the direct parameter names the objects.
    const QVariant direct = command ? command->directParameter() : QVariant();
    if (!direct.isValid())
    {
        CommandsFail("cannot use this unknown object [1]");
        return std::nullopt;
    }
    const QVariantList items = direct.typeId() == QMetaType::QVariantList ? direct.toList() : QVariantList{direct};
    QVASObjectList receivers;
    // One reference to one object is the receiver itself; anything else is a set.
    bool single = direct.typeId() != QMetaType::QVariantList;
    for (const QVariant& item : items)
    {
        // Anything that is not a reference is dropped, as an evaluation that gives no object.
        if (!QVASSpecifier::IsSpecifier(item))
            continue;
        const std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(item);
        if (!evaluated)
            return std::nullopt;
        single = single && !evaluated->isList;
        receivers.insert(receivers.end(), evaluated->objects.begin(), evaluated->objects.end());
    }
    QVLog("ScriptCommand", "Evaluated receivers: %lu", (unsigned long)receivers.size());
    for (const QVASObjectPtr& receiver : receivers)
        if (!CommandsConforms(receiver.get(), protocol) || typeid(*receiver) != typeid(*receivers.front()))
        {
            CommandsFail(single ? "cannot use this kind of object" : "cannot use this set of objects");
            return std::nullopt;
        }
    if (receivers.empty())
    {
        CommandsFail("no objects that can be used [1]");
        return std::nullopt;
    }
    return receivers;
}

QVariant QVASMoveCommand::performDefaultImplementation()
{
    CommandsLog("Move");
    const std::optional<QVASObjectList> receivers =
        qvr::qvr_evaluatedReceiversArrayConformingTo(qvr::QVASProtocol::Move);
    if (!receivers)
        return QVariant();
    std::optional<QVASSpecifier::Location> location;
    if (!CommandsDestination(location, true))
        return QVariant();
    return dynamic_cast<QVASMoveProtocol*>(receivers->front().get())->handleMove(*receivers, *location);
}

QVariant QVASDuplicateCommand::performDefaultImplementation()
{
    CommandsLog("Duplicate");
    const std::optional<QVASObjectList> receivers =
        qvr::qvr_evaluatedReceiversArrayConformingTo(qvr::QVASProtocol::Duplicate);
    if (!receivers)
        return QVariant();
    std::optional<QVASSpecifier::Location> location;
    if (!CommandsDestination(location, false))
        return QVariant();
    return dynamic_cast<QVASDuplicateProtocol*>(receivers->front().get())->handleDuplicate(*receivers, location);
}
