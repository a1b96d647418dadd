// The screen rectangle picker's own rules, on the offscreen platform: one overlay per distinct
// screen frame, at most one active picker (a newer one ends the older, whose outcome is then
// not good), moves queued by an ended picker change nothing, a drag's rectangle and a point
// are rounded down, destroying a picker ends it, and the cursor stays hidden until the pointer
// moves or the initial passes run out.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "Prompts/QVPromptForRectController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

TEST(PromptForRectPicker, ANewerPickerEndsTheOlderOne)
{
    std::unique_ptr<QVPromptForRectController> first(QVPromptForRectController::newPromptForRect(true));
    ASSERT_TRUE(first);
    EXPECT_EQ(QVPromptForRectController::active(), first.get());
    EXPECT_EQ(first->windows().size(), size_t(QGuiApplication::screens().size()));
    std::unique_ptr<HPromptForRectController> firstHandle = first->NewHandle();
    // A move the first picker queued before it ended is dropped.
    first->handleMouseDown(QPointF(10, 10));
    first->handleMouseMoved(QPointF(50, 70));
    std::unique_ptr<QVPromptForRectController> second(QVPromptForRectController::newPromptForRect(false));
    ASSERT_TRUE(second);
    EXPECT_TRUE(firstHandle->IsComplete());
    EXPECT_FALSE(firstHandle->Good());
    EXPECT_TRUE(first->windows().empty());
    EXPECT_EQ(QVPromptForRectController::active(), second.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(first->resultRect().size(), QSizeF(0, 0));

    // Destroying the active picker ends it.
    std::unique_ptr<HPromptForRectController> secondHandle = second->NewHandle();
    second.reset();
    EXPECT_TRUE(secondHandle->IsComplete());
    EXPECT_FALSE(secondHandle->Good());
    EXPECT_EQ(QVPromptForRectController::active(), nullptr);
}

TEST(PromptForRectPicker, TheOutcomeIsRoundedDown)
{
    struct Case
    {
        const char* name;
        bool wantRect;
        QPointF down;
        QPointF up;
        QRectF result;
    } cases[] = {
        {"a drag up and left", true, QPointF(100.9, 200.2), QPointF(50.5, 260.7), QRectF(100, 200, -50, 60)},
        {"a click for a rectangle", true, QPointF(30.2, 40.9), QPointF(30.2, 40.9), QRectF(30, 40, 0, 0)},
        {"a point is where the button came up", false, QPointF(1, 1), QPointF(10.7, 20.2), QRectF(10, 20, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QVPromptForRectController> picker(QVPromptForRectController::newPromptForRect(c.wantRect));
        ASSERT_TRUE(picker);
        std::unique_ptr<HPromptForRectController> handle = picker->NewHandle();
        picker->handleMouseDown(c.down);
        picker->handleMouseMoved((c.down + c.up) / 2);
        picker->handleMouseUp(c.up);
        EXPECT_TRUE(handle->IsComplete());
        EXPECT_TRUE(handle->Good());
        EXPECT_EQ(handle->ResultRect(), c.result);
        EXPECT_FALSE(picker->holdsPointer());
        EXPECT_FALSE(picker->holdsKeyboard());
        EXPECT_TRUE(picker->windows().empty());
    }
}

namespace
{
bool EveryOverlayShows(const QVPromptForRectController& picker, Qt::CursorShape shape)
{
    for (const QPointer<QVPromptForRectWindow>& window : picker.windows())
        if (!window || window->cursor().shape() != shape)
            return false;
    return !picker.windows().empty();
}
} // namespace

TEST(PromptForRectPicker, TheCursorIsHiddenUntilThePointerMovesOrTheInitialPassesRunOut)
{
    struct Case
    {
        const char* name;
        bool moveEarly;
    } cases[] = {
        {"the pointer never moves: shown on the 50th pass", false},
        {"the pointer moves on the 10th pass: shown at once", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedTestClock clock;
        std::unique_ptr<QVPromptForRectController> picker(QVPromptForRectController::newPromptForRect(true));
        ASSERT_TRUE(picker);
        // The first pass ran at the start; nine more, 1 ms apart.
        clock.Advance(0.0095);
        QCoreApplication::processEvents();
        EXPECT_TRUE(picker->cursorHidden());
        EXPECT_TRUE(EveryOverlayShows(*picker, Qt::BlankCursor));
        if (c.moveEarly)
        {
            picker->handleMouseMoved(QPointF(40, 50));
            EXPECT_FALSE(picker->cursorHidden());
            EXPECT_TRUE(RunMainLoopUntil([&] { return EveryOverlayShows(*picker, Qt::BitmapCursor); }));
            continue;
        }
        // Passes 11 to 49: still hidden.
        clock.Advance(0.039);
        QCoreApplication::processEvents();
        EXPECT_TRUE(picker->cursorHidden());
        EXPECT_TRUE(EveryOverlayShows(*picker, Qt::BlankCursor));
        // The 50th pass shows the drawn cursor although nothing moved.
        clock.Advance(0.001);
        EXPECT_FALSE(picker->cursorHidden());
        EXPECT_TRUE(RunMainLoopUntil([&] { return EveryOverlayShows(*picker, Qt::BitmapCursor); }));
    }
}
