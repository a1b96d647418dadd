#include <gtest/gtest.h>

#include <functional>

#include <QImage>

#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "Utility/Images/QVImage.h"
#include "Platform/QVResult.h"
#include "Utility/Text/QVStyledText.h"

namespace
{
TEST(FontTextMeasurerTest, MeasuresWithFontsAndTheTextSize)
{
    QVPreferences::Remove(QVPreferences::kLargeTextID);
    const FontTextMeasurer measurer;
    const double narrow = measurer.Width(QVStyledText(QStringLiteral("iiii")));
    const double wide = measurer.Width(QVStyledText(QStringLiteral("WWWW")));
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    // The widest line counts, not the sum of lines.
    EXPECT_DOUBLE_EQ(measurer.Width(QVStyledText(QStringLiteral("iiii\nWWWW"))), wide);
    // A larger font in one run widens the text.
    QVTextAttributes big;
    big.fontSize = 24;
    EXPECT_GT(measurer.Width(QVStyledText(QStringLiteral("WWWW"), big)), wide * 1.5);

    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(22));
    EXPECT_DOUBLE_EQ(measurer.ScaledFontSize(12), 24);
    EXPECT_GT(measurer.Width(QVStyledText(QStringLiteral("WWWW"))), wide * 1.5);
    QVPreferences::Remove(QVPreferences::kLargeTextID);

    EXPECT_TRUE(FontTextMeasurer::InstallIfPossible());
    EXPECT_EQ(dynamic_cast<const FontTextMeasurer*>(&TextMeasurer::Current()) != nullptr, true);
    TextMeasurer::Install(nullptr);
}
// The image as another program reads it back from its saved form.
QImage Decoded(const QVResult<QVImage>& image)
{
    return image ? QImage::fromData(image->EncodedData()).convertToFormat(QImage::Format_ARGB32) : QImage();
}

bool AnyPixel(const QImage& image, const std::function<bool(const QColor&)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

TEST(FontTextMeasurerTest, DrawsStyledTextIntoAnImageOfAWidth)
{
    QVPreferences::Remove(QVPreferences::kLargeTextID);
    TextMeasurer::Install(std::make_shared<FontTextMeasurer>());
    QVTextAttributes red;
    red.fontSize = 20;
    red.foreground = QVTextColor::RGB(255, 0, 0);
    const QVStyledText coloured(QStringLiteral("Red words that wrap over several lines"), red);

    const QVResult<QVImage> drawnNarrow = coloured.qvr_imageWithWidth(80.5);
    ASSERT_TRUE(drawnNarrow) << drawnNarrow.error().toStdString();
    const QImage narrow = Decoded(drawnNarrow);
    EXPECT_EQ(narrow.width(), 81) << "the width rounded up";
    const QImage wide = Decoded(coloured.qvr_imageWithWidth(2000));
    ASSERT_GT(wide.height(), 0);
    EXPECT_EQ(wide.width(), 2000);
    EXPECT_GT(narrow.height(), wide.height() * 2) << "lines break at the width";

    // Trailing line breaks add no lines.
    QVStyledText trailing = coloured;
    trailing.Append(QStringLiteral("\n\n"), red);
    EXPECT_EQ(Decoded(trailing.qvr_imageWithWidth(2000)).height(), wide.height());

    // Coloured text keeps its colour over the opaque text background.
    EXPECT_EQ(wide.pixelColor(0, 0), QColor(255, 255, 255, 255));
    EXPECT_TRUE(AnyPixel(wide, [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60 && c.alpha() == 255; }));

    // Plain text draws on a transparent image.
    const QImage plain = Decoded(QVStyledText(QStringLiteral("Plain")).qvr_imageWithWidth(200));
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(AnyPixel(plain, [](const QColor& c) { return c.alpha() > 128; }));
    TextMeasurer::Install(nullptr);
}
// A clipboard of styled text shows as its text drawn at the preferred width; one holding an
// image shows that image.
TEST(FontTextMeasurerTest, ClipboardImageIsItsImageElseItsTextDrawn)
{
    TextMeasurer::Install(std::make_shared<FontTextMeasurer>());
    QVTextAttributes large;
    large.fontSize = 24;
    const auto styled = XClipboardDataSet::MakeShared(QVStyledText(QStringLiteral("Styled words"), large));
    QVPreferences::Remove(QVPreferences::kAttributedStringImageWidthID);
    const std::optional<QVImage> drawn = styled->ImageOrAttributedStringImage();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->PixelSize().width(), 1000);
    QVPreferences::Set(QVPreferences::kAttributedStringImageWidthID, uint32_t(300));
    const std::optional<QVImage> narrow = styled->ImageOrAttributedStringImage();
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->PixelSize().width(), 300);
    QVPreferences::Remove(QVPreferences::kAttributedStringImageWidthID);

    QImage red(7, 5, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const auto picture = XClipboardDataSet::MakeShared(*QVImage::FromQImage(red));
    const std::optional<QVImage> image = picture->ImageOrAttributedStringImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelSize(), QSize(7, 5));
    TextMeasurer::Install(nullptr);
}
} // namespace
