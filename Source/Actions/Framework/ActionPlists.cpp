#include "Actions/Framework/ActionPlists.h"

#include <algorithm>

#include "Actions/Framework/HActionList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

QVResult<void> ActionPlists::GetStringActionPlist(const QString& text, HActionList& actions)
{
    const QString missing = QStringLiteral("a script must be specified");
    const QByteArray bytes = text.toUtf8();
    if (text.trimmed().isEmpty() || bytes.isEmpty())
        return QVFailure(missing);
    const QVResult<QVariant> root = PlistFromData(bytes);
    if (!root)
        return QVFailure(missing);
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
        // run something other than what was asked. An empty array asks for nothing.
        if (loaded.Count() != array->size())
            return QVFailure(QStringLiteral("incorrect action array XML"));
        for (auto& action : loaded)
            actions.AppendAction(std::move(action));
        return {};
    }
    if (PlistIsDictionary(*root))
    {
        try
        {
            std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(*root);
            if (!action)
                return QVFailure(QStringLiteral("invalid action XML"));
            actions.AppendAction(std::move(action));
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

const QString& ActionPlists::ActionArrayType()
{
    static const QString type = QStringLiteral("com.tollmere.quavrel.actionarray");
    return type;
}

bool ActionPlists::StringIsActionPlist(const QString& text)
{
    if (text.isEmpty() || !text.startsWith(u'<'))
        return false;
    static const char* const kStarts[] = {"<?xml", "<!DOCTYPE", "<plist", "<array", "<dict"};
    if (std::none_of(std::begin(kStarts), std::end(kStarts),
                     [&](const char* start) { return text.startsWith(QLatin1String(start)); }))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaximumPasteboardBytes)
        return false;
    const QVResult<QVariant> root = PlistFromData(bytes);
    if (!root)
        return false;
    const auto isAction = [](const QVariant& value) {
        const std::optional<QVariantMap> dictionary = PlistDictionary(value);
        return dictionary && dictionary->contains(QStringLiteral("MacroActionType"));
    };
    if (const std::optional<QVariantList> array = PlistArray(*root))
        return !array->isEmpty() && isAction(array->first());
    return isAction(*root);
}

