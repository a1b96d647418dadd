// Palette themes: the geometry every theme shares, the registry, the colours of the themes drawn
// by rules and of theme texts, and pixel probes of drawn palettes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "XCAF/XErrorHandler.h"
#include "MFramework/ThemedPaletteThemeCustom.h"
#include "PaletteThemeSupport.h"

namespace
{
using namespace PaletteThemeSupport;

ThemedPaletteInfo Info(bool text = true, bool icon = true, bool trigger = false, int32_t size = 16, bool title = true)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mUseText = text;
    info.mUseIcon = icon;
    info.mUseTrigger = trigger;
    info.mSize = size;
    info.mUseTitle = title;
    return info;
}

// A theme of the test's own that records the font sizes asked for.
class RecordingTheme : public ThemedPaletteThemeStandard
{
public:
    QString themeName() const override { return QStringLiteral("Recording"); }
    QFont cellFontOfSize(float points) override
    {
        lastFontSize = points;
        return ThemedPaletteThemeStandard::cellFontOfSize(points);
    }
    void drawCellBackground(QPainter&, const QRectF&, bool) override {}
    float lastFontSize = 0;
};

std::string Describe(const QColor& c)
{
    return QVFormat("rgba(%f, %f, %f, %f)", c.redF(), c.greenF(), c.blueF(), c.alphaF()).toStdString();
}

// Colours as the screen gets them, within rounding.
::testing::AssertionResult Near(const QColor& actual, const QColor& expected, double tolerance = 0.004)
{
    const double d = std::max({std::abs(actual.redF() - expected.redF()), std::abs(actual.greenF() - expected.greenF()),
                               std::abs(actual.blueF() - expected.blueF()), std::abs(actual.alphaF() - expected.alphaF())});
    if (actual.isValid() && d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(actual) << " is not " << Describe(expected);
}

// A pixel of a drawn image, unpremultiplied, against a colour in 8-bit steps.
::testing::AssertionResult PixelNear(const QImage& image, QPointF point, const QColor& expected)
{
    const QColor actual = image.pixelColor(point.toPoint());
    // Premultiplied storage loses a step or two of the colour at partial alpha.
    return Near(actual, expected, 3.0 / 255);
}

QColor HSB(double h, double s, double b, double a = 1)
{
    return ThemedPaletteHSB(h, s, b, a);
}

// MARK: Geometry

TEST(PaletteThemeGeometry, PaddingGapsAndCellSizesFollowTheIconSize)
{
    struct Case
    {
        const char* name;
        ThemedPaletteInfo info;
        QSizeF padding;
        int gap;
        double height;
        float font;
    };
    const Case cases[] = {
        {"16 points with text", Info(), QSizeF(5, 2), 6, 20, 13},
        {"32 points with text", Info(true, true, false, 32), QSizeF(10, 4), 12, 40, 26},
        {"icon only", Info(false, true, false), QSizeF(2, 2), 6, 20, 13},
        {"trigger only", Info(false, false, true, 24), QSizeF(8, 3), 9, 30, 19.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingTheme theme;
        theme.setThemedPaletteInfo(c.info);
        EXPECT_EQ(theme.roundedCellPadding(), c.padding);
        EXPECT_EQ(theme.roundedIconGap(), c.gap);
        EXPECT_EQ(theme.roundedTriggerGap(), c.gap);
        const QSizeF size = theme.cellSizeForTitle(QStringLiteral("Open Mail"), QStringLiteral("⌃⌥M"));
        EXPECT_EQ(size.height(), c.height);
        if (c.info.mUseText || c.info.mUseTrigger)
        {
            EXPECT_FLOAT_EQ(theme.lastFontSize, c.font);
        }
    }

    // The width adds padding, icon, gaps and the measured texts.
    RecordingTheme theme;
    theme.setThemedPaletteInfo(Info(true, true, true));
    const double title = theme.sizeForCellString(QStringLiteral("Open Mail")).width();
    const double trigger = theme.sizeForCellString(QStringLiteral("⌃⌥M")).width();
    ASSERT_GT(title, 20);
    EXPECT_EQ(theme.cellSizeForTitle(QStringLiteral("Open Mail"), QStringLiteral("⌃⌥M")).width(),
              10 + 16 + 6 + title + 6 + trigger);
    theme.setThemedPaletteInfo(Info(false, true, false));
    EXPECT_EQ(theme.cellSizeForTitle(QStringLiteral("Open Mail"), QString()), QSizeF(20, 20));
}

// Widths are kept across theme objects (every layout makes a new one), by font: each theme
// answers what its own font measures, also for a text another font measured first, and also
// once more texts than are kept have been measured.
TEST(PaletteThemeGeometry, MeasuredTextsAreKeptByFontAcrossThemes)
{
    class BoldTheme : public RecordingTheme
    {
    public:
        QFont cellFontOfSize(float points) override
        {
            QFont font = RecordingTheme::cellFontOfSize(points);
            font.setBold(true);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
            return font;
        }
    };
    const QString text = QStringLiteral("Open Mail Archive");
    const auto expected = [&](RecordingTheme& theme) {
        return std::ceil(QFontMetricsF(theme.cellFontOfSize(theme.lastFontSize)).horizontalAdvance(text));
    };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<RecordingTheme>()> make;
        int32_t size;
    } cases[] = {
        {"plain, first", [] { return std::make_unique<RecordingTheme>(); }, 16},
        {"plain, a new theme", [] { return std::make_unique<RecordingTheme>(); }, 16},
        {"plain, larger", [] { return std::make_unique<RecordingTheme>(); }, 32},
        {"bold and spaced, same size", [] { return std::make_unique<BoldTheme>(); }, 16},
    };
    std::vector<double> widths;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RecordingTheme> theme = c.make();
        theme->setThemedPaletteInfo(Info(true, true, false, c.size));
        const double width = theme->sizeForCellString(text).width();
        EXPECT_EQ(width, expected(*theme));
        widths.push_back(width);
    }
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_GT(widths[3], widths[0]);

    RecordingTheme many;
    many.setThemedPaletteInfo(Info());
    for (int n = 0; n < 20000; ++n)
        ASSERT_GT(many.sizeForCellString(QStringLiteral("Macro %1").arg(n)).width(), 0);
    EXPECT_EQ(many.sizeForCellString(text).width(), widths[0]);
}

TEST(PaletteThemeGeometry, ViewSizePlacesTheMatrixAndTheButtons)
{
    RecordingTheme theme;
    const QString wide = QStringLiteral("A palette title much wider than its one column");

    // Names shown: the view widens to the title and the one column takes all of it.
    theme.setThemedPaletteInfo(Info());
    {
        Matrix matrix;
        matrix.rows = 4;
        Control close, launch;
        const double room = std::trunc(theme.sizeForTitleString(wide).width() + 40);
        const QSizeF size = theme.viewSizeForTitle(wide, QSizeF(50, 20), matrix, &close, &launch);
        EXPECT_EQ(size, QSizeF(room, 4 * 20 + 27 + 7));
        EXPECT_EQ(matrix.cellSize, QSizeF(std::ceil(float(room - 6)), 20));
        EXPECT_EQ(matrix.frame, QRectF(3, 7, room - 6, 80));
        EXPECT_EQ(matrix.deselected, 1);
        EXPECT_TRUE(theme.drawsTitle());
        EXPECT_EQ(close.frame, QRectF(2, size.height() - 18, 16, 16));
        EXPECT_EQ(close.hidden, false);
        EXPECT_EQ(launch.frame, QRectF(room - 18, size.height() - 18, 16, 16));
        EXPECT_EQ(launch.hidden, false);
    }
    // Three columns share the extra width equally, rounded up.
    {
        Matrix matrix;
        matrix.columns = 3;
        matrix.rows = 2;
        const double room = std::trunc(theme.sizeForTitleString(wide).width() + 40);
        ASSERT_GT(room, 3 * 30 + 6);
        const QSizeF size = theme.viewSizeForTitle(wide, QSizeF(30, 20), matrix, nullptr, nullptr);
        const float cell = std::ceil(float(room - 6) / 3.f);
        EXPECT_EQ(matrix.cellSize.width(), cell);
        EXPECT_EQ(size.width(), 3 * cell + 6);
        EXPECT_GE(size.width(), room);
    }
    // Names hidden: the view keeps the cells' width and the title is not drawn.
    theme.setThemedPaletteInfo(Info(false, true, false));
    {
        Matrix matrix;
        Control close, launch;
        const QSizeF size = theme.viewSizeForTitle(wide, QSizeF(20, 20), matrix, &close, &launch);
        EXPECT_EQ(size, QSizeF(26, 20 + 27 + 7));
        EXPECT_EQ(matrix.cellSize, QSizeF(20, 20));
        EXPECT_FALSE(theme.drawsTitle());
        // Narrower than 38: no launch button even with a title bar.
        EXPECT_EQ(close.hidden, false);
        EXPECT_EQ(launch.hidden, true);
    }
    // Five icon-only columns are wide enough for the title bar's room of 40 plus the title.
    {
        Matrix matrix;
        matrix.columns = 5;
        Control launch;
        const QSizeF size = theme.viewSizeForTitle(QString(), QSizeF(20, 20), matrix, nullptr, &launch);
        EXPECT_EQ(size.width(), 106);
        EXPECT_TRUE(theme.drawsTitle());
        EXPECT_EQ(launch.hidden, false);
    }
    // No title bar: padding 7 at the top, both buttons hidden, the body is the whole view.
    theme.setThemedPaletteInfo(Info(true, true, false, 16, false));
    {
        Matrix matrix;
        matrix.rows = 3;
        Control close, launch;
        const QSizeF size = theme.viewSizeForTitle(QStringLiteral("T"), QSizeF(60, 20), matrix, &close, &launch);
        EXPECT_EQ(size, QSizeF(66, 60 + 7 + 7));
        EXPECT_EQ(close.hidden, true);
        EXPECT_EQ(launch.hidden, true);
        const ThemedPaletteBoundsView view(size);
        EXPECT_EQ(theme.bodyBoundsForView(view), view.bounds());
        EXPECT_EQ(theme.bodyIconBoundsForView(view), view.bounds());
        EXPECT_EQ(theme.viewSizeForIconView(), QSizeF(52, 52));
    }
    theme.setThemedPaletteInfo(Info());
    {
        Control icon;
        EXPECT_EQ(theme.viewSizeForIconViewPositionIcon(icon), QSizeF(52, 62));
        EXPECT_EQ(icon.frame, QRectF(2, 2, 48, 48));
        const ThemedPaletteBoundsView view(QSizeF(100, 80));
        EXPECT_EQ(theme.bodyBoundsForView(view), QRectF(0, 0, 100, 60));
        EXPECT_EQ(theme.bodyIconBoundsForView(view), QRectF(0, 0, 100, 70));
    }
}

TEST(PaletteThemeGeometry, AbsurdSizesAndColumnsAreHeldWithinBounds)
{
    RecordingTheme theme;
    for (const int32_t size : {0, -16, 100000})
    {
        SCOPED_TRACE(size);
        theme.setThemedPaletteInfo(Info(false, true, false, size));
        const QSizeF cell = theme.cellSizeForTitle(QString(), QString());
        EXPECT_GT(cell.height(), 0);
        EXPECT_LE(cell.height(), 512 + 2 * std::abs(theme.roundedCellPadding().height()));
    }
    EXPECT_EQ(ThemedPaletteThemeStandard::DrawnColumns(5), 5);
    EXPECT_EQ(ThemedPaletteThemeStandard::DrawnColumns(1000000), 1000);
    theme.setThemedPaletteInfo(Info(false, true, false));
    Matrix matrix;
    matrix.columns = 1000000;
    EXPECT_EQ(theme.viewSizeForTitle(QString(), QSizeF(20, 20), matrix, nullptr, nullptr).width(), 1000 * 20 + 6);
}

TEST(PaletteThemeGeometry, ACellTooTallForItsIconIsLoggedAndDrawnAnyway)
{
    RecordingTheme theme;
    theme.setThemedPaletteInfo(Info());
    QImage image(100, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ScopedLogPreferences logging({});
    {
        QPainter painter(&image);
        theme.drawCellWithFrame(painter, QRectF(0, 0, 100, 30), QStringLiteral("Open"), 0, CellIcon(16), QString(),
                                false);
    }
    EXPECT_EQ(theme.contextDepth(), 0);
    const QStringList lines = logging.Lines();
    const qsizetype first =
        lines.indexOf(QStringLiteral("roundf(imageRect.size.height) 26.000000 self.themedPaletteInfo.mSize 16 title Open"));
    ASSERT_GE(first, 0) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_LT(first + 3, lines.size());
    EXPECT_EQ(lines[first + 1], QStringLiteral("cellPadding is {5, 2}"));
    EXPECT_EQ(lines[first + 2], QStringLiteral("insetRect is {{5, 2}, {90, 26}}"));
    EXPECT_EQ(lines[first + 3], QStringLiteral("cellFrame is {{0, 0}, {100, 30}}"));
    // The icon is drawn all the same, at its own size.
    EXPECT_EQ(image.pixelColor(5 + 8, 2 + 2), QColor(40, 110, 220));
}

TEST(PaletteThemeGeometry, ContextSavesNestAndUnbalancedRestoresAreIgnored)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    RecordingTheme theme;
    theme.SaveContext(painter);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    theme.SaveContext(painter);
    // Only the outermost save switches to copying.
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(theme.contextDepth(), 2);
    theme.RestoreContext(painter);
    theme.RestoreContext(painter);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    theme.RestoreContext(painter);
    EXPECT_EQ(theme.contextDepth(), 0);
}

// MARK: Registry

TEST(PaletteThemeRegistry, HoldsTheTwentyThreeThemesAndFallsBackToTraditional)
{
    QStringList names = ThemedPaletteThemeStandard::themeClassNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Autumn", "Blue", "Blue Lagoon", "Blue Night", "Blue Topaz", "Chart", "Custom",
                                  "Dark Mode", "Evening", "Evergreen", "Mojave Night", "Morning", "Orange Light",
                                  "Pink", "Purple Dream", "Red Night", "Red Wine", "Signpost", "Sungroper",
                                  "Sunlight", "Sunset", "Traditional", "Vellish Purple"}));
    EXPECT_TRUE(ThemedPaletteThemeStandard::isThemeClassName(QStringLiteral("Vellish Purple")));
    EXPECT_FALSE(ThemedPaletteThemeStandard::isThemeClassName(QStringLiteral("vellish purple")));
    EXPECT_EQ(ThemedPaletteThemeStandard::classNameForTheme(QStringLiteral("Vellish Purple")),
              QStringLiteral("ThemedPaletteThemeStandardVellishPurple"));
    for (const QString& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        const auto theme = Theme(name);
        ASSERT_TRUE(theme);
        EXPECT_EQ(theme->themeName(), name);
        EXPECT_EQ(theme->themedPaletteInfo().mTheme, name);
    }

    ThemedPaletteInfo unknown = Info(false, true, true, 24);
    unknown.mTheme = QStringLiteral("From A Newer Version");
    unknown.mColumns = 4;
    const auto fallback = GetThemedPaletteThemes(unknown);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->themeName(), QStringLiteral("Traditional"));
    ThemedPaletteInfo kept = unknown;
    kept.mTheme = QStringLiteral("Traditional");
    EXPECT_EQ(fallback->themedPaletteInfo(), kept);
}

// MARK: Theme texts

class PaletteThemeTextTest : public testing::Test
{
protected:
    void TearDown() override { QVPreferences::Remove(QVPreferences::kCustomPaletteThemeID); }

    static std::unique_ptr<ThemedPaletteThemeStandardCustomWithString> Text(const QString& name, int32_t opacity = 88)
    {
        auto theme = Theme(name, true, 16, opacity);
        auto* custom = dynamic_cast<ThemedPaletteThemeStandardCustomWithString*>(theme.get());
        if (!custom)
            return nullptr;
        theme.release();
        std::unique_ptr<ThemedPaletteThemeStandardCustomWithString> owned(custom);
        owned->updateDetails();
        return owned;
    }
    static std::unique_ptr<ThemedPaletteThemeStandardCustomWithString> Custom(const QString& text)
    {
        QVPreferences::Set(QVPreferences::kCustomPaletteThemeID, text);
        return Text(QStringLiteral("Custom"));
    }
};

TEST_F(PaletteThemeTextTest, TheOldFormGivesNineOrEighteenNumbersTheirPlaces)
{
    const auto morning = Text(QStringLiteral("Morning"));
    ASSERT_TRUE(morning);
    const CustomDetails& m = morning->details();
    const double h = 198 / 360.0;
    ASSERT_TRUE(m.titleBackground.gradient);
    EXPECT_TRUE(Near(m.titleBackground.gradient->first, HSB(h, 0.85, 0.99, 0.88)));
    EXPECT_TRUE(Near(m.titleBackground.gradient->second, HSB(h, 0.85, 0.99 * 0.67, 0.88)));
    EXPECT_EQ(m.titleBackground.angle, 270);
    EXPECT_TRUE(Near(*m.titleBorder.color, HSB(h, 0.85, 0.99, 0.88)));
    EXPECT_TRUE(Near(*m.bodyBackground.color, HSB(h, 0.85, 0.99, 0.88)));
    EXPECT_TRUE(Near(*m.frame, HSB(h, 0.85, 0.6633, 0.88)));
    EXPECT_TRUE(Near(*m.text, HSB(58 / 360.0, 0.78, 1)));
    EXPECT_TRUE(Near(*m.titleText, HSB(58 / 360.0, 0.78, 1)));
    EXPECT_TRUE(Near(*m.textHighlighted, HSB(224 / 360.0, 1, 0.98)));
    EXPECT_TRUE(Near(*m.bodyBackgroundSelected.color, HSB(h, 0.85, 0.6633)));
    EXPECT_TRUE(Near(*m.textSelected, *m.text));
    EXPECT_TRUE(Near(*m.textSelectedHighlighted, *m.textHighlighted));
    EXPECT_TRUE(m.includeTexture);

    const auto dark = Text(QStringLiteral("Dark Mode"));
    ASSERT_TRUE(dark);
    EXPECT_TRUE(Near(*dark->details().bodyBackgroundSelected.color, HSB(0, 0, 0.25)));
    EXPECT_TRUE(Near(*dark->details().textSelected, Qt::white));
    EXPECT_TRUE(Near(*dark->details().textSelectedHighlighted, Qt::white));
    EXPECT_TRUE(Near(*dark->details().text, HSB(0, 0, 0.8)));

    // Numbers out of range are held within the colour's components.
    const auto wild = Custom(QStringLiteral("720,-50,1000, 1e308,nan,50, x,  7 ,100"));
    ASSERT_TRUE(wild);
    for (const QColor& c : {*wild->details().bodyBackground.color, *wild->details().text, *wild->details().textHighlighted})
    {
        EXPECT_TRUE(c.isValid());
        EXPECT_GE(c.hsvHueF(), -1);
        EXPECT_LE(c.valueF(), 1);
    }
    EXPECT_TRUE(Near(*wild->details().bodyBackground.color, HSB(0, 0, 1, 0.88)));
}

TEST_F(PaletteThemeTextTest, TheJSONFormTakesEachMemberOrItsDefault)
{
    const auto empty = Custom(QStringLiteral("{}"));
    ASSERT_TRUE(empty);
    const CustomDetails& e = empty->details();
    EXPECT_TRUE(Near(*e.titleBackground.color, QColor::fromRgbF(0, 0, 0, 0.88)));
    EXPECT_TRUE(Near(*e.bodyBackground.color, QColor::fromRgbF(0, 0, 0, 0.88)));
    EXPECT_TRUE(Near(*e.titleBorder.color, QColor::fromRgbF(1, 1, 1, 0.88)));
    EXPECT_TRUE(Near(*e.frame, QColor::fromRgbF(1, 1, 1, 0.88)));
    for (const auto& c : {e.titleText, e.text, e.textHighlighted, e.textSelected, e.textSelectedHighlighted})
        EXPECT_TRUE(Near(*c, Qt::white));
    EXPECT_TRUE(Near(*e.bodyBackgroundSelected.color, ThemedPaletteWhite(0.5)));
    EXPECT_TRUE(e.includeTexture);

    const auto members = Custom(QStringLiteral(R"({"Text": [10, 20], "TextHighlighted": [10, 20, 30],
        "TitleBackground": {"c1": [0, 0, 50], "c2": [0, 0, 50], "angle": 90},
        "BodyBackground": {"c1": [0, 0, 90], "c2": [0, 0, 10]},
        "BodyBackgroundSelected": "red", "Frame": {"c1": [1, 1, 1]}, "IncludeTexture": 0, "Other": [1, 2, 3],})"));
    ASSERT_TRUE(members);
    const CustomDetails& m = members->details();
    EXPECT_TRUE(Near(*m.text, Qt::white));
    EXPECT_TRUE(Near(*m.textHighlighted, HSB(10 / 360.0, 0.2, 0.3)));
    // Equal ends paint a plain colour; a gradient without an angle runs at 270.
    EXPECT_TRUE(Near(*m.titleBackground.color, HSB(0, 0, 0.5, 0.88)));
    EXPECT_FALSE(m.titleBackground.gradient);
    ASSERT_TRUE(m.bodyBackground.gradient);
    EXPECT_FALSE(m.bodyBackground.color);
    EXPECT_EQ(m.bodyBackground.angle, 270);
    EXPECT_TRUE(Near(*m.bodyBackgroundSelected.color, ThemedPaletteWhite(0.5)));
    EXPECT_TRUE(Near(*m.frame, QColor::fromRgbF(1, 1, 1, 0.88)));
    EXPECT_FALSE(m.includeTexture);

    // The built-in text ends its last member with a comma.
    const auto evening = Text(QStringLiteral("Evening"));
    ASSERT_TRUE(evening);
    const CustomDetails& v = evening->details();
    ASSERT_TRUE(v.titleBackground.gradient);
    EXPECT_TRUE(Near(v.titleBackground.gradient->first, HSB(0, 0, 0.8, 0.88)));
    EXPECT_TRUE(Near(v.titleBackground.gradient->second, HSB(0, 0, 0.67, 0.88)));
    EXPECT_TRUE(Near(*v.textHighlighted, HSB(224 / 360.0, 1, 0.98)));
    EXPECT_TRUE(Near(*v.bodyBackgroundSelected.color, HSB(0, 0, 0.67)));
    EXPECT_TRUE(Near(*v.text, Qt::black));

    EXPECT_EQ(ThemedPaletteWithoutTrailingCommas(QStringLiteral(R"({"a,}": [1, 2, ], "b\",]" : 3 ,
})")),
              QStringLiteral(R"({"a,}": [1, 2 ], "b\",]" : 3 
})"));
}

TEST_F(PaletteThemeTextTest, UnreadableTextsAreLoggedAndDrawnWithTheHueRamp)
{
    struct Case
    {
        const char* name;
        QString text;
        bool notOldOrJSON;
    };
    QString deep = QString(600, QLatin1Char('[')) + QString(600, QLatin1Char(']'));
    deep = QStringLiteral("{\"Text\":") + deep + QLatin1Char('}');
    const Case cases[] = {
        {"hello", QStringLiteral("hello"), true},
        {"four numbers", QStringLiteral("1,2,3,4"), false},
        {"too deep", deep, true},
        {"too long", QStringLiteral("{\"Text\": \"") + QString(70000, QLatin1Char('x')) + QStringLiteral("\"}"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogPreferences logging({});
        const auto theme = Custom(c.text);
        ASSERT_TRUE(theme);
        // A different line ends the fold of repeats.
        QVLog("always", "case done");
        const CustomDetails& d = theme->details();
        EXPECT_TRUE(Near(*d.bodyBackground.color, HSB(0, 1, 1, 0.88)));
        EXPECT_TRUE(Near(*d.text, HSB(50 / 360.0, 1, 1)));
        EXPECT_TRUE(Near(*d.textHighlighted, HSB(100 / 360.0, 1, 1)));
        EXPECT_TRUE(Near(*d.bodyBackgroundSelected.color, HSB(150 / 360.0, 1, 1)));
        EXPECT_TRUE(Near(*d.textSelected, HSB(200 / 360.0, 1, 1)));
        EXPECT_TRUE(Near(*d.textSelectedHighlighted, HSB(250 / 360.0, 1, 1)));
        EXPECT_TRUE(Near(*d.frame, HSB(0, 1, 0.67, 0.88)));
        const QStringList lines = logging.Lines();
        EXPECT_EQ(lines.filter(QStringLiteral("custom theme preference is not old or JSON format")).size(),
                  c.notOldOrJSON ? 1 : 0)
            << lines.join(QLatin1Char('\n')).left(2000).toStdString();
        if (c.text == QLatin1String("hello"))
        {
            EXPECT_TRUE(lines.contains(QStringLiteral("custom theme preference is not old or JSON format hello")));
        }
        // One line per colour asked for: eleven, which the log folds into one and a count.
        const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral("^custom theme preference has \\d+ \\(!= 18\\) fields \\(is .*\\)$")));
        ASSERT_GE(first, 0);
        ASSERT_LT(first + 1, lines.size());
        EXPECT_EQ(lines[first + 1], QStringLiteral("Last message repeated 11 times"));
    }
}

TEST_F(PaletteThemeTextTest, DetailsAreReadAgainOnlyWhenTheTextOrOpacityChanges)
{
    const auto theme = Custom(QStringLiteral("10,50,50, 0,0,100, 0,0,0"));
    ASSERT_TRUE(theme);
    const QString first = theme->details().prefcode.value();
    EXPECT_EQ(first, QStringLiteral("10,50,50, 0,0,100, 0,0,00.880000"));
    theme->updateDetails();
    EXPECT_EQ(theme->details().prefcode, first);

    // "Custom" reads its preference at every request.
    QVPreferences::Set(QVPreferences::kCustomPaletteThemeID, QStringLiteral("20,50,50, 0,0,100, 0,0,0"));
    theme->updateDetails();
    EXPECT_TRUE(Near(*theme->details().bodyBackground.color, HSB(20 / 360.0, 0.5, 0.5, 0.88)));

    // A new opacity alone is a new key: the fills' alpha follows.
    ThemedPaletteInfo info = theme->themedPaletteInfo();
    info.mOpacity = 40;
    theme->setThemedPaletteInfo(info);
    theme->updateDetails();
    EXPECT_EQ(theme->details().prefcode, QStringLiteral("20,50,50, 0,0,100, 0,0,00.400000"));
    EXPECT_TRUE(Near(*theme->details().bodyBackground.color, HSB(20 / 360.0, 0.5, 0.5, 0.4)));
    EXPECT_TRUE(Near(*theme->details().frame, HSB(20 / 360.0, 0.5, 0.335, 0.4)));
    EXPECT_TRUE(Near(theme->details().titleBackground.gradient->first, HSB(20 / 360.0, 0.5, 0.5, 0.4)));
    // Text colours are opaque whatever the opacity.
    EXPECT_TRUE(Near(*theme->details().text, Qt::white));

    // Without the preference, the default text.
    QVPreferences::Remove(QVPreferences::kCustomPaletteThemeID);
    theme->updateDetails();
    EXPECT_EQ(theme->details().prefcode, QStringLiteral("0,90,74, 110,90,74, 256,90,740.400000"));
}

// MARK: Drawn palettes

const std::vector<Cell> kCells{
    {QStringLiteral("Open Mail"), 0, {}},
    {QStringLiteral("Copy Path"), 5, {}},
    {QStringLiteral("A B"), 1, {}},
    {QStringLiteral("Run Tests"), kThemedPaletteNoHighlight, {}},
    {QStringLiteral("Lock"), 0, {}},
    {QStringLiteral("Zip It Up"), kThemedPaletteNoHighlight, {}},
};
constexpr int kSelected = 4;

TEST(PaletteThemeDrawing, TraditionalDrawsItsBodyTitleBarAndSelectedCell)
{
    const auto theme = Theme(QStringLiteral("Traditional"));
    const Drawn drawn = DrawPalette(*theme, QStringLiteral("Palette"), kCells, 3, kSelected);
    const QImage& image = drawn.image;
    const QRectF selected = drawn.cells[kSelected];
    // The body below the cells, copied with its alpha rather than blended.
    EXPECT_TRUE(PixelNear(image, QPointF(image.width() / 2, image.height() - 3), ThemedPaletteWhite(0.07, 0.88)));
    // An unselected cell keeps the body showing through.
    EXPECT_TRUE(PixelNear(image, QPointF(drawn.cells[0].center().x(), drawn.cells[0].bottom() - 1),
                          ThemedPaletteWhite(0.07, 0.88)));
    EXPECT_TRUE(PixelNear(image, QPointF(selected.center().x(), selected.bottom() - 1), HSB(0.61, 0.96, 0.8)));
    // The title bar and the line under it.
    EXPECT_TRUE(PixelNear(image, QPointF(12, 5), ThemedPaletteWhite(0.09, 0.88)));
    EXPECT_TRUE(PixelNear(image, QPointF(12, 19), ThemedPaletteWhite(0.15, 0.88)));
    // The title's text: white pixels in the title bar's middle.
    int white = 0;
    for (int x = image.width() / 2 - 20; x < image.width() / 2 + 20; ++x)
        for (int y = 2; y < 17; ++y)
            white += image.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(white, 10);
    // Corners outside the rounded outline stay clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

    // The highlighted space shows as a light grey block in its cell.
    const QRectF spaced = drawn.cells[2];
    int grey = 0;
    for (int x = int(spaced.left()); x < int(spaced.right()); ++x)
        for (int y = int(spaced.top()); y < int(spaced.bottom()); ++y)
            grey += Near(image.pixelColor(x, y), ThemedPaletteWhite(2.0 / 3.0), 4.0 / 255);
    EXPECT_GT(grey, 15);
    // Buttons sit in the title bar.
    EXPECT_EQ(drawn.close.hidden, false);
    EXPECT_EQ(drawn.launch.hidden, false);
}

TEST(PaletteThemeDrawing, MorningSelectedCellAndTitleGradient)
{
    const auto theme = Theme(QStringLiteral("Morning"));
    const Drawn drawn = DrawPalette(*theme, QStringLiteral("Palette"), kCells, 3, kSelected);
    const QRectF selected = drawn.cells[kSelected];
    EXPECT_TRUE(PixelNear(drawn.image, QPointF(selected.center().x(), selected.bottom() - 1),
                          HSB(198 / 360.0, 0.85, 0.6633)));
    // The highlighted letter of "Open Mail" (its "O") takes the highlight colour, blue, and the
    // rest of the name keeps the text colour, yellow.
    const QRectF first = drawn.cells[0];
    int blueInLetter = 0, blueElsewhere = 0, yellow = 0;
    // The text starts after the padding, the icon and its gap.
    for (int x = int(first.left()) + 5 + 16 + 6; x < int(first.right()); ++x)
        for (int y = int(first.top()); y < int(first.bottom()); ++y)
        {
            const QColor c = drawn.image.pixelColor(x, y);
            const bool blue = c.blue() > 150 && c.red() < 80 && c.green() < 120;
            (x < int(first.left()) + 5 + 16 + 6 + 12 ? blueInLetter : blueElsewhere) += blue;
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 120;
        }
    EXPECT_GT(blueInLetter, 8);
    EXPECT_EQ(blueElsewhere, 0);
    EXPECT_GT(yellow, 30);
    // 270 degrees: the brighter end at the top of the title bar.
    const auto evening = Theme(QStringLiteral("Evening"));
    const Drawn bar = DrawPalette(*evening, QString(), kCells, 3, kSelected);
    const QColor top = bar.image.pixelColor(12, 1), bottom = bar.image.pixelColor(12, 18);
    EXPECT_GT(top.valueF(), bottom.valueF() + 0.08) << Describe(top) << Describe(bottom);
}

TEST(PaletteThemeDrawing, WithoutATitleBarTheBodyReachesTheTop)
{
    const auto theme = Theme(QStringLiteral("Traditional"), false);
    const Drawn drawn = DrawPalette(*theme, QStringLiteral("Palette"), kCells, 3, kSelected);
    EXPECT_TRUE(PixelNear(drawn.image, QPointF(12, 3), ThemedPaletteWhite(0.07, 0.88)));
    EXPECT_EQ(drawn.close.hidden, true);
    EXPECT_EQ(drawn.launch.hidden, true);
    const QImage shrunk = DrawShrunk(*theme);
    EXPECT_EQ(shrunk.size(), QSize(52, 52));
    EXPECT_TRUE(PixelNear(shrunk, QPointF(26, 3), ThemedPaletteWhite(0.07, 0.88)));

    const auto titled = Theme(QStringLiteral("Traditional"));
    const QImage shrunkWithTitle = DrawShrunk(*titled);
    EXPECT_EQ(shrunkWithTitle.size(), QSize(52, 62));
    EXPECT_TRUE(PixelNear(shrunkWithTitle, QPointF(26, 4), ThemedPaletteWhite(0.09, 0.88)));
    EXPECT_TRUE(PixelNear(shrunkWithTitle, QPointF(26, 40), ThemedPaletteWhite(0.07, 0.88)));
}

TEST(PaletteThemeDrawing, ThePalettePictureHasATitleBarAndABody)
{
    const auto theme = Theme(QStringLiteral("Traditional"));
    const QImage picture = DrawPicture(*theme, 32);
    // f = 1: the title bar's six rows sit under the one-point inset.
    EXPECT_TRUE(PixelNear(picture, QPointF(16, 4), ThemedPaletteWhite(0.09, 0.88)));
    EXPECT_TRUE(PixelNear(picture, QPointF(16, 20), ThemedPaletteWhite(0.07, 0.88)));
    EXPECT_EQ(picture.pixelColor(0, 16).alpha(), 0);
}
} // namespace

namespace
{
// A theme keeps what it has shaped and drawn for one drawing to the next, and shaped names are
// kept for every theme of the process: a palette drawn again after a change, by the same theme or
// a new one, must look exactly as a theme of a process that never drew draws it.
struct RedrawCase
{
    const char* what;
    std::vector<Cell> before;
    std::vector<Cell> after;
    int32_t sizeBefore = 16;
    int32_t sizeAfter = 16;
    // Drawn again by a new theme object (as a reloaded palette is) instead of the first one.
    bool newTheme = false;
    // The first drawing's cell font made bold and spaced (same size, another font).
    bool boldBefore = false;
};

// A theme as the registry makes it, or one whose cell font is bold and spaced.
std::unique_ptr<ThemedPaletteThemeStandard> RedrawTheme(const QString& name, const ThemedPaletteInfo& info, bool bold)
{
    if (!bold)
        return GetThemedPaletteThemes(info);
    class BoldTheme : public ThemedPaletteThemeStandard
    {
    public:
        explicit BoldTheme(QString name) : mName(std::move(name)) {}
        QString themeName() const override { return mName; }
        QFont cellFontOfSize(float points) override
        {
            QFont font = ThemedPaletteThemeStandard::cellFontOfSize(points);
            font.setBold(true);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
            return font;
        }
        void drawCellBackground(QPainter&, const QRectF&, bool) override {}

    private:
        QString mName;
    };
    auto theme = std::make_unique<BoldTheme>(name);
    theme->setThemedPaletteInfo(info);
    return theme;
}

ThemedPaletteInfo RedrawInfo(const QString& theme, int32_t size)
{
    ThemedPaletteInfo info = Info(true, true, true, size);
    info.mTheme = theme;
    return info;
}

TEST(PaletteThemeDrawing, ADrawingAfterAChangeShowsTheChangeNotWhatWasKept)
{
    const std::vector<RedrawCase> cases{
        {"renamed cells", kCells,
         {{QStringLiteral("Send Mail"), 0, {}},
          {QStringLiteral("Copy Name"), 5, {}},
          {QStringLiteral("A C"), 1, {}},
          {QStringLiteral("Run Tasks"), kThemedPaletteNoHighlight, {}},
          {QStringLiteral("Look"), 0, {}},
          {QStringLiteral("Zip It Up"), kThemedPaletteNoHighlight, {}}}},
        {"highlighted letters moved", kCells,
         {{QStringLiteral("Open Mail"), 4, {}},
          {QStringLiteral("Copy Path"), 0, {}},
          {QStringLiteral("A B"), 2, {}},
          {QStringLiteral("Run Tests"), 3, {}},
          {QStringLiteral("Lock"), kThemedPaletteNoHighlight, {}},
          {QStringLiteral("Zip It Up"), 3, {}}}},
        {"triggers changed",
         {{QStringLiteral("Open Mail"), 0, QStringLiteral("F1")}, {QStringLiteral("Lock"), 0, QStringLiteral("F2")}},
         {{QStringLiteral("Open Mail"), 0, QStringLiteral("F7")}, {QStringLiteral("Lock"), 0, QStringLiteral("F8")}}},
        {"icon size changed on the same theme", kCells, kCells, 16, 32},
        {"the same names by a new theme at another size", kCells, kCells, 32, 16, true},
        {"the same names by a new theme after another font", kCells, kCells, 16, 16, true, true},
        {"renamed cells by a new theme", kCells,
         {{QStringLiteral("Open Mail"), 0, {}},
          {QStringLiteral("Copy Path"), 5, {}},
          {QStringLiteral("A B"), 1, {}},
          {QStringLiteral("Run Tests 2"), kThemedPaletteNoHighlight, {}},
          {QStringLiteral("Lock"), 0, {}},
          {QStringLiteral("Zip It"), kThemedPaletteNoHighlight, {}}},
         16, 16, true},
    };
    for (const QString& name : {QStringLiteral("Traditional"), QStringLiteral("Evening")})
        for (const RedrawCase& c : cases)
        {
            SCOPED_TRACE(name.toStdString() + ": " + c.what);
            ThemedPaletteThemeStandard::ForgetShapedTextsForTesting();
            auto kept = RedrawTheme(name, RedrawInfo(name, c.sizeBefore), c.boldBefore);
            const QImage first = DrawPalette(*kept, QStringLiteral("Palette"), c.before, 3, kSelected).image;
            if (c.newTheme)
                kept = GetThemedPaletteThemes(RedrawInfo(name, c.sizeAfter));
            else
                kept->setThemedPaletteInfo(RedrawInfo(name, c.sizeAfter));
            const QImage again = DrawPalette(*kept, QStringLiteral("Palette"), c.after, 3, kSelected).image;
            ThemedPaletteThemeStandard::ForgetShapedTextsForTesting();
            const auto fresh = GetThemedPaletteThemes(RedrawInfo(name, c.sizeAfter));
            const QImage expected = DrawPalette(*fresh, QStringLiteral("Palette"), c.after, 3, kSelected).image;
            // The change shows at all, so a drawing of the old state could not pass.
            EXPECT_NE(first, expected);
            EXPECT_EQ(again, expected);
        }
}

// An icon stored larger than the cell draws it: the cell shows exactly what a smooth scale of
// the icon into its place gives, whatever the icon's format, the target's format and where the
// painter puts the cell (whole pixels, half pixels, scaled), and for a second cell with the
// same icon too.
TEST(PaletteThemeDrawing, ALargeIconDrawsExactlyAsItsSmoothScale)
{
    // A stored icon with soft edges and translucency, so that every sample and blend shows.
    QImage stored(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            stored.setPixelColor(x, y, QColor(x * 4, 255 - y * 4, (x * y) % 256, (x + y) * 2 % 256));
    struct Place
    {
        const char* what;
        QTransform transform;
    };
    const std::vector<Place> places{{"whole pixels", QTransform::fromTranslate(3, 5)},
                                    {"untranslated", QTransform()},
                                    {"half pixels", QTransform::fromTranslate(0.5, 0.25)},
                                    {"scaled", QTransform::fromScale(1.5, 1.5)}};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QImage& icon : {stored, stored.convertToFormat(QImage::Format_ARGB32_Premultiplied)})
            for (const Place& place : places)
            {
                SCOPED_TRACE(QVFormat("target format %d, icon format %d, %s", int(format), int(icon.format()),
                                      place.what)
                                 .toStdString());
                const auto theme = GetThemedPaletteThemes(Info(false, true, false, 16, true));
                QImage drawn(60, 40, format);
                drawn.fill(QColor(200, 30, 90, 160));
                QImage expected = drawn;
                {
                    QPainter painter(&drawn);
                    painter.setTransform(place.transform);
                    for (const double x : {4.0, 28.0})
                        theme->drawCellWithFrame(painter, QRectF(x, 6, 20, 20), QString(), kThemedPaletteNoHighlight,
                                                 icon, QString(), false);
                }
                {
                    // The cell without its icon, then the icon smoothly scaled into its padding.
                    QPainter painter(&expected);
                    painter.setTransform(place.transform);
                    for (const double x : {4.0, 28.0})
                    {
                        theme->drawCellWithFrame(painter, QRectF(x, 6, 20, 20), QString(), kThemedPaletteNoHighlight,
                                                 QImage(), QString(), false);
                        painter.save();
                        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                        painter.setRenderHint(QPainter::SmoothPixmapTransform);
                        painter.drawImage(QRectF(x + 2, 8, 16, 16), icon);
                        painter.restore();
                    }
                }
                EXPECT_EQ(drawn, expected);
                // The icon is there at all.
                EXPECT_NE(drawn.pixel(int(place.transform.map(QPointF(12, 16)).x()),
                                      int(place.transform.map(QPointF(12, 16)).y())),
                          QImage(drawn).pixel(0, 0));
            }
}
} // namespace
