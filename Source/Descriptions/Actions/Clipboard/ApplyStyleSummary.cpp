// The summary of Apply Style: one sentence per attribute the style sets, in a fixed order, then
// a sample of the style and the part of the text it applies to.
#include "Actions/Clipboard/AApplyStyle.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/QVFormat.h"
#include "Utility/Colors/QVColorForms.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// The thickness in an underline or strikethrough style's low byte, the pattern in the next.
const char* ApplyStyleThickness(qint64 style)
{
    switch (style & 0xFF)
    {
    case 1:
        return "single";
    case 2:
        return "thick";
    case 9:
        return "double";
    default:
        return nullptr;
    }
}

const char* ApplyStylePattern(qint64 style)
{
    static const char* const kPatterns[] = {"solid", "dot", "dash", "dash dot", "dash dot dot"};
    const qint64 pattern = (style >> 8) & 0xFF;
    return pattern < 5 ? kPatterns[pattern] : nullptr;
}

QVariant ApplyStyleSwatch(const QVariant& stored)
{
    if (!stored.isValid())
        return QVariant();
    const std::optional<QVColor> colour = qvr::colorFromSavableString(PlistString(stored));
    if (!colour)
        return QVariant();
    return SharedFieldDescriptions::SwatchValue(colour->Resolve());
}

// Fills `values` with the group's variables ("underline", "underlinenone", ...) from its style
// number and colour.
void ApplyStyleLineGroup(const QVariantMap& attributes, const QString& group, const QString& styleKey,
                         const QString& colourKey, QVariantMap& values)
{
    const std::optional<qint64> style = PlistInteger(attributes.value(styleKey));
    if (!style)
        return;
    if ((*style & 0xFF) == 0)
    {
        values.insert(group + QStringLiteral("none"), true);
        return;
    }
    const char* thickness = ApplyStyleThickness(*style);
    const char* pattern = ApplyStylePattern(*style);
    if (!thickness || !pattern)
    {
        QVAssertMessage(false, "false");
        return;
    }
    values.insert(group, QString::fromLatin1(thickness));
    values.insert(group + QStringLiteral("pattern"), QString::fromLatin1(pattern));
    const QVariant colour = ApplyStyleSwatch(attributes.value(colourKey));
    if (colour.isValid())
        values.insert(group + QStringLiteral("color"), colour);
}

class AApplyStyleDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AApplyStyle&>(action);
        const QVariantMap& attributes = self.GetAttributes();
        QVariantMap values;
        if (const std::optional<QString> stored = PlistString(attributes.value(QStringLiteral("QVFontName"))))
            if (const std::optional<QString> font = AApplyStyle::FontDisplayName(*stored))
                values.insert(QStringLiteral("font"), *font);
        const QVariant size = attributes.value(QStringLiteral("QVFontSize"));
        if (const std::optional<QString> text = PlistString(size); text && !text->isEmpty())
            values.insert(QStringLiteral("size"), *text);
        else if (const std::optional<double> number = PlistReal(size))
            values.insert(QStringLiteral("size"), QVFormat("%@", *number));
        values.insert(QStringLiteral("smaller"), PlistBool(attributes.value(QStringLiteral("QVSmaller"))).value_or(false));
        values.insert(QStringLiteral("bigger"), PlistBool(attributes.value(QStringLiteral("QVBigger"))).value_or(false));
        if (const std::optional<qint64> superscript = PlistInteger(attributes.value(QStringLiteral("NSSuperScript"))))
        {
            values.insert(QStringLiteral("hassuperscript"), true);
            values.insert(QStringLiteral("superscript"), *superscript);
            values.insert(QStringLiteral("superscripton"), *superscript > 0);
            values.insert(QStringLiteral("subscripton"), *superscript < 0);
        }
        const QVariant foreground = ApplyStyleSwatch(attributes.value(QStringLiteral("NSColor")));
        if (foreground.isValid())
            values.insert(QStringLiteral("foreground"), foreground);
        const QVariant background = ApplyStyleSwatch(attributes.value(QStringLiteral("NSBackgroundColor")));
        if (background.isValid())
            values.insert(QStringLiteral("background"), background);
        ApplyStyleLineGroup(attributes, QStringLiteral("strikethrough"), QStringLiteral("NSStrikethrough"),
                            QStringLiteral("NSStrikethroughColor"), values);
        ApplyStyleLineGroup(attributes, QStringLiteral("underline"), QStringLiteral("NSUnderline"),
                            QStringLiteral("NSUnderlineColor"), values);

        QVStyledText sample = QVStyledText::FromPlain(QStringLiteral("Sample Text"));
        self.Apply(sample, true);
        values.insert(QStringLiteral("sample"), sample.HTMLString());

        const int kind = int(self.GetRangeType());
        const QString name = QString::fromLatin1(kStringRangeTypeNames[kind >= 0 && kind < 6 ? kind : 0]);
        const QString format = qvr::localized(QStringLiteral("kApplyStyleTo") + name);
        const int count = StringRange::CountTypeValues(self.GetRangeType());
        values.insert(QStringLiteral("apply"), count >= 2   ? QVFormat(format, self.GetFirst(), self.GetSecond())
                                               : count == 1 ? QVFormat(format, self.GetFirst())
                                                            : format);
        return SharedFieldDescriptions::Render(Template(), values);
    }

private:
    static const QString& Template()
    {
        static const QString text = QStringLiteral(
            "\n{% if font %}<span class=\"IconTitle\">Set font to</span> {{ font | htmlencode }}.<br />\n{% /if %}"
            "{% if size %}<span class=\"IconTitle\">Set size to</span> {{ size | htmlencode }}"
            "{% if smaller %}, then make smaller{% /if %}{% if bigger %}, then make bigger{% /if %}.<br />\n"
            "{% /if %}{% if not size %}{% if smaller %}Make smaller.<br />\n{% /if %}"
            "{% if bigger %}Make bigger.<br />\n{% /if %}{% /if %}"
            "{% if foreground %}<span class=\"IconTitle\">Set foreground to</span> "
            "<img src={{ foreground | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" />"
            "{% if background %}<span class=\"IconTitle\"> and background to</span> "
            "<img src={{ background | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" />{% /if %}"
            "<br />\n{% /if %}"
            "{% if not foreground %}{% if background %}<span class=\"IconTitle\">Set background to</span> "
            "<img src={{ background | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" /><br />\n"
            "{% /if %}{% /if %}"
            "{% if strikethroughnone %}Turn off strikethrough.<br />\n{% /if %}"
            "{% if strikethrough %}<span class=\"IconTitle\">Set strikethrough to</span> "
            "{{ strikethroughpattern | htmlencode }} {{ strikethrough | htmlencode }}"
            "{% if strikethroughcolor %} <img src={{ strikethroughcolor | inlineimage: 16 }} alt=\"Swatch\" "
            "width=\"16\" height=\"16\" />{% /if %}{% if not strikethroughcolor %}.{% /if %}<br />\n{% /if %}"
            "{% if underlinenone %}Turn off underline.<br />\n{% /if %}"
            "{% if underline %}<span class=\"IconTitle\">Set underline to</span> "
            "{{ underlinepattern | htmlencode }} {{ underline | htmlencode }}"
            "{% if underlinecolor %} <img src={{ underlinecolor | inlineimage: 16 }} alt=\"Swatch\" "
            "width=\"16\" height=\"16\" />{% /if %}{% if not underlinecolor %}.{% /if %}<br />\n{% /if %}"
            "{% if hassuperscript %}{% if superscripton %}Turn on superscript.<br />\n{% /if %}"
            "{% if subscripton %}Turn on subscript.<br />\n{% /if %}"
            "{% if not superscripton %}{% if not subscripton %}Turn off sub/superscript.<br />\n{% /if %}{% /if %}"
            "{% /if %}"
            "{{ sample }}\n"
            "{{ apply | htmlencode }}.<br />\n");
        return text;
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AApplyStyle, AApplyStyleDescription)
