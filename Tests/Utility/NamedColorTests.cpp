#include <gtest/gtest.h>

#include "Defines/QVAppearance.h"
#include "LogTestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
class NamedColorTest : public testing::Test
{
protected:
    void SetUp() override { QVAppearance::ResetForTesting(); }
    void TearDown() override
    {
        NamedColors::SetCatalogueForTesting(std::nullopt);
        QVAppearance::ResetForTesting();
    }
    static NamedColors::CatalogueColor Grey(double white)
    {
        const QColor grey = QColor::fromRgbF(float(white), float(white), float(white));
        return {grey, grey};
    }
    static int Reports(const ScopedLogPreferences& log, const char* text)
    {
        return static_cast<int>(log.Lines().filter(QString::fromLatin1("Assertion Failed: ") + QLatin1String(text)).size());
    }
};

TEST_F(NamedColorTest, EveryRowIsInTheShippedCatalogueWithBothValues)
{
    ScopedLogPreferences log({});
    const NamedColors::Catalogue& catalogue = NamedColors::CurrentCatalogue();
    QStringList missing;
#define QV_ASSET(accessor, name, fallback)                                                                             \
    if (!catalogue.contains(QStringLiteral(name)))                                                                     \
        missing << QStringLiteral(name);                                                                               \
    (void)NamedColors::accessor().Resolve();
#define QV_COMPONENT QV_ASSET
#define QV_TINTED(accessor, ...) (void)NamedColors::accessor().Resolve();
#define QV_BRIGHTENED(accessor, ...) (void)NamedColors::accessor().Resolve();
#define QV_BLENDED(accessor, ...) (void)NamedColors::accessor(0.5f);
#include "Utility/Colors/NamedColors.def"
#undef QV_ASSET
#undef QV_COMPONENT
#undef QV_TINTED
#undef QV_BRIGHTENED
#undef QV_BLENDED
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
    EXPECT_EQ(catalogue.size(), 130);
    EXPECT_EQ(Reports(log, "result"), 0);
}

TEST_F(NamedColorTest, AssetColoursFollowTheAppearanceAndFallBackWhenMissing)
{
    NamedColors::Catalogue catalogue = NamedColors::CurrentCatalogue();
    const QVColor boxFrame = NamedColors::editorBoxFrame();
    EXPECT_EQ(boxFrame.Resolve(), catalogue.value(QStringLiteral("Editor Box Frame")).light);
    EXPECT_EQ(NamedColors::aquaState(), 0);
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_EQ(boxFrame.Resolve(), catalogue.value(QStringLiteral("Editor Box Frame")).dark);
    EXPECT_EQ(NamedColors::aquaState(), 1);
    QVAppearance::DesktopAppearanceChanged(false);

    catalogue.remove(QStringLiteral("Editor Box Frame"));
    catalogue.remove(QStringLiteral("Text Error"));
    NamedColors::SetCatalogueForTesting(catalogue);
    {
        ScopedLogPreferences log({});
        EXPECT_EQ(NamedColors::editorBoxFrame().Resolve(), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
        EXPECT_EQ(Reports(log, "result"), 1);
    }
    // A system-colour fallback still follows the appearance.
    const QVColor error = NamedColors::textError();
    const QColor light = error.Resolve();
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_NE(error.Resolve(), light);
}

TEST_F(NamedColorTest, TintedAndBrightenedColours)
{
    NamedColors::Catalogue catalogue = NamedColors::CurrentCatalogue();
    catalogue[QStringLiteral("Marked Stroke Base")] = Grey(0.5);
    catalogue[QStringLiteral("Marked Stroke Saturation")] = Grey(0.25);
    catalogue[QStringLiteral("Marked Stroke Brightness")] = Grey(0.75);
    const QColor orange = QColor::fromHsvF(0.1f, 0.8f, 0.9f, 0.5f);
    catalogue[QStringLiteral("Gear Extra Base")] = {orange, orange};
    catalogue[QStringLiteral("Link Disabled Base")] = {orange, orange};
    catalogue[QStringLiteral("Link Disabled Brightness")] = Grey(0.4);
    NamedColors::SetCatalogueForTesting(catalogue);

    // A grey base tints towards hue 0.58.
    const QColor marked = NamedColors::markedStroke().Resolve().toHsv();
    EXPECT_NEAR(marked.hsvHueF(), 0.58, 0.002);
    EXPECT_NEAR(marked.hsvSaturationF(), 0.25, 0.002);
    EXPECT_NEAR(marked.valueF(), 0.75, 0.002);

    // A coloured base keeps its hue and alpha.
    const QColor gear = NamedColors::gearExtra().Resolve().toHsv();
    EXPECT_NEAR(gear.hsvHueF(), 0.1, 0.002);
    EXPECT_NEAR(gear.alphaF(), 0.5, 0.002);

    // Brightened keeps hue and saturation, replaces the brightness.
    const QColor link = NamedColors::linkDisabled().Resolve().toHsv();
    EXPECT_NEAR(link.hsvHueF(), 0.1, 0.002);
    EXPECT_NEAR(link.hsvSaturationF(), 0.8, 0.005);
    EXPECT_NEAR(link.valueF(), 0.4, 0.002);

    // Computed at each use: a later catalogue change shows through the same object.
    const QVColor held = NamedColors::markedStroke();
    catalogue[QStringLiteral("Marked Stroke Brightness")] = Grey(1);
    NamedColors::SetCatalogueForTesting(catalogue);
    EXPECT_NEAR(held.Resolve().toHsv().valueF(), 1.0, 0.002);
}

TEST_F(NamedColorTest, BlendsAtTheEnds)
{
    const QColor blend0 = NamedColors::recordingBackgroundBlend0().Resolve();
    const QColor blend1 = NamedColors::recordingBackgroundBlend1().Resolve();
    EXPECT_EQ(NamedColors::recordingBackgroundBlended(0).rgba(), blend0.rgba());
    EXPECT_EQ(NamedColors::recordingBackgroundBlended(1).rgba(), blend1.rgba());
    const QColor middle = NamedColors::recordingBackgroundBlended(0.5f);
    EXPECT_NEAR(middle.redF(), (blend0.redF() + blend1.redF()) / 2, 0.004);
}

TEST_F(NamedColorTest, ColourByName)
{
    NamedColors::Catalogue catalogue = NamedColors::CurrentCatalogue();
    NamedColors::SetCatalogueForTesting(catalogue);
    {
        ScopedLogPreferences log({});
        const std::optional<QVColor> found = NamedColors::colorWithName(QStringLiteral("Accent"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Resolve(), catalogue.value(QStringLiteral("Accent")).light);
        // Component names are found through the catalogue only.
        EXPECT_TRUE(NamedColors::colorWithName(QStringLiteral("Gear Extra Base")));
        EXPECT_EQ(Reports(log, "result"), 0);
    }
    catalogue.remove(QStringLiteral("Gear Extra Base"));
    NamedColors::SetCatalogueForTesting(catalogue);
    {
        ScopedLogPreferences log({});
        // Not in the catalogue: the computed colour by its table name.
        const std::optional<QVColor> gear = NamedColors::colorWithName(QStringLiteral("Gear Extra"));
        ASSERT_TRUE(gear);
        EXPECT_TRUE(gear->IsDynamic());
        EXPECT_EQ(Reports(log, "result"), 1);
        EXPECT_FALSE(NamedColors::colorWithName(QStringLiteral("Gear Extra Base")));
        EXPECT_FALSE(NamedColors::colorWithName(QStringLiteral("accent")));
        EXPECT_FALSE(NamedColors::colorWithName(std::nullopt));
        EXPECT_EQ(Reports(log, "false"), 3);
        EXPECT_EQ(Reports(log, "name"), 1);
    }
}
} // namespace
