#include <gtest/gtest.h>

#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Images/QVImageExtensions.h"

TEST(ContextualMenuImages, SharedImagesAndOffStateChoice)
{
    EXPECT_TRUE(ContextualMenuImages::OnImage().IsSameObject(ContextualMenuImages::OnImage()));
    EXPECT_EQ(ContextualMenuImages::OnImage().Name(), "On");
    EXPECT_TRUE(ContextualMenuImages::MixedImage().IsTemplate());
    EXPECT_EQ(ContextualMenuImages::OffImage().PointSize(), QSizeF(12, 12));

    QVMenuItem item(QStringLiteral("Item"));
    qvr::qvr_setContextualMenuImagesClearOffState(&item);
    EXPECT_FALSE(item.currentStateImage());
    EXPECT_TRUE(item.icon().isNull());
    item.setState(QVMenuItem::OnState);
    ASSERT_TRUE(item.currentStateImage());
    EXPECT_TRUE(item.currentStateImage()->IsSameObject(ContextualMenuImages::OnImage()));
    EXPECT_FALSE(item.icon().isNull());
    item.setState(QVMenuItem::OffState);
    qvr::qvr_setContextualMenuImages(&item);
    ASSERT_TRUE(item.currentStateImage());
    EXPECT_TRUE(item.currentStateImage()->IsSameObject(ContextualMenuImages::OffImage()));
    item.setState(QVMenuItem::MixedState);
    EXPECT_TRUE(item.currentStateImage()->IsSameObject(ContextualMenuImages::MixedImage()));
}

TEST(ContextualMenuImages, CheckMarkStrokes)
{
    // At 120 pixels a unit is 10: the check's corner at (4, 1) and its long arm's middle are
    // inked, the empty top left is not (counted from the bottom left).
    const QImage on = qvr::imageWithPixelSize(ContextualMenuImages::OnImage(), QSizeF(120, 120))->Representations()[0].pixels;
    const auto alphaAt = [&on](double a, double b) { return on.pixelColor(int(a * 10), 119 - int(b * 10)).alpha(); };
    EXPECT_GT(alphaAt(4, 1.2), 200);
    EXPECT_GT(alphaAt(7.5, 6), 200);
    EXPECT_EQ(alphaAt(2, 10), 0);
}
