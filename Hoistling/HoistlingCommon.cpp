#include "HoistlingCommon.h"

#include <QList>

const QList<HoistlingCommon::Command>& HoistlingCommon::CommandInfo()
{
    static const QList<Command> table{
        {QStringLiteral("replaceApplication:withDownloadedApplication:at:authorization:withReply:"),
         QStringLiteral("com.tollmere.quavrel.Hoistling.replaceApplication"), QStringLiteral("allow"),
         QStringLiteral("Quavrel Upgrade Helper is trying to upgrade Quavrel with the new version.")},
    };
    return table;
}

std::optional<QString> HoistlingCommon::AuthorizationRightForCommand(const QString& command)
{
    for (const Command& entry : CommandInfo())
        if (entry.command == command)
            return entry.rightName;
    return std::nullopt;
}

void HoistlingCommon::EnumerateRights(
    const std::function<void(const QString& name, const QString& rule, const QString& description)>& block)
{
    for (const Command& entry : CommandInfo())
        block(entry.rightName, entry.rightDefault, entry.rightDescription);
}
