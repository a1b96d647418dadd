#include <gtest/gtest.h>

#include "Defines/QVAppearance.h"
#include "LogTestSupport.h"
#include "Utility/Colors/QVColor.h"

namespace
{
const QColor kLight(200, 10, 10);
const QColor kDark(10, 10, 200);

class DynamicColorTest : public testing::Test
{
protected:
    void SetUp() override { QVAppearance::ResetForTesting(); }
    void TearDown() override { QVAppearance::ResetForTesting(); }
    static void Dark(bool dark) { QVAppearance::DesktopAppearanceChanged(dark); }
};

TEST_F(DynamicColorTest, PairFollowsTheAppearanceAtEveryUse)
{
    const QVColor color(DynamicColor::dynamicColorWithAquaColor(kLight, kDark));
    EXPECT_EQ(color.Resolve(), kLight);
    Dark(true);
    // The same object, no rebuilding: the next use draws the dark colour.
    EXPECT_EQ(color.Resolve(), kDark);

    // A forced choice outranks the desktop.
    QVAppearance::HandleNotificationUpdateAppearanceChanged(
        QVariantMap{{QStringLiteral("Appearance"), QStringLiteral("Light")}, {QStringLiteral("From"), QStringLiteral("Test")}});
    EXPECT_EQ(color.Resolve(), kLight);
}

TEST_F(DynamicColorTest, NilDarkAndMissingColours)
{
    Dark(true);
    const QVColor noDark(DynamicColor::dynamicColorWithAquaColor(kLight, QColor()));
    EXPECT_EQ(noDark.Resolve(), kLight);

    const QVColor nothing(DynamicColor::dynamicColorWithAquaColor(QColor(), QColor()));
    EXPECT_FALSE(nothing.Resolve().isValid());
    EXPECT_EQ(nothing.Resolve().redF(), 0.0f);
    EXPECT_FALSE(nothing.WithAlpha(0.5).isValid());
    EXPECT_FALSE(nothing.Blended(0.5, kLight).isValid());
}

TEST_F(DynamicColorTest, BlockWinsOverColoursAndIsAskedEveryTime)
{
    int calls = 0;
    auto dynamic = DynamicColor::dynamicColorWithBlock([&calls] {
        ++calls;
        return QVAppearance::IsDarkMode() ? QColor(Qt::white) : QColor(Qt::black);
    });
    dynamic->aquaColor = kLight;
    dynamic->darkAquaColor = kDark;
    const QVColor color(dynamic);
    EXPECT_EQ(color.Resolve(), QColor(Qt::black));
    Dark(true);
    EXPECT_EQ(color.Resolve(), QColor(Qt::white));
    EXPECT_EQ(calls, 2);
}

TEST_F(DynamicColorTest, DerivedColoursAreFixedAtTheCall)
{
    const QVColor color(DynamicColor::dynamicColorWithAquaColor(kLight, kDark));
    const QColor translucent = color.WithAlpha(0.25);
    Dark(true);
    EXPECT_EQ(translucent.rgb(), kLight.rgb());
    EXPECT_NEAR(translucent.alphaF(), 0.25, 1e-4);

    const QVColor red(QColor(255, 0, 0));
    const QVColor blue(QColor(0, 0, 255));
    EXPECT_EQ(red.Blended(0, blue).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(red.Blended(1, blue).rgb(), QColor(0, 0, 255).rgb());
    EXPECT_EQ(red.Blended(0.5, blue).rgb(), QColor(128, 0, 128).rgb());
    EXPECT_EQ(red.Highlight(1).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(red.Shadow(1).rgb(), QColor(Qt::black).rgb());
}

TEST_F(DynamicColorTest, ArchivingIsRefused)
{
    ScopedLogPreferences log({});
    QVariantMap archive;
    EXPECT_FALSE(DynamicColor(kLight, kDark).encodeWithCoder(archive));
    EXPECT_TRUE(archive.isEmpty());
    EXPECT_EQ(DynamicColor::initWithCoder(QVariantMap{{QStringLiteral("x"), 1}}), nullptr);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: false")).size(), 2);
}
} // namespace
