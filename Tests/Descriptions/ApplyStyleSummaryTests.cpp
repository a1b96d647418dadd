#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Actions/Clipboard/AApplyStyle.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Utility/Colors/QVColorForms.h"

namespace
{
// Swatches are data URLs; what matters is where they stand.
std::string StyleReadable(QString html)
{
    static const QRegularExpression image(QStringLiteral("src=\\S+"));
    html.replace(image, QStringLiteral("src=SWATCH"));
    return html.toStdString();
}

QString Savable(const QColor& colour)
{
    return qvr::savableString(QVColor(colour));
}

TEST(ApplyStyleSummary, StoredFontsAreNamedAsTheUserKnowsThem)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"DejaVuSans-Bold", QString("DejaVu Sans Bold")},
        {"DejaVuSerif-Italic", QString("DejaVu Serif Italic")},
        // Family and traits, as older files store a font.
        {"DejaVu Sans-Bold", QString("DejaVu Sans Bold")},
        {"DejaVu Sans", QString("DejaVu Sans")},
        // Fontconfig answers some font for any name; only the font asked for counts.
        {"NoSuchFontAnywhere-Bold", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(AApplyStyle::FontDisplayName(QString::fromUtf8(stored)), shown) << stored;
}

TEST(ApplyStyleSummary, EachSettingHasItsSentenceInOrder)
{
    const QString red = Savable(QColor(255, 0, 0));
    const QString blue = Savable(QColor(0, 0, 255));
    struct Case
    {
        const char* what;
        QVariantMap attributes;
        StringRangeType range;
        std::string body;
    };
    const Case cases[] = {
        {"underline off", {{"NSUnderline", 0}}, StringRangeType::kAll, "Turn off underline.<br />\n"},
        {"single dashed underline", {{"NSUnderline", 0x201}}, StringRangeType::kAll,
         "<span class=\"IconTitle\">Set underline to</span> dash single.<br />\n"},
        {"coloured double dotted underline", {{"NSUnderline", 0x109}, {"NSUnderlineColor", red}}, StringRangeType::kAll,
         "<span class=\"IconTitle\">Set underline to</span> dot double <img src=SWATCH alt=\"Swatch\" width=\"16\" "
         "height=\"16\" /><br />\n"},
        {"strikethrough off and thick", {{"NSStrikethrough", 2}}, StringRangeType::kAll,
         "<span class=\"IconTitle\">Set strikethrough to</span> solid thick.<br />\n"},
        {"strikethrough off", {{"NSStrikethrough", 0}}, StringRangeType::kAll, "Turn off strikethrough.<br />\n"},
        {"font, size and bigger", {{"QVFontName", "DejaVuSans-Bold"}, {"QVFontSize", "14"}, {"QVBigger", true}},
         StringRangeType::kAll,
         "<span class=\"IconTitle\">Set font to</span> DejaVu Sans Bold.<br />\n"
         "<span class=\"IconTitle\">Set size to</span> 14, then make bigger.<br />\n"},
        {"a font not installed", {{"QVFontName", "NoSuchFontAnywhere"}, {"QVSmaller", true}}, StringRangeType::kAll,
         "Make smaller.<br />\n"},
        {"both colours", {{"NSColor", red}, {"NSBackgroundColor", blue}}, StringRangeType::kAll,
         "<span class=\"IconTitle\">Set foreground to</span> <img src=SWATCH alt=\"Swatch\" width=\"16\" height=\"16\" />"
         "<span class=\"IconTitle\"> and background to</span> <img src=SWATCH alt=\"Swatch\" width=\"16\" height=\"16\" />"
         "<br />\n"},
        {"background alone", {{"NSBackgroundColor", blue}}, StringRangeType::kAll,
         "<span class=\"IconTitle\">Set background to</span> <img src=SWATCH alt=\"Swatch\" width=\"16\" height=\"16\" />"
         "<br />\n"},
        {"a colour that does not scan", {{"NSColor", "not a colour"}}, StringRangeType::kAll, ""},
        {"superscript", {{"NSSuperScript", 1}}, StringRangeType::kAll, "Turn on superscript.<br />\n"},
        {"subscript", {{"NSSuperScript", -1}}, StringRangeType::kAll, "Turn on subscript.<br />\n"},
        {"neither", {{"NSSuperScript", 0}}, StringRangeType::kFromTo, "Turn off sub/superscript.<br />\n"},
        {"only a range", {}, StringRangeType::kLast, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AApplyStyle action;
        action.SetAttributes(c.attributes);
        action.SetRange(c.range, QStringLiteral("3"), QStringLiteral("5"));
        QVStyledText sample = QVStyledText::FromPlain(QStringLiteral("Sample Text"));
        action.Apply(sample, true);
        const char* apply = c.range == StringRangeType::kAll      ? "Apply to the whole text.<br />\n"
                            : c.range == StringRangeType::kFromTo ? "Apply to the characters from position 3 to position 5.<br />\n"
                                                                  : "Apply to the last 3 characters.<br />\n";
        EXPECT_EQ(StyleReadable(HBaseActionDescription::GetActionExtraHTML(action)),
                  "\n" + c.body + StyleReadable(sample.HTMLString()) + "\n" + apply);
    }
}

TEST(ApplyStyleSummary, TheSampleShowsTheStyle)
{
    AApplyStyle action;
    action.SetAttributes({{"NSUnderline", 1}});
    const QString body = HBaseActionDescription::GetActionExtraHTML(action);
    EXPECT_TRUE(body.contains(QStringLiteral("Sample Text"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("underline"))) << body.toStdString();
}
} // namespace
