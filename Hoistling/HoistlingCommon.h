// The privileged commands and the right each needs. Here the right is the polkit action that
// pkexec asks for (Resources/Polkit/com.tollmere.quavrel.Hoistling.policy); there is nothing to
// set up or remove at run time, the action is installed with the program by a root install.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class HoistlingCommon
{
public:
    struct Command
    {
        QString command;
        QString rightName;
        QString rightDefault;
        QString rightDescription;
    };
    static const QList<Command>& CommandInfo();
    static std::optional<QString> AuthorizationRightForCommand(const QString& command);
    static void EnumerateRights(const std::function<void(const QString& name, const QString& rule, const QString& description)>& block);
};
