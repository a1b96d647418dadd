// The pictures of macro groups' status items at the heights panels draw them: icon and title,
// title alone, icon alone and a title too long for the item. The probes check that the title's
// letters lie wholly inside the picture, never cut at an edge, and that the picture keeps to
// eight heights of width.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "ScreenRegistry.h"
#include "StatusItem/GroupStatusItemImage.h"

namespace
{
const QColor kTitleColour(20, 20, 20);

// A stand-in group icon: a filled orange disc, 18 pixels wide.
QImage GroupItemIcon()
{
    QImage icon(18, 18, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 120, 20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, 16, 16));
    return icon;
}

struct ItemPicture
{
    const char* label;
    bool icon;
    QString title;
};

const ItemPicture kItemPictures[] = {
    {"icon and title", true, QStringLiteral("Deploy: 3 queued")},
    {"title only", false, QStringLiteral("Quavrel")},
    {"icon only", true, QString()},
    {"long title", true, QStringLiteral("A title far longer than any panel gives an item room for, cut short")},
};

class GroupStatusItemSheet : public QWidget
{
public:
    GroupStatusItemSheet()
    {
        setFixedSize(460, 2 * (24 + 12) * int(std::size(kItemPictures)) + 12);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(235, 235, 235));
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        int y = 12;
        for (const int height : GroupStatusItemImage::kPanelHeights)
            for (const ItemPicture& picture : kItemPictures)
            {
                const QImage image = GroupStatusItemImage::Render(picture.icon ? GroupItemIcon() : QImage(),
                                                                  picture.title, height, kTitleColour);
                painter.fillRect(QRect(12, y, image.width(), image.height()), Qt::white);
                painter.drawImage(12, y, image);
                painter.drawText(QPoint(12 + 8 * 24 + 12, y + height - 6),
                                 QStringLiteral("%1 px, %2").arg(height).arg(QLatin1String(picture.label)));
                y += height + 12;
            }
    }
};

QV_REGISTER_SCREEN(GroupStatusItems, "GroupStatusItems")
{
    return std::make_unique<GroupStatusItemSheet>();
}

// Whether any pixel of the title's colour family (dark, opaque enough) lies in the column or row.
bool TitleInk(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 60 && qRed(image.pixel(x, y)) < 120)
                return true;
    return false;
}

TEST(GroupStatusItemScreens, TitlesLieInsideThePictureAtEveryPanelHeight)
{
    for (const int height : GroupStatusItemImage::kPanelHeights)
        for (const ItemPicture& picture : kItemPictures)
        {
            SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(height).arg(QLatin1String(picture.label)).toStdString());
            const QImage image = GroupStatusItemImage::Render(picture.icon ? GroupItemIcon() : QImage(), picture.title,
                                                              height, kTitleColour)
                                     .convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(image.height(), height);
            EXPECT_LE(image.width(), GroupStatusItemImage::kMostWidthInHeights * height);
            if (picture.title.isEmpty())
            {
                EXPECT_EQ(image.width(), height);
                EXPECT_FALSE(TitleInk(image, image.rect()));
                continue;
            }
            EXPECT_GT(image.width(), height);
            const int textStart = picture.icon ? 18 : 0;
            const QRect textArea(textStart, 0, image.width() - textStart, height);
            EXPECT_TRUE(TitleInk(image, textArea));
            // Never cut: no ink on the picture's top, bottom or right edge.
            EXPECT_FALSE(TitleInk(image, QRect(textStart, 0, textArea.width(), 1)));
            EXPECT_FALSE(TitleInk(image, QRect(textStart, height - 1, textArea.width(), 1)));
            EXPECT_FALSE(TitleInk(image, QRect(image.width() - 1, 0, 1, height)));
        }
}

} // namespace
