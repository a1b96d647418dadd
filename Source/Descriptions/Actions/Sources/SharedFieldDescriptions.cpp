#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"

#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/QVFormat.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace SharedFieldDescriptions
{
QString GetDisplayHTMLContent(const StyledTextSource& text)
{
    if (text.IsStyled())
        return HBaseActionDescription::UserTextForHTML(text.CopyMutableAttributedString(), false);
    return HBaseActionDescription::UserTextForHTML(text.GetString(), false);
}

QString GetActionExtraHTML(const MacrosAllowed& macros, int whenEmpty)
{
    QString first = QStringLiteral("Some");
    if (macros.mUIDs.isEmpty())
        first = whenEmpty == 0 ? QStringLiteral("No") : whenEmpty == 1 ? QStringLiteral("All") : QStringLiteral("Some");
    const int rule = int(macros.mAllowed);
    const QString ruleName =
        rule >= 0 && rule < MacrosAllowed::kTypeCount ? QString::fromLatin1(MacrosAllowed::kMacrosAllowedTypeNames[rule])
                                                      : QStringLiteral("Normal");
    const QString line = qvr::localized(QStringLiteral("MacrosAllowed") + first + ruleName + QStringLiteral("HTML"));
    QVariantList items;
    for (const QVariant& uid : macros.mUIDs)
    {
        if (uid.typeId() != QMetaType::QString)
            continue;
        const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(uid.toString());
        if (!object)
            continue;
        QVariantMap item{{QStringLiteral("name"), object->GetName()}};
        if (const std::optional<QVImage> icon = object->GetXIcon().GetImageForDisplay())
            item.insert(QStringLiteral("icon"), MyTemplateFilters::ImageValue(*icon));
        items << item;
    }
    static const QString text = QStringLiteral(
        "{{ line }}<br />\n{% if macros.@count > 0 %}<ul class=\"IconList\">\n{% for macro in macros %}"
        "<li><img src={{ macro.icon | inlineimage: 16 }} width=\"16\" height=\"16\" />"
        "<span class=\"IconTitle\">{{ macro.name | htmlencode }}</span></li>\n{% /for %}</ul>\n{% /if %}");
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
        text, {{QStringLiteral("line"), line}, {QStringLiteral("macros"), items}});
}

QString GetActionExtraResults(const DisplayResults::Data& data)
{
    return GetActionExtraResults(data, false, false, false);
}

QString GetActionExtraResults(const DisplayResults::Data& data, bool trim, bool standardError)
{
    return GetActionExtraResults(data, true, trim, standardError);
}

QString GetActionExtraResults(const DisplayResults::Data& data, bool showDetails, bool trim, bool standardError)
{
    const int kind = int(data.GetKind());
    const QString kindName = kind >= 0 && kind < kDisplayResultsKindCount
                                 ? QString::fromLatin1(kDisplayResultsKindNames[kind])
                                 : QStringLiteral("None");
    QString format = qvr::localized(QStringLiteral("ExecuteBaseScriptResult") + kindName);
    // The kinds that name a place keep a second placeholder, escaped in the first step, for it.
    if (format.contains(QLatin1String("%@")))
    {
        if (showDetails)
            format = QVFormat(format, qvr::localized(QVFormat("ExecuteBaseScriptResultTrim%dStdErr%d", int(trim),
                                                              int(standardError))));
        else
            format = QVFormat(format, qvr::localized(QStringLiteral("ExecuteBaseScriptResultResults")));
    }
    switch (data.GetKind())
    {
    case kDisplayResultsVariable:
    case kDisplayResultsAppendVar:
        return QVFormat(format, data.GetVariable());
    case kDisplayResultsClipboard:
        return QVFormat(format, data.GetClipboardTarget().GetDisplayName());
    case kDisplayResultsFile:
        return QVFormat(format, data.GetSaveToPath());
    default:
        return format;
    }
}

QString Render(const QString& text, const QVariantMap& values)
{
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, values);
}

QVariant SwatchValue(const std::optional<QColor>& colour)
{
    if (!colour || !colour->isValid())
        return QVariant();
    return MyTemplateFilters::ImageValue(qvr::imageWithSwatch(QVColor(*colour)));
}
} // namespace SharedFieldDescriptions
