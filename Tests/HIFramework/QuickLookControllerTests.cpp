// The preview panel: one at a time, found only while shown; a message centred vertically that
// stays centred as the panel is resized; images and text, concealed text concealed; and the
// crosshair canvas of a click point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>

#include "HIFramework/QVWindow.h"
#include "HIFramework/QuickLookController.h"
#include "MFramework/XClipboardDataSet.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::RunMainLoopUntil;

namespace
{
QVImage QuickLookPicture(int width, int height, std::optional<QSizeF> points = std::nullopt)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::green);
    return *QVImage::FromQImage(image, points);
}

bool QuickLookClosed()
{
    if (QuickLookController* open = QuickLookController::controller())
        open->closeWindow();
    return RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; }, 5);
}

// The message line's middle against the middle of the panel's content.
double MessageOffCentre(QuickLookController* quickLook)
{
    const QRectF message = quickLook->notDisplaying()->frame();
    return message.center().y() - quickLook->window()->contentView()->bounds().height() / 2;
}
} // namespace

TEST(QuickLookPanel, FoundOnlyWhileShownAndGoneOnceClosed)
{
    ASSERT_TRUE(QuickLookClosed());
    QuickLookController* quickLook = QuickLookController::controllerCreating();
    ASSERT_NE(quickLook, nullptr);
    EXPECT_EQ(QuickLookController::controller(), nullptr);
    quickLook->show();
    EXPECT_EQ(QuickLookController::controller(), quickLook);
    EXPECT_EQ(QuickLookController::controllerCreating(), quickLook);
    // It leaves the keyboard with the window that feeds it.
    EXPECT_TRUE(quickLook->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(quickLook->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(QuickLookClosed());
}

TEST(QuickLookPanel, MessagesStayCentredAndContentsShowOneViewAtATime)
{
    ASSERT_TRUE(QuickLookClosed());
    QuickLookController* quickLook = QuickLookController::controllerCreating();
    ASSERT_NE(quickLook, nullptr);
    quickLook->show();

    quickLook->setMultiple();
    EXPECT_EQ(quickLook->notDisplaying()->stringValue(), qvr::localized(u"QuickLookMultipleSelections"_qs));
    EXPECT_FALSE(quickLook->notDisplaying()->isHidden());
    EXPECT_TRUE(quickLook->imageView()->isHidden());
    EXPECT_TRUE(quickLook->textScrollView()->isHidden());
    EXPECT_NEAR(MessageOffCentre(quickLook), 0, 0.5);
    quickLook->window()->resize(quickLook->window()->width(), quickLook->window()->height() + 140);
    ASSERT_TRUE(RunMainLoopUntil([&] { return std::abs(MessageOffCentre(quickLook)) < 0.5; }, 5));

    struct Case
    {
        const char* name;
        std::shared_ptr<XClipboardDataSet> contents;
        QString message;
        bool image;
        bool text;
    };
    const Case cases[] = {
        {"no clipboard", nullptr, u"QuickLookNoContents"_qs, false, false},
        {"an image", XClipboardDataSet::MakeShared(QuickLookPicture(30, 20)), QString(), true, false},
        {"text", XClipboardDataSet::MakeShared(u"Some words"_qs), QString(), false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        quickLook->setContents(c.contents);
        EXPECT_EQ(!quickLook->notDisplaying()->isHidden(), !c.message.isEmpty());
        if (!c.message.isEmpty())
        {
            EXPECT_EQ(quickLook->notDisplaying()->stringValue(), qvr::localized(c.message));
        }
        EXPECT_EQ(!quickLook->imageView()->isHidden(), c.image);
        EXPECT_EQ(!quickLook->textScrollView()->isHidden(), c.text);
    }
    EXPECT_EQ(quickLook->textView()->textEdit()->toPlainText(), u"Some words"_qs);
    quickLook->setNothing();
    EXPECT_EQ(quickLook->notDisplaying()->stringValue(), qvr::localized(u"QuickLookNothingSelected"_qs));
    EXPECT_TRUE(QuickLookClosed());
}

TEST(QuickLookPanel, AConcealedClipboardShowsItsTextConcealed)
{
    ASSERT_TRUE(QuickLookClosed());
    QuickLookController* quickLook = QuickLookController::controllerCreating();
    ASSERT_NE(quickLook, nullptr);
    quickLook->show();
    const std::shared_ptr<XClipboardDataSet> secret = XClipboardDataSet::MakeShared(u"hunter2"_qs);
    secret->SetConcealed(true);
    quickLook->setContents(secret);
    EXPECT_TRUE(quickLook->sourceConcealed());
    const QString shown = quickLook->textView()->textEdit()->toPlainText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(u"hunter2"_qs));
    EXPECT_TRUE(QuickLookClosed());
}

TEST(QuickLookPanel, TheClickPointCanvasHoldsTheWholeCrosshairWithTheImageCentred)
{
    struct Case
    {
        const char* name;
        QVImage image;
        int corner;
        double xoff, yoff;
        QSize canvas;
        QPoint imageAt;    // bottom-left origin
        QPoint crosshair;  // bottom-left origin
    };
    const Case cases[] = {
        {"5 right of the right edge", QuickLookPicture(100, 50), 2, 5, 0, {130, 70}, {15, 10}, {120, 60}},
        {"inside from the bottom left", QuickLookPicture(100, 50), 3, 40, -20, {100, 50}, {0, 0}, {40, 20}},
        {"the centre", QuickLookPicture(100, 50), 5, 0, 0, {100, 50}, {0, 0}, {50, 25}},
        {"a 2x image doubles the offsets", QuickLookPicture(100, 50, QSizeF(50, 25)), 1, 20, 10, {100, 50}, {0, 0},
         {40, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QImage canvas = QuickLookController::ImageWithClickPoint(c.image, c.corner, c.xoff, c.yoff);
        ASSERT_EQ(canvas.size(), c.canvas);
        const auto at = [&](QPoint bottomUp)
        { return canvas.pixelColor(bottomUp.x(), c.canvas.height() - 1 - bottomUp.y()); };
        // The red stroke runs through the click point; the black one shows beside it.
        EXPECT_EQ(at(c.crosshair + QPoint(5, 0)), QColor(Qt::red));
        EXPECT_EQ(at(c.crosshair + QPoint(0, 5)).red(), 255);
        // The image's own pixels, away from the crosshair.
        EXPECT_EQ(at(c.imageAt + QPoint(2, 2)), QColor(Qt::green));
        if (c.imageAt != QPoint(0, 0))
        {
            EXPECT_EQ(at(c.imageAt - QPoint(1, 1)).alpha(), 0);
        }
    }
    for (const auto& [corner, xoff, yoff] : {std::tuple{0, 5.0, 5.0}, {2, 1001.0, 0.0}, {2, 0.0, -1001.0}})
        EXPECT_TRUE(QuickLookController::ImageWithClickPoint(QuickLookPicture(10, 10), corner, xoff, yoff).isNull());
}
