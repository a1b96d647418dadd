#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Defines/QVAppearance.h"
#include "Descriptions/ActionColor.h"

namespace
{
// The swatch drawn at `side` pixels, its centre pixel.
QColor SwatchCentre(const QVImage& swatch, int side = 24)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    swatch.Draw(painter, QRectF(0, 0, side, side), QPainter::CompositionMode_SourceOver);
    painter.end();
    return QColor::fromRgba(image.pixel(side / 2, side / 2));
}

class ActionColorTest : public ::testing::Test
{
protected:
    void TearDown() override { QVAppearance::DesktopAppearanceChanged(false); }
};

TEST_F(ActionColorTest, ScriptingNames)
{
    struct Case
    {
        const char* text;
        ActionColor::Type type;
    } cases[] = {
        {"PURPLE", kActionColorPurple}, {"purple", kActionColorPurple}, {"Red", kActionColorRed},
        {"aqua", kActionColorAqua},     {"Search", kActionColorNone},   {"search", kActionColorNone},
        {"", kActionColorNone},         {"Mauve", kActionColorNone},    {"none", kActionColorNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionColor::FromAppleScriptString(QString::fromUtf8(c.text)), c.type) << c.text;
    EXPECT_EQ(ActionColor::ToAppleScriptString(kActionColorAqua), "aqua");
    EXPECT_EQ(ActionColor::ToAppleScriptString(kActionColorSearch), "search");
    EXPECT_EQ(ActionColor::ToAppleScriptString(kActionColorNone), "none");
}

TEST_F(ActionColorTest, PlainFillsFollowTheAppearanceTable)
{
    struct Case
    {
        bool dark;
        ActionColor::Type type;
        ActionColor::Disabled disabled;
        float hue; // degrees; -1 for an achromatic colour
        float saturation;
        float brightness;
    } cases[] = {
        {false, kActionColorNone, ActionColor::kNormal, -1, 0, 0.95f},
        {false, kActionColorRed, ActionColor::kNormal, 0, 0.3f, 0.95f},
        {false, kActionColorOrange, ActionColor::kNormalInImage, 30, 0.3f, 0.95f},
        {false, kActionColorGreen, ActionColor::kDisabledAction, 106, 0.3f, 0.7f},
        {true, kActionColorNone, ActionColor::kNormal, -1, 0, 0.13f},
        {true, kActionColorNone, ActionColor::kNormalInImage, -1, 0, 0.18f},
        {true, kActionColorNone, ActionColor::kDisabledAction, -1, 0, 0.1f},
        {true, kActionColorPurple, ActionColor::kNormal, 237, 0.6f, 0.3f},
        {true, kActionColorTeal, ActionColor::kDisabledAction, 190, 0.8f, 0.3f},
        {true, kActionColorSearch, ActionColor::kNormal, 218, 0.6f, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.type)) + (c.dark ? " dark " : " light ") + std::to_string(int(c.disabled)));
        QVAppearance::DesktopAppearanceChanged(c.dark);
        const QBrush& brush = ActionColor::ForFill(c.type, c.disabled);
        EXPECT_EQ(brush.style(), Qt::SolidPattern);
        const QColor colour = brush.color();
        if (c.hue >= 0)
        {
            EXPECT_NEAR(colour.hsvHueF() * 360, c.hue, 0.5);
        }
        EXPECT_NEAR(colour.hsvSaturationF(), c.saturation, 0.01);
        EXPECT_NEAR(colour.valueF(), c.brightness, 0.01);
        EXPECT_EQ(colour.alphaF(), 1.0f);
    }
}

TEST_F(ActionColorTest, FillsAreMadeOncePerKeyAndAppearance)
{
    QVAppearance::DesktopAppearanceChanged(false);
    const QBrush* light = &ActionColor::ForFill(kActionColorYellow, ActionColor::kNormal);
    EXPECT_EQ(&ActionColor::ForFill(kActionColorYellow, ActionColor::kNormal), light);
    QVAppearance::DesktopAppearanceChanged(true);
    const QBrush* dark = &ActionColor::ForFill(kActionColorYellow, ActionColor::kNormal);
    EXPECT_NE(dark, light);
    EXPECT_NE(dark->color(), light->color());
    QVAppearance::DesktopAppearanceChanged(false);
    EXPECT_EQ(&ActionColor::ForFill(kActionColorYellow, ActionColor::kNormal), light);
    EXPECT_TRUE(ActionColor::MenuSwatch(kActionColorRed, ActionColor::kNormal)
                    .IsSameObject(ActionColor::MenuSwatch(kActionColorRed, ActionColor::kNormal)));
}

TEST_F(ActionColorTest, StripedFillIsAPatternOfGroundAndStripe)
{
    QVAppearance::DesktopAppearanceChanged(false);
    const QBrush& brush = ActionColor::ForSearchFill(ActionColor::kStriped, ActionColor::kNormal);
    ASSERT_EQ(brush.style(), Qt::TexturePattern);
    const QImage pattern = brush.textureImage();
    EXPECT_EQ(pattern.size(), QSize(32, 32));
    // Ground: brightness raised by the step (capped at 1); stripe: saturation raised as well.
    // With y upwards the stripes run along y = x + 16 and y = x - 16, the diagonal between them
    // is ground; in the image's rows (y downwards) those are (i, 15 - i) and (i, 31 - i).
    const QColor stripe = QColor::fromRgba(pattern.pixel(4, 11));
    const QColor ground = QColor::fromRgba(pattern.pixel(10, 21));
    EXPECT_NEAR(stripe.hsvSaturationF(), 0.4, 0.02);
    EXPECT_EQ(QColor::fromRgba(pattern.pixel(20, 27)), stripe);
    EXPECT_NEAR(ground.hsvSaturationF(), 0.3, 0.02);
    EXPECT_NEAR(ground.valueF(), 1.0, 0.01);
    EXPECT_NEAR(stripe.hsvHueF() * 360, 218, 1);
    EXPECT_EQ(ActionColor::ForSearchFill(ActionColor::kPlain, ActionColor::kNormal).style(), Qt::SolidPattern);
}

TEST_F(ActionColorTest, SwatchesHalveTheirSaturationWhenDisabled)
{
    const QColor active = SwatchCentre(ActionColor::MenuSwatch(kActionColorGreen, ActionColor::kNormal));
    const QColor inactive = SwatchCentre(ActionColor::MenuSwatch(kActionColorGreen, ActionColor::kInactiveSwatch));
    const QColor none = SwatchCentre(ActionColor::MenuSwatch(kActionColorNone, ActionColor::kNormal));
    EXPECT_NEAR(active.hsvSaturationF(), 0.5, 0.02);
    EXPECT_NEAR(inactive.hsvSaturationF(), 0.25, 0.02);
    EXPECT_NEAR(active.hsvHueF() * 360, 106, 1.5);
    EXPECT_NEAR(active.valueF(), 1.0, 0.01);
    EXPECT_NEAR(none.hsvSaturationF(), 0, 0.01);
    EXPECT_EQ(ActionColor::MenuSwatch(kActionColorGreen, ActionColor::kNormal).PointSize(), QSizeF(12, 12));
    // The edge is the darker stroke.
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ActionColor::MenuSwatch(kActionColorGreen, ActionColor::kNormal).Draw(painter, QRectF(0, 0, 24, 24), QPainter::CompositionMode_SourceOver);
    painter.end();
    EXPECT_NEAR(QColor::fromRgba(image.pixel(12, 1)).valueF(), 0.7, 0.06);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST_F(ActionColorTest, Stroke)
{
    EXPECT_EQ(ActionColor::Stroke(false), QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_TRUE(ActionColor::Stroke(true).isValid());
    EXPECT_NE(ActionColor::Stroke(true), ActionColor::Stroke(false));
}
} // namespace
