#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"

#include <mutex>
#include <vector>

#include "Actions/InterfaceControl/AFindImage.h"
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

namespace
{
constexpr double kLargestSummaryImageSide = 512;

// The framed copy of each image a summary showed, so that showing the summary again finds the
// same image and its encoding in the inline-image cache instead of framing and encoding anew.
QVImage FramedForSummary(const QVImage& image)
{
    struct Framed
    {
        QVImage source;
        QVImage framed;
    };
    static std::mutex mutex;
    static std::vector<Framed> kept;
    constexpr size_t kMaximumKept = 1024;
    std::lock_guard lock(mutex);
    for (const Framed& entry : kept)
        if (entry.source.IsSameObject(image))
            return entry.framed;
    if (kept.size() >= kMaximumKept)
        kept.clear();
    kept.push_back({image, qvr::imageForHTMLDisplay(image)});
    return kept.back().framed;
}

// A user's huge picture is shown scaled to fit, keeping its proportions.
QVImage FittedForSummary(const QVImage& image)
{
    const QSizeF size = image.PointSize();
    const double side = std::max(size.width(), size.height());
    if (side <= kLargestSummaryImageSide)
        return image;
    const double scale = kLargestSummaryImageSide / side;
    return image.WithPointSize(QSizeF(std::max(1.0, std::round(size.width() * scale)),
                                      std::max(1.0, std::round(size.height() * scale))));
}
} // namespace

QString GetActionExtraHTML(const ActionImageSource& source)
{
    QString html;
    switch (source.GetType())
    {
    case ActionImageSourceType::Image:
    case ActionImageSourceType::Icon:
    {
        std::optional<QVImage> image;
        if (source.GetType() == ActionImageSourceType::Image)
        {
            if (source.GetImage())
                image = FramedForSummary(*source.GetImage());
        }
        else
            image = source.GetIcon().GetImageForDisplay();
        static const QString text = QStringLiteral(
            "\n{% if image %}<img src={{ image | inlineimage: -1 }} alt=\"Image\" width=\"{{ image | imagewidth }}\" "
            "height=\"{{ image | imageheight }}\" />{% /if %}\n");
        html = Render(text, {{QStringLiteral("image"),
                              image ? MyTemplateFilters::ImageValue(FittedForSummary(*image)) : QVariant()}});
        break;
    }
    case ActionImageSourceType::SystemClipboard:
    case ActionImageSourceType::TriggerClipboard:
    case ActionImageSourceType::NamedClipboard:
    case ActionImageSourceType::File:
    case ActionImageSourceType::Screen:
        html = Render(QStringLiteral("\nImage from {{ description | htmlencode }}\n"),
                      {{QStringLiteral("description"), source.GetActionDescriptionString()}});
        break;
    }
    return html.trimmed();
}

QString FindImageSelectionText(int selection)
{
    const int count = int(std::size(kFindImageSelectionTypeNames));
    return qvr::localized(QStringLiteral("FindImageSelection") +
                          QString::fromLatin1(kFindImageSelectionTypeNames[selection >= 0 && selection < count ? selection : 0]));
}
} // namespace SharedFieldDescriptions
