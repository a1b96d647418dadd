#include "EditorKit/EditorCommands.h"

#include <QHash>

namespace
{
QHash<QByteArray, EditorCommands::Command>& Commands()
{
    static QHash<QByteArray, EditorCommands::Command> commands;
    return commands;
}
} // namespace

void EditorCommands::Set(const QByteArray& action, Command command)
{
    if (command.perform)
        Commands().insert(action, std::move(command));
    else
        Commands().remove(action);
}

const EditorCommands::Command* EditorCommands::Find(const QByteArray& action)
{
    const auto it = Commands().constFind(action);
    return it == Commands().constEnd() ? nullptr : &*it;
}
