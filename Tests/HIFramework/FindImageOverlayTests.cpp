// The found-image overlay: one click-through window per screen with a match, painting every
// match as a translucent box with its fuzz, fading on the clock, and kept for reuse until ten
// idle seconds have passed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include "HIFramework/FindImageMasterController.h"
#include "HIFramework/FindImageWindowController.h"
#include "TestSupport.h"

namespace FindImageOverlayTests
{
MatchImage::ResultEntry Match(double x, double y, double width, double height, float fuzz = 10)
{
    MatchImage::ResultEntry entry;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = height;
    entry.fuzz = fuzz;
    return entry;
}

class FindImageOverlay : public ::testing::Test
{
protected:
    void SetUp() override { FindImageMasterController::ResetForTesting(); }
    void TearDown() override { FindImageMasterController::ResetForTesting(); }

    QRectF FirstScreen() const { return QRectF(QGuiApplication::primaryScreen()->geometry()); }
};

TEST_F(FindImageOverlay, ColourOfEachMatchFollowsTheSearchFlags)
{
    const struct
    {
        bool withoutDuplicates, requiresUnique;
        uint8_t first, others;
    } cases[] = {{true, true, 0, 2}, {true, false, 0, 1}, {false, true, 2, 2}, {false, false, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.withoutDuplicates << c.requiresUnique);
        EXPECT_EQ(FindImageMasterController::ColorIndex(true, c.withoutDuplicates, c.requiresUnique), c.first);
        EXPECT_EQ(FindImageMasterController::ColorIndex(false, c.withoutDuplicates, c.requiresUnique), c.others);
    }
    TestSupport::ScopedTestClock clock;
    FindImageMasterController::AddMatches({Match(10, 10, 40, 30), Match(60, 10, 40, 30), Match(110, 10, 40, 30)},
                                          true, true);
    const std::vector<FindImageDisplayEntry> entries = FindImageMasterController::displayEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].colorIndex, 0);
    EXPECT_EQ(entries[1].colorIndex, 2);
    EXPECT_EQ(entries[2].colorIndex, 2);
    EXPECT_EQ(entries[1].rectangle, QRectF(60, 10, 40, 30));
}

TEST_F(FindImageOverlay, LabelShowsTheFuzzInBoxesLargeEnough)
{
    const struct
    {
        float fuzz;
        QSizeF box;
        const char* label;
    } cases[] = {
        {12.1f, {19, 10}, "13%"}, {99.5f, {40, 30}, "99%"}, {250, {40, 30}, "99%"}, {0, {40, 30}, "0%"},
        {12, {18, 30}, ""},       {12, {40, 9}, ""},        {12, {5, 5}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FindImageMasterController::Label(c.fuzz, c.box), QString::fromUtf8(c.label));
    }
}

TEST_F(FindImageOverlay, NoMatchesSchedulesNothing)
{
    TestSupport::ScopedTestClock clock;
    FindImageMasterController::AddMatches({}, true, true);
    EXPECT_TRUE(FindImageMasterController::WindowControllers().empty());
    EXPECT_EQ(FindImageMasterController::WindowID(), 0u);
    EXPECT_EQ(clock->ArmedTimerCount(), 0u);
}

TEST_F(FindImageOverlay, OneWindowPerScreenFadingAndReusedUntilIdle)
{
    TestSupport::ScopedTestClock clock;
    const QRectF screen = FirstScreen();
    FindImageMasterController::AddMatches(
        {Match(screen.x() + 100, screen.y() + 120, 40, 30), Match(screen.x() + 300.4, screen.y() + 50, 40, 30),
         // Off every screen: it needs no window.
         Match(-50000, -50000, 40, 30)},
        false, false);
    std::vector<FindImageWindowController*> controllers = FindImageMasterController::WindowControllers();
    ASSERT_EQ(controllers.size(), 1u);
    QWidget* window = controllers[0]->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(QRectF(window->geometry()), screen);
    EXPECT_EQ(controllers[0]->forScreen(), QGuiApplication::primaryScreen());
    EXPECT_EQ(FindImageMasterController::WindowID(), uint64_t(window->winId()));
    const Qt::WindowFlags flags = window->windowFlags();
    for (Qt::WindowType flag : {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus,
                                Qt::WindowStaysOnTopHint, Qt::FramelessWindowHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_FALSE(window->isActiveWindow());

    // A second at full strength, then a second fading, rendered every 0.1 s.
    clock.Advance(0.95);
    ASSERT_EQ(FindImageMasterController::displayEntries().size(), 3u);
    EXPECT_FLOAT_EQ(FindImageMasterController::displayEntries()[0].alpha, 1);
    clock.Advance(0.55);
    ASSERT_EQ(FindImageMasterController::displayEntries().size(), 3u);
    EXPECT_NEAR(FindImageMasterController::displayEntries()[0].alpha, 0.5, 0.051);
    clock.Advance(0.6);
    EXPECT_TRUE(FindImageMasterController::displayEntries().empty());
    // The window stays, idle, for the next search.
    ASSERT_EQ(FindImageMasterController::WindowControllers().size(), 1u);

    clock.Advance(5);
    FindImageMasterController::AddMatches({Match(screen.x() + 10, screen.y() + 10, 40, 30)}, true, false);
    controllers = FindImageMasterController::WindowControllers();
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0]->window(), window);

    // Ten idle seconds after the last match it closes (checked every 4 s).
    clock.Advance(2 + 9);
    EXPECT_EQ(FindImageMasterController::WindowControllers().size(), 1u);
    clock.Advance(4.5);
    EXPECT_TRUE(FindImageMasterController::WindowControllers().empty());
    EXPECT_EQ(FindImageMasterController::WindowID(), 0u);
    clock.Advance(10);
    EXPECT_EQ(clock->ArmedTimerCount(), 0u);
}

TEST_F(FindImageOverlay, KeepsOnlyTheNewestThousandEntries)
{
    TestSupport::ScopedTestClock clock;
    const QRectF screen = FirstScreen();
    std::vector<MatchImage::ResultEntry> many;
    for (int i = 0; i < 1200; ++i)
        many.push_back(Match(screen.x() + i % 100, screen.y() + 10, 4, 4, float(i)));
    FindImageMasterController::AddMatches(many, false, false);
    const std::vector<FindImageDisplayEntry> entries = FindImageMasterController::displayEntries();
    ASSERT_EQ(entries.size(), FindImageMasterController::kMaxEntries);
    EXPECT_FLOAT_EQ(entries.front().fuzz, 200);
    EXPECT_FLOAT_EQ(entries.back().fuzz, 1199);
}

TEST_F(FindImageOverlay, PaintsBoxesInTheirColourWithLabels)
{
    TestSupport::ScopedTestClock clock;
    const QRectF screen = FirstScreen();
    FindImageMasterController::AddMatches({Match(screen.x() + 20, screen.y() + 20, 60, 30, 42),
                                           Match(screen.x() + 120, screen.y() + 20, 18, 30, 42)},
                                          true, false);
    std::vector<FindImageWindowController*> controllers = FindImageMasterController::WindowControllers();
    ASSERT_EQ(controllers.size(), 1u);
    QWidget* view = controllers[0]->findImageView();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image);
    // Green at half strength inside the first box, dark green in the second; nothing outside.
    const QColor first = image.pixelColor(70, 45);
    EXPECT_EQ(first.green(), 255);
    EXPECT_EQ(first.red(), 0);
    EXPECT_NEAR(first.alpha(), 128, 2);
    const QColor second = image.pixelColor(130, 45);
    EXPECT_NEAR(second.green(), 128, 2);
    EXPECT_EQ(image.pixelColor(100, 45).alpha(), 0);
    // The label is drawn in black from the first box's top left; the narrow box has none.
    bool dark = false, darkInNarrow = false;
    for (int y = 20; y < 32; ++y)
        for (int x = 20; x < 40; ++x)
            dark |= image.pixelColor(x, y).green() < 200;
    for (int y = 20; y < 32; ++y)
        for (int x = 120; x < 138; ++x)
            darkInNarrow |= image.pixelColor(x, y).green() < 100;
    EXPECT_TRUE(dark);
    EXPECT_FALSE(darkInNarrow);
}

} // namespace FindImageOverlayTests
