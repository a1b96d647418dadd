// Screenshots of every registered view, kept for CI, and the drawing rules they show.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QImage>

#include "SampleWindow.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "QVBuiltPaths.h"

TEST(Screens, EveryRegisteredViewIsSavedAsAScreenshot)
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_FALSE(Screens::Registry().empty());
    for (const Screens::Screen& screen : Screens::Registry())
    {
        SCOPED_TRACE(screen.name.toStdString());
        const std::unique_ptr<QWidget> widget = screen.build();
        widget->show();
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), widget->size());
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + screen.name + QStringLiteral(".png")));
    }
}

TEST(Screens, TheSampleWindowDrawsItsFillsWhereTheFlippedFramesPutThemInDejaVuSans)
{
    Screens::SampleWindow sample = Screens::BuildSampleWindow();
    sample.window->show();
    const QImage image = sample.window->grab().toImage();
    const QColor panel = sample.panel->color();
    const QColor badge = sample.badge->color();

    // The panel's frame (20, 30, 200, 100) counts from the content's bottom: in the 200-high
    // window its top row is 200 - 130 = 70 from the top.
    EXPECT_EQ(image.pixelColor(25, 75), panel);
    EXPECT_EQ(image.pixelColor(215, 165), panel);
    EXPECT_NE(image.pixelColor(25, 65), panel);
    EXPECT_NE(image.pixelColor(25, 175), panel);
    // The badge's frame (10, 8, 40, 20) counts from the flipped panel's top: rows 78..97.
    EXPECT_EQ(image.pixelColor(20 + 10 + 1, 70 + 8 + 1), badge);
    EXPECT_EQ(image.pixelColor(20 + 49, 70 + 27), badge);
    EXPECT_EQ(image.pixelColor(20 + 10 + 1, 70 + 29), panel);
    // The probe finds the same pixels through the views' own coordinates.
    EXPECT_EQ(TestSupport::PixelAt(image, sample.window.get(), sample.badge, QPointF(1, 1)), badge);
    EXPECT_EQ(TestSupport::PixelAt(image, sample.window.get(), sample.panel, QPointF(1, 98)), panel);

    EXPECT_EQ(QFontInfo(sample.label->font()).family(), QStringLiteral("DejaVu Sans"));
    // The label drew dark text on the light background.
    int dark = 0;
    for (int x = 20; x < 300; ++x)
        for (int y = 10; y < 34; ++y)
            dark += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 50);
}
