// The Prompt for Snippet window built as the engine builds it, from a snippet whose text wraps
// around one-line fields and a multi-line field; and the rectangle picker's overlay over a
// white screen picture with a selection, whose drawing rules are probed: the selection is
// filled with black at 10 % opacity and outlined in white, 1 pixel wide.
#include <gtest/gtest.h>

#include <QPointer>

#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Prompts/QVPromptForRectController.h"
#include "Prompts/QVPromptForSnippetController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
const QString kWrappingSnippet = QStringLiteral(
    "Dear %Ask:customer%, thank you for writing to us about your order of %Ask3:12% items, which we "
    "shipped on %Ask10:Monday% by the usual carrier; it should reach you within a few days.\n"
    "%Ask4:Your notes here%\n"
    "With kind regards, %Ask=SnippetSigner%");

std::unique_ptr<QWidget> SnippetWindow()
{
    VariableInstanceInformation::StartFakeInstance(
        VariableInstanceInformation(QUuid::createUuid(), QUuid::createUuid()));
    QVPromptForSnippetController* controller = QVPromptForSnippetController::newPromptForSnippet();
    VariableInstanceInformation::FinishFakeInstance();
    if (!controller)
        return std::make_unique<QWidget>();
    controller->setTitle(QStringLiteral("Reply to the customer"));
    controller->setQuery(kWrappingSnippet);
    controller->Show();
    QVWindow* window = controller->window();
    controller->setWindow(nullptr);
    qvr::removeWindowController(controller);
    return std::unique_ptr<QWidget>(window);
}

const QRect kOverlayScreen(0, 0, 400, 300);
const QRectF kSelection(250, 160, -200, -100); // dragged up and left: normalised when drawn

std::unique_ptr<QVPromptForRectWindow> Overlay()
{
    QImage white(kOverlayScreen.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    auto overlay = std::make_unique<QVPromptForRectWindow>(nullptr, kOverlayScreen, white);
    overlay->setSelectionScreenRect(kSelection);
    return overlay;
}
} // namespace

QV_REGISTER_SCREEN(PromptForSnippetWrapping, "PromptForSnippet")
{
    return SnippetWindow();
}

QV_REGISTER_SCREEN(PromptForRectOverlay, "PromptForRectOverlay")
{
    return Overlay();
}

TEST(PromptForSnippetScreens, TheSelectionIsATenthBlackOverThePictureInAWhiteOutline)
{
    const std::unique_ptr<QVPromptForRectWindow> overlay = Overlay();
    const QImage image = overlay->grab().toImage();
    ASSERT_EQ(image.size(), kOverlayScreen.size());
    const QRect selection = kSelection.normalized().toRect(); // 50,60 200×100
    const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // Inside: 10 % black over white.
    EXPECT_NEAR(grey(selection.center().x(), selection.center().y()), 230, 2);
    EXPECT_NEAR(grey(selection.left() + 3, selection.top() + 3), 230, 2);
    // The outline: white, one pixel, and the picture untouched outside it.
    EXPECT_EQ(grey(selection.left(), selection.center().y()), 255);
    EXPECT_NEAR(grey(selection.left() + 1, selection.center().y()), 230, 2);
    EXPECT_EQ(grey(selection.left() - 2, selection.center().y()), 255);
    EXPECT_EQ(grey(10, 10), 255);
}

TEST(PromptForSnippetScreens, TheCursorNumbersChangeSideNearTheScreensEdges)
{
    EXPECT_EQ(QVPromptForRectController::CursorNumber(1234567), QStringLiteral("1234,567"));
    EXPECT_EQ(QVPromptForRectController::CursorNumber(-1005), QStringLiteral("-1,005"));
    EXPECT_EQ(QVPromptForRectController::CursorNumber(999), QStringLiteral("999"));
    const QRectF screen(0, 0, 800, 600);
    // Where the dark pixels of the numbers lie, away from the crosshair's middle band.
    const auto darkSides = [](const QImage& image)
    {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                if (c.alpha() < 128 || qGray(c.rgb()) > 100 || (x > 16 && x < 48 && y > 16 && y < 48))
                    continue;
                (x < 32 ? left : right) += 1;
                (y < 32 ? top : bottom) += 1;
            }
        return std::array<int, 4>{left, right, top, bottom};
    };
    const auto middle = darkSides(QVPromptForRectController::CursorImage(120, 45, QPointF(400, 300), screen));
    EXPECT_GT(middle[1], middle[0]); // right of the crosshair
    EXPECT_GT(middle[3], middle[2]); // below it
    const auto corner = darkSides(QVPromptForRectController::CursorImage(120, 45, QPointF(790, 590), screen));
    EXPECT_GT(corner[0], corner[1]); // left of it near the right edge
    EXPECT_GT(corner[2], corner[3]); // above it near the bottom edge
}
