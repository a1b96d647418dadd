// A sheet of what the image utilities make, so their pictures can be looked at: the swatch, the
// framed thumbnail, rotation, flips, joins, both trims, the tinted template in both appearances
// and the icon's three sizes. The probes check the swatch and the thumbnail's frame where the
// sheet shows them.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "Defines/QVAppearance.h"
#include "ScreenRegistry.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{

constexpr int kGap = 8;
const QPoint kSwatchAt(kGap, kGap);
const QPoint kThumbnailAt(kGap, 40);

// An arrow-like picture whose orientation shows in every transform: a red bar along the
// bottom, a blue block at the top left, transparent elsewhere; 48 × 32.
QVImage Marker()
{
    QImage image(48, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 24, 48, 8), Qt::red);
    painter.fillRect(QRect(0, 0, 16, 16), Qt::blue);
    painter.end();
    return *QVImage::FromQImage(image);
}

QImage Pixels(const std::optional<QVImage>& image)
{
    if (!image || image->Representations().empty())
        return QImage();
    return image->Representations()[0].pixels;
}

QImage Rendered(const QVImage& image)
{
    return Pixels(qvr::imageWithPixelSize(image, image.PointSize()));
}

class ImageSheet : public QWidget
{
public:
    ImageSheet()
    {
        const QVImage marker = Marker();
        QImage gradient(1000, 80, QImage::Format_ARGB32);
        for (int x = 0; x < 1000; ++x)
            for (int y = 0; y < 80; ++y)
                gradient.setPixelColor(x, y, QColor::fromHsv(x * 359 / 999, 200, 90 + y * 2));
        QImage bordered(60, 40, QImage::Format_ARGB32);
        bordered.fill(QColor(200, 200, 200));
        QPainter painter(&bordered);
        painter.fillRect(QRect(15, 10, 30, 20), Qt::darkGreen);
        painter.end();
        QImage framed(60, 40, QImage::Format_ARGB32);
        framed.fill(Qt::transparent);
        painter.begin(&framed);
        painter.fillRect(QRect(10, 12, 25, 10), Qt::magenta);
        painter.end();
        const QVImage symbol = *QVImage::FromQImage(framed);

        mSwatch = Pixels(qvr::imageWithSwatch(QColor(255, 0, 0, 128)));
        mThumbnail = Pixels(qvr::imageForHTMLDisplay(*QVImage::FromQImage(gradient)));
        mRow = {
            Pixels(qvr::imageRotatedByDegrees(marker, 30)),
            Pixels(qvr::imageFlippedHorizontally(marker)),
            Pixels(qvr::imageFlippedVertically(marker)),
            Pixels(qvr::qvr_appendImage(marker, Marker().WithPointSize({24, 16}), true)),
            Pixels(qvr::qvr_appendImage(marker, marker, false)),
            Pixels(qvr::trimImage(symbol)),
            Pixels(qvr::qvr_trimBorderTo(*QVImage::FromQImage(bordered), 4, QColor(Qt::yellow))),
        };
        const auto variant = qvr::qvr_templateImageWithSize(symbol.WithTemplate(true), {60, 40});
        QVAppearance::DesktopAppearanceChanged(false);
        mRow.push_back(Rendered(*variant));
        QVAppearance::DesktopAppearanceChanged(true);
        mRow.push_back(Rendered(*variant));
        QVAppearance::DesktopAppearanceChanged(false);
        const QVImage icon = qvr::iconImageFor163264(marker);
        for (const QVImage::Representation& representation : icon.Representations())
            mRow.push_back(representation.pixels);

        int width = kThumbnailAt.x() + mThumbnail.width() + kGap, x = kGap;
        for (const QImage& image : mRow)
            x += image.width() + kGap;
        width = std::max(width, x);
        int rowHeight = 0;
        for (const QImage& image : mRow)
            rowHeight = std::max(rowHeight, image.height());
        setFixedSize(width, RowTop() + rowHeight + kGap);
    }

    static QPoint SwatchAt() { return kSwatchAt; }
    static QPoint ThumbnailAt() { return kThumbnailAt; }
    const QImage& Thumbnail() const { return mThumbnail; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(236, 236, 236));
        painter.drawImage(kSwatchAt, mSwatch);
        painter.drawImage(kThumbnailAt, mThumbnail);
        int x = kGap;
        for (const QImage& image : mRow)
        {
            painter.drawImage(QPoint(x, RowTop()), image);
            x += image.width() + kGap;
        }
    }

private:
    int RowTop() const { return kThumbnailAt.y() + mThumbnail.height() + kGap; }

    QImage mSwatch;
    QImage mThumbnail;
    std::vector<QImage> mRow;
};

QV_REGISTER_SCREEN(ImageUtilities, "ImageUtilities")
{
    return std::make_unique<ImageSheet>();
}

TEST(ImageUtilitiesSheet, SwatchAndThumbnailFramesShowOnTheSheet)
{
    ImageSheet sheet;
    sheet.show();
    const QImage shot = sheet.grab().toImage();
    const QPoint s = ImageSheet::SwatchAt();
    const QColor background(236, 236, 236);
    // Swatch: black outer frame, white inner frame.
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15), QPoint(7, 0)})
        EXPECT_EQ(shot.pixelColor(s + p), QColor(Qt::black)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(1, 1), QPoint(14, 14), QPoint(1, 7), QPoint(7, 14)})
        EXPECT_EQ(shot.pixelColor(s + p), QColor(Qt::white)) << p.x() << "," << p.y();
    // The upper-left triangle is black under the half-transparent red; the other half shows
    // the sheet through it.
    const QColor overBlack = shot.pixelColor(s + QPoint(3, 3));
    EXPECT_NEAR(overBlack.red(), 128, 2);
    EXPECT_EQ(overBlack.green(), 0);
    const QColor overSheet = shot.pixelColor(s + QPoint(12, 12));
    EXPECT_NEAR(overSheet.red(), 128 + background.red() / 2, 2);
    EXPECT_NEAR(overSheet.green(), background.green() / 2, 2);

    // Thumbnail: a one-pixel black frame, white inside it, the picture inset by two.
    const QPoint t = ImageSheet::ThumbnailAt();
    const QSize size = sheet.Thumbnail().size();
    EXPECT_EQ(size, QSize(402, 34));
    for (const QPoint p : {QPoint(0, 0), QPoint(401, 0), QPoint(0, 33), QPoint(401, 33), QPoint(200, 0), QPoint(0, 17)})
        EXPECT_EQ(shot.pixelColor(t + p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixelColor(t + QPoint(1, 1)), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(t + QPoint(200, 17)), QColor(Qt::white));
}

} // namespace
