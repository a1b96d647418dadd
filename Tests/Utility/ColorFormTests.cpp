#include <gtest/gtest.h>

#include <QFile>

#include "Defines/QVAppearance.h"
#include "LogTestSupport.h"
#include "Utility/Colors/QVColorForms.h"

namespace
{
const RGBColor kDefault{10, 20, 30};

struct ComponentCase
{
    const char* name;
    QVariantMap dictionary;
    qint64 defaultAlpha;
    int red, green, blue, alpha100;
};

class ComponentFormTest : public testing::TestWithParam<ComponentCase>
{
};

TEST_P(ComponentFormTest, ReadsAllThreeOrTheDefault)
{
    const ComponentCase& c = GetParam();
    const QColor color = qvr::colorWithKey(QStringLiteral("Back"), c.dictionary, kDefault, c.defaultAlpha);
    EXPECT_EQ(color.red(), c.red);
    EXPECT_EQ(color.green(), c.green);
    EXPECT_EQ(color.blue(), c.blue);
    EXPECT_EQ(qRound(color.alphaF() * 100), c.alpha100);
}

QVariantMap Rgb(const QVariant& r, const QVariant& g, const QVariant& b)
{
    QVariantMap map;
    if (r.isValid())
        map[QStringLiteral("BackRed")] = r;
    if (g.isValid())
        map[QStringLiteral("BackGreen")] = g;
    if (b.isValid())
        map[QStringLiteral("BackBlue")] = b;
    return map;
}

QVariantMap With(QVariantMap map, const char* key, const QVariant& value)
{
    map[QString::fromLatin1(key)] = value;
    return map;
}

const QVariantMap kGood = Rgb(qint64(255), qint64(128), qint64(0));

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentFormTest,
    testing::Values(ComponentCase{"all good", kGood, 100, 255, 128, 0, 100},
                    ComponentCase{"real whole numbers count", Rgb(255.0, 128.0, 0.0), 100, 255, 128, 0, 100},
                    ComponentCase{"blue missing", Rgb(qint64(255), qint64(128), QVariant()), 100, 10, 20, 30, 100},
                    ComponentCase{"red 256", Rgb(qint64(256), qint64(1), qint64(2)), 100, 10, 20, 30, 100},
                    ComponentCase{"red 300", Rgb(qint64(300), qint64(1), qint64(2)), 100, 10, 20, 30, 100},
                    ComponentCase{"red -1", Rgb(qint64(-1), qint64(1), qint64(2)), 100, 10, 20, 30, 100},
                    ComponentCase{"fraction", Rgb(1.5, qint64(1), qint64(2)), 100, 10, 20, 30, 100},
                    ComponentCase{"text", Rgb(QStringLiteral("1"), qint64(1), qint64(2)), 100, 10, 20, 30, 100},
                    ComponentCase{"alpha 50", With(kGood, "BackAlpha", qint64(50)), 100, 255, 128, 0, 50},
                    ComponentCase{"alpha 101", With(kGood, "BackAlpha", qint64(101)), 40, 255, 128, 0, 40},
                    ComponentCase{"alpha -1", With(kGood, "BackAlpha", qint64(-1)), 40, 255, 128, 0, 40},
                    ComponentCase{"alpha beyond 16 bits", With(kGood, "BackAlpha", qint64(65536 + 50)), 40, 255,
                                  128, 0, 40},
                    ComponentCase{"alpha missing", kGood, 40, 255, 128, 0, 40}),
    [](const testing::TestParamInfo<ComponentCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST(ColorFormTest, ComponentsAndSavedStringsRoundTrip)
{
    // Whole multiples of 1/255 (1/100 for alpha in the component form) come back unchanged.
    const QColor original = QColor::fromRgbF(51 / 255.0f, 1 / 255.0f, 254 / 255.0f, 0.37f);
    QVariantMap map{{QStringLiteral("Other"), QStringLiteral("kept")}};
    qvr::saveWithKeyWithAlpha(original, QStringLiteral("Fill"), map);
    EXPECT_EQ(map.value(QStringLiteral("FillRed")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("FillAlpha")).toLongLong(), 37);
    EXPECT_EQ(map.value(QStringLiteral("Other")).toString(), QStringLiteral("kept"));
    const QColor back = qvr::colorWithKey(QStringLiteral("Fill"), map, kDefault);
    EXPECT_EQ(back.rgb(), original.rgb());
    EXPECT_NEAR(back.alphaF(), 0.37, 1e-6);

    // Saved without alpha, read back opaque.
    QVariantMap opaque;
    qvr::saveToDictionary(original, opaque);
    EXPECT_FALSE(opaque.contains(QStringLiteral("Alpha")));
    EXPECT_EQ(qvr::colorFromDictionary(opaque, kDefault).alphaF(), 1.0f);

    const QColor saved = QColor(3, 250, 128, 77);
    EXPECT_EQ(qvr::savableString(saved), QStringLiteral("QVCOLOR:3,250,128,77"));
    const std::optional<QVColor> read = qvr::colorFromSavableString(qvr::savableString(saved));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Resolve().rgba(), saved.rgba());
    EXPECT_EQ(qvr::savableString(QColor(0, 0, 0, 0)), QStringLiteral("QVCOLOR:0,0,0,0"));
}

TEST(ColorFormTest, SavedStringScanAndFailures)
{
    struct Case
    {
        const char* text;
        bool savable;
    } cases[] = {
        {"QVCOLOR:1,2,3,4", true},        {"QVCOLOR: 1, -2,+3,4 trailing", true}, {"QVCOLOR:1 ,2,3,4", false},
        {"qvcolor:1,2,3,4", false},       {" QVCOLOR:1,2,3,4", false},            {"QVCOLOR:1,2,3", false},
        {"QVCOLOR:999,2,3,4", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qvr::isSavableString(QString::fromLatin1(c.text)), c.savable);
    }
    EXPECT_FALSE(qvr::isSavableString(std::nullopt));

    ScopedLogPreferences log({});
    EXPECT_FALSE(qvr::colorFromSavableString(QStringLiteral("QVCOLOR:1,2,3")));
    const QStringList lines = log.Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Assertion Failed: false")).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("colorFromSavableString QVCOLOR:1,2,3")).size(), 1);
    EXPECT_FALSE(qvr::colorFromSavableString(std::nullopt));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: saved")).size(), 1);
}

TEST(ColorFormTest, LabelColourFollowsTheAppearance)
{
    QVAppearance::ResetForTesting();
    const std::optional<QVColor> label = qvr::colorFromSavableString(QStringLiteral("QVCOLOR:257,257,257,257"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->IsDynamic());
    EXPECT_LT(label->Resolve().lightnessF(), 0.5);
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_GT(label->Resolve().lightnessF(), 0.5);
    QVAppearance::ResetForTesting();

    // 257 three times with another alpha is reported and read as numbers.
    ScopedLogPreferences log({});
    const std::optional<QVColor> odd = qvr::colorFromSavableString(QStringLiteral("QVCOLOR:257,257,257,255"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->IsDynamic());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: false")).size(), 1);
}

TEST(ColorFormTest, HexadecimalForms)
{
    struct Case
    {
        const char* text;
        std::optional<QRgb> rgba;
    } cases[] = {
        {"#1A2B3C", qRgba(0x1A, 0x2B, 0x3C, 255)}, {"1a2b3c", qRgba(0x1A, 0x2B, 0x3C, 255)},
        {"#1a2B3c80", qRgba(0x1A, 0x2B, 0x3C, 0x80)}, {"#ABC", std::nullopt},
        {"#1A2B3C8", std::nullopt},                 {"##1A2B3C", std::nullopt},
        {" #1A2B3C", std::nullopt},                 {"#1A2B3G", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<QColor> color = qvr::colorFromCSSColor(QString::fromLatin1(c.text));
        ASSERT_EQ(color.has_value(), c.rgba.has_value());
        if (color)
        {
            EXPECT_EQ(color->rgba(), *c.rgba);
        }
    }
    EXPECT_EQ(qvr::cssColor(QColor::fromRgbF(1, 0, 0.5f, 0.9995f)), QStringLiteral("#FF0080"));
    EXPECT_EQ(qvr::cssColor(QColor::fromRgbF(1, 0, 0.5f, 0.998f)), QStringLiteral("#FF0080FE"));
    EXPECT_EQ(qvr::cssColor(QColor(1, 2, 3)), QStringLiteral("#010203"));
}

TEST(ColorFormTest, OrderingIsByAlphaThenRedGreenBlue)
{
    const QColor a(10, 10, 10, 100);
    const QColor b(10, 10, 10, 200);
    EXPECT_EQ(qvr::compareRGB(a, b), -1);
    EXPECT_EQ(qvr::compareRGB(b, a), 1);
    EXPECT_EQ(qvr::compareRGB(a, a), 0);
    // Alpha decides before red.
    EXPECT_EQ(qvr::compareRGB(QColor(255, 0, 0, 100), QColor(0, 0, 0, 200)), -1);
    EXPECT_EQ(qvr::compareRGB(QColor(0, 5, 0), QColor(0, 4, 255)), 1);
}

TEST(ColorFormTest, PixelOutsideEveryScreenIsOpaqueBlack)
{
    const QColor color = qvr::colorAt(QPointF(-100000, -100000));
    EXPECT_EQ(color.rgba(), qRgba(0, 0, 0, 255));
}
} // namespace
