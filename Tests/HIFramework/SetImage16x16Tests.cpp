#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "Defines/QVAppearance.h"
#include "HIFramework/SetImage16x16.h"
#include "Utility/Images/QVImageExtensions.h"

// Menu items and buttons show the image at 16 points, drawn at the pixels asked for; a template
// variant is chosen when the item is painted.
TEST(SetImage16x16, ItemsAndButtonsShowTheImageAtSixteenPoints)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QVImage image = *QVImage::FromQImage(picture);

    QAction item;
    SetImage16x16(&item, image);
    for (const int side : {16, 32})
    {
        SCOPED_TRACE(side);
        const QImage shown = item.icon().pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(shown.size(), QSize(side, side));
        EXPECT_EQ(shown.pixelColor(side / 2, side / 2), QColor(Qt::red));
    }
    QPushButton button;
    SetImage16x16(&button, image);
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
    EXPECT_EQ(button.icon().pixmap(QSize(16, 16)).toImage().pixelColor(3, 3), QColor(Qt::red));
    SetImage16x16(static_cast<QAction*>(nullptr), image); // nothing to set, nothing happens

    QImage shape(16, 16, QImage::Format_ARGB32);
    shape.fill(Qt::black);
    const auto variant = qvr::qvr_templateImageWithSize(QVImage::FromQImage(shape)->WithTemplate(true), {16, 16});
    QAction templated;
    SetImage16x16(&templated, *variant);
    QVAppearance::ResetForTesting();
    QVAppearance::DesktopAppearanceChanged(false);
    EXPECT_NEAR(templated.icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8).red(), 77, 1);
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_NEAR(templated.icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8).red(), 179, 1);
    QVAppearance::ResetForTesting();
}
