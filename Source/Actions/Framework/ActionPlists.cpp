#include "Actions/Framework/ActionPlists.h"

#include "Actions/Framework/HActionList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

QVResult<void> ActionPlists::GetStringActionPlist(const QString& text, HActionList& actions)
{
    if (text.trimmed().isEmpty())
        return QVFailure(QStringLiteral("a script must be specified"));
    const QVResult<QVariant> root = PlistFromData(text.toUtf8());
    if (!root)
        return QVFailure(QStringLiteral("invalid action XML"));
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
            return QVFailure(QStringLiteral("incorrect action array XML"));
        for (auto& action : loaded)
            actions.AppendAction(std::move(action));
        return {};
    }
    if (PlistIsDictionary(*root))
    {
        try
        {
            actions.AppendAction(HBaseAction::CreateFromPropertyList(*root));
            return {};
        }
        catch (const XException&)
        {
            return QVFailure(QStringLiteral("incorrect action XML"));
        }
    }
    return QVFailure(QStringLiteral("unknown action XML"));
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
