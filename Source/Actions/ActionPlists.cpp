#include "Actions/ActionPlists.h"

#include "Actions/HActionList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

bool ActionPlists::GetStringActionPlist(const QString& text, HActionList& actions, QString& error)
{
    if (text.trimmed().isEmpty())
    {
        error = QStringLiteral("a script must be specified");
        return false;
    }
    const std::optional<QVariant> root = PlistFromData(text.toUtf8());
    if (!root)
    {
        error = QStringLiteral("invalid action XML");
        return false;
    }
    if (const auto array = PlistArray(*root))
    {
        HActionList loaded;
        try
        {
            loaded.LoadActionsFromPropertyList(*root);
        }
        catch (const XException&)
        {
        }
        // The list skips elements it cannot understand; running what is left of a script would
        // run something other than what was asked.
        if (loaded.Count() != array->size() || array->isEmpty())
        {
            error = QStringLiteral("incorrect action array XML");
            return false;
        }
        for (auto& action : loaded)
            actions.AppendAction(std::move(action));
        return true;
    }
    if (PlistIsDictionary(*root))
    {
        try
        {
            actions.AppendAction(HBaseAction::CreateFromPropertyList(*root));
            return true;
        }
        catch (const XException&)
        {
            error = QStringLiteral("incorrect action XML");
            return false;
        }
    }
    error = QStringLiteral("unknown action XML");
    return false;
}

bool ActionPlists::StartsWithActionXML(const QString& text)
{
    static const QLatin1String kPrefixes[] = {QLatin1String("<dict>"), QLatin1String("<array>"),
                                              QLatin1String("<plist"), QLatin1String("<?xml")};
    for (const auto& prefix : kPrefixes)
        if (text.startsWith(prefix))
            return true;
    return false;
}
