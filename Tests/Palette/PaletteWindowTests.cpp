// The palette window: where it goes when its size changes, when it shows, concealing, the
// expansion and collapse, settings changes, display changes and saved positions. Screens and
// the pointer come from the simulated desktop; time from the test clock.
#include <cmath>
#include <limits>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Palette/MacroPaletteAnimation.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Macros/MMacro.h"
#include "Platform/Clock.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Themed/HUDPanel.h"
#include "Themed/ThemedPaletteController.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

using Palette = ThemedPaletteWindowController;

namespace PaletteWindowTests
{
Platform::TestClock& Clock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

// A palette of `entries` named entries that saves its place under "macroPalette_Location".
class TestPalette : public ThemedPaletteWindowController
{
public:
    int entries = 3;
    int saves = 0;
    bool clear = true;
    std::optional<bool> TransparentWindow() const override { return clear; }
    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override
    {
        for (int i = 0; i < entries; ++i)
        {
            auto macro = std::make_shared<MMacro>();
            macro->SetName(QStringLiteral("Macro %1").arg(i));
            items.push_back(MMacro::LoosePaletteItem(std::move(macro)));
        }
    }
    void SetWindowPositionFromPref() override { ThemedPaletteWindowController::SetWindowPositionFromPref(QVPreferences::kmacroPalette_LocationID); }
    void SaveWindowPositionToPref() override
    {
        ++saves;
        qvr::SaveWindowPositionAndSizeToPref(panel(), QVPreferences::kmacroPalette_LocationID);
    }
};

ThemedPaletteInfo Settings(bool shrink)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mShrink = shrink;
    return info;
}

class PaletteWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        ThemedPaletteThemeStandard::InstallThemes();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true)});
        mDesktop->SetMouseLocation(QPointF(5, 5));
        Platform::XDesktop::Install(mDesktop);
    }
    void TearDown() override
    {
        Palette::setConcealAll(false);
        for (QVWindowController* controller : qvr::windowControllersWithClass(Palette::staticMetaObject))
            static_cast<Palette*>(controller)->panel()->close();
        Clock().Advance(0);
        Platform::XDesktop::Install(nullptr);
    }

    // A palette made as the concrete palettes make theirs, at `frame` (bottom-up).
    TestPalette* Make(bool shrink, const QRectF& frame, int entries = 3)
    {
        auto* palette = new TestPalette;
        palette->entries = entries;
        palette->clear = mClearPanels;
        EXPECT_TRUE(palette->Setup());
        palette->panel()->setFrame(frame);
        palette->setTitle(QStringLiteral("Test Palette"));
        palette->setTheme(Settings(shrink));
        palette->ResyncMatrix(false);
        palette->ShowHide();
        return palette;
    }
    // The pointer at a bottom-up point.
    void PointerAt(const QPointF& point) { mDesktop->SetMouseLocation(QPointF(point.x(), 800 - point.y())); }
    // Runs the animation to its end.
    void Animate() { Clock().Advance(MacroPaletteAnimation::kDuration + 0.05); }
    void Enter(Palette& palette, const QPointF& upPoint)
    {
        QVView* view = palette.contentView();
        const QPointF qt(upPoint.x(), view->height() - upPoint.y());
        QEnterEvent enter(qt, qt, qt);
        QApplication::sendEvent(view, &enter);
    }
    // Where the palette's content lies in its window.
    static QRect InWindow(Palette& palette)
    {
        QVView* view = palette.contentView();
        return QRect(view->mapTo(view->window(), QPoint()), view->size());
    }
    void Leave(Palette& palette)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(palette.contentView(), &leave);
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    // Whether the palettes made are clear, as under a compositing manager.
    bool mClearPanels = true;
};

TEST(PaletteScaleFrame, KeepsTheRatioOfFreeSpaceToTheAreaEdges)
{
    const QRectF area(0, 0, 1000, 800);
    struct Case
    {
        const char* name;
        QRectF frame;
        QSizeF size;
        QPointF origin;
    };
    const Case cases[] = {
        {"flush right grows from icon to list", {948, 300, 52, 62}, {300, 200}, {700, 244}},
        {"flush right shrinks back", {700, 300, 300, 200}, {52, 62}, {948, 369}},
        {"flush left and top", {0, 738, 52, 62}, {300, 200}, {0, 600}},
        {"left space twice the right", {600, 100, 100, 100}, {400, 100}, {400, 100}},
        {"wider than the area", {100, 100, 300, 100}, {1200, 100}, {-200, 100}},
        {"taller than the area", {100, 100, 300, 100}, {300, 900}, {100, -100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QRectF scaled = Palette::ScaleFrameInArea(c.frame, area, area, c.size);
        EXPECT_EQ(scaled.topLeft(), c.origin);
        EXPECT_EQ(scaled.size(), c.size);
    }
    // 2 : 1 stays 2 : 1 after the change.
    const QRectF kept = Palette::ScaleFrameInArea({600, 100, 100, 100}, area, area, {400, 100});
    EXPECT_EQ(kept.x() - area.x(), 2 * (area.right() - kept.right()));
}

TEST(PaletteScaleFrame, OnlyFiniteModestSavedRectanglesPlaceAPalette)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        QRectF frame;
        bool usable;
    };
    const Case cases[] = {
        {"ordinary", {10, 20, 300, 200}, true},
        {"height 1", {10, 20, 300, 1}, false},
        {"NaN", {nan, 20, 300, 200}, false},
        {"infinite", {10, 20, inf, 200}, false},
        {"negative width", {10, 20, -5, 200}, false},
        {"over 16,384 points", {20000, 20, 300, 200}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Palette::IsUsableSavedFrame(c.frame), c.usable);
    }
}

TEST_F(PaletteWindow, ASavedPlaceOutsideEveryScreenStillEndsOnAScreen)
{
    TestPalette* palette = Make(false, {100, 100, 52, 62});
    struct Case
    {
        const char* name;
        QVariantMap stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"far off", {{"top", -90000.0}, {"left", 50000.0}, {"bottom", -89000.0}, {"right", 51000.0}}},
        {"NaN", {{"top", nan}, {"left", nan}, {"bottom", nan}, {"right", nan}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVPreferences::Set(QVPreferences::kmacroPalette_LocationID, c.stored);
        palette->panel()->setFrame({-5000, -5000, 52, 62});
        palette->SetWindowPositionFromPref();
        const QRectF frame = palette->panel()->frame();
        EXPECT_TRUE(QRectF(0, 0, 1000, 800).contains(frame)) << frame.x() << "," << frame.y();
    }
}

TEST_F(PaletteWindow, NoEntriesHidesItUntilAResyncFindsSome)
{
    TestPalette* palette = Make(false, {100, 100, 52, 62}, 0);
    EXPECT_FALSE(palette->panel()->isVisible());
    palette->ShowHide();
    EXPECT_FALSE(palette->panel()->isVisible()) << "asked to show";
    palette->entries = 2;
    palette->ResyncMatrix(true);
    EXPECT_TRUE(palette->panel()->isVisible());
    EXPECT_TRUE(palette->isFullyExpanded());
    EXPECT_EQ(palette->themedPaletteController()->macroList().size(), 2u);
}

TEST_F(PaletteWindow, ConcealUntilSwitchRevealsAllOnTheNextSwitchOnce)
{
    TestPalette* first = Make(false, {100, 100, 52, 62});
    TestPalette* second = Make(false, {400, 400, 52, 62});
    ASSERT_TRUE(first->panel()->isVisible());
    Palette::setConcealAllUnillSwitch();
    EXPECT_TRUE(Palette::isConcealAll());
    EXPECT_FALSE(first->panel()->isVisible());
    EXPECT_FALSE(second->panel()->isVisible());
    first->ResyncMatrix(true);
    EXPECT_FALSE(first->panel()->isVisible()) << "concealed palettes stay hidden";

    HandleFrontAppChangedReceiver::NotifyFrontAppChanged(QVRRunningApplication(), QVRRunningApplication());
    Clock().Advance(0);
    EXPECT_FALSE(Palette::isConcealAll());
    EXPECT_TRUE(first->panel()->isVisible());
    EXPECT_TRUE(second->panel()->isVisible());

    // The handler has gone: a later switch changes nothing, and concealing stays as set.
    Palette::setConcealAll(true);
    HandleFrontAppChangedReceiver::NotifyFrontAppChanged(QVRRunningApplication(), QVRRunningApplication());
    Clock().Advance(0);
    EXPECT_TRUE(Palette::isConcealAll());
    EXPECT_FALSE(first->panel()->isVisible());
}

TEST_F(PaletteWindow, TheIconExpandsWhenThePointerComesOnItsBodyAndCollapsesWhenItLeaves)
{
    TestPalette* palette = Make(true, {948, 300, 52, 62});
    HUDPanel* panel = palette->panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(palette->isIcon());
    EXPECT_TRUE(palette->isTracking());
    const QSizeF icon = panel->frame().size();
    EXPECT_NEAR(panel->windowOpacity(), 0.9, 0.01);
    const int rebuilds = palette->themedPaletteController()->matrixRebuilds();

    const QRectF body = palette->themedPaletteController()->bodyBounds();
    PointerAt(panel->frame().topLeft() + body.center());
    Enter(*palette, body.center());
    ASSERT_TRUE(palette->isAnimating());
    EXPECT_FALSE(palette->isTracking());
    const QRectF iconFrame = panel->frame();
    // Before the first step the window has grown to the largest frame, still showing the icon.
    EXPECT_TRUE(panel->isShownWithin());
    const QRect startWindow = panel->geometry();
    EXPECT_EQ(panel->mask(), QRegion(QVWindow::QtRectFromScreen(iconFrame).translated(-startWindow.topLeft())));
    Clock().Advance(0.1);
    // Midway the window keeps the largest frame and shows the step's frame within it, which is
    // what the frame reads; the content fills that part as it would fill a window of that frame.
    const QRectF midway = panel->frame();
    EXPECT_GT(midway.width(), icon.width());
    EXPECT_TRUE(panel->isShownWithin());
    const QRect midwayWindow = panel->geometry();
    const QRect midwayPart = QVWindow::QtRectFromScreen(midway).translated(-midwayWindow.topLeft());
    EXPECT_EQ(panel->mask(), QRegion(midwayPart));
    EXPECT_EQ(InWindow(*palette), midwayPart);
    Animate();
    EXPECT_TRUE(palette->isFullyExpanded());
    EXPECT_FALSE(palette->isAnimating());
    EXPECT_TRUE(palette->isTracking());
    const QRectF expanded = panel->frame();
    EXPECT_EQ(midwayWindow, QVWindow::QtRectFromScreen(iconFrame.united(expanded)));
    EXPECT_EQ(startWindow, midwayWindow);
    EXPECT_FALSE(panel->isShownWithin());
    EXPECT_TRUE(panel->mask().isEmpty()) << "at rest the whole window shows";
    EXPECT_EQ(panel->geometry(), QVWindow::QtRectFromScreen(expanded));
    EXPECT_EQ(InWindow(*palette), QRect(QPoint(), panel->size()));
    const QSizeF list = palette->themedPaletteController()->UpdateForListView(true);
    EXPECT_EQ(expanded.size(), list);
    EXPECT_EQ(expanded.right(), 1000) << "still flush right";
    EXPECT_NEAR(panel->windowOpacity(), 1.0, 0.01);
    EXPECT_EQ(palette->themedPaletteController()->matrixRebuilds(), rebuilds + 1) << "once, before expanding";
    EXPECT_GE(palette->saves, 1);

    PointerAt({10, 10});
    Leave(*palette);
    ASSERT_TRUE(palette->isAnimating());
    Clock().Advance(0.1);
    const QRectF shrinking = panel->frame();
    EXPECT_LT(shrinking.width(), expanded.width());
    EXPECT_GT(shrinking.width(), icon.width());
    EXPECT_EQ(panel->geometry(), QVWindow::QtRectFromScreen(expanded)) << "the list's frame holds the icon's";
    EXPECT_EQ(InWindow(*palette), QVWindow::QtRectFromScreen(shrinking).translated(-panel->geometry().topLeft()));
    Animate();
    EXPECT_TRUE(palette->isIcon());
    EXPECT_EQ(panel->frame().size(), icon);
    EXPECT_EQ(panel->frame().right(), 1000) << "still flush right";
    EXPECT_EQ(panel->frame(), iconFrame);
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_EQ(panel->geometry(), QVWindow::QtRectFromScreen(iconFrame));

    // Hidden between two steps, it keeps the frame it showed, as a whole window.
    PointerAt(panel->frame().topLeft() + body.center());
    Enter(*palette, body.center());
    Clock().Advance(0.1);
    ASSERT_TRUE(palette->isAnimating());
    const QRectF stopped = panel->frame();
    Palette::setConcealAll(true);
    EXPECT_FALSE(palette->isAnimating());
    EXPECT_FALSE(panel->isShownWithin());
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_EQ(panel->geometry(), QVWindow::QtRectFromScreen(stopped));
}

// The steps show the list as one picture shrunk, and the end of an expansion copies it: at rest,
// expanded or shrunk, the palette looks as it did before any animation, clear or over black.
TEST_F(PaletteWindow, TheRestingPaletteIsDrawnTheSameBeforeAndAfterAnAnimation)
{
    for (const bool clear : {false, true})
    {
        SCOPED_TRACE(clear ? "a clear panel" : "a panel over black");
        mClearPanels = clear;
        TestPalette* palette = Make(true, {948, 300, 52, 62});
        HUDPanel* panel = palette->panel();
        ASSERT_TRUE(palette->isIcon());
        ASSERT_EQ(panel->testAttribute(Qt::WA_TranslucentBackground), clear);
        const QImage icon = panel->grab().toImage();
        const QRectF body = palette->themedPaletteController()->bodyBounds();
        PointerAt(panel->frame().topLeft() + body.center());
        Enter(*palette, body.center());
        Clock().Advance(0.1);
        ASSERT_TRUE(palette->isAnimating());
        panel->grab();
        Animate();
        ASSERT_TRUE(palette->isFullyExpanded());
        const QImage expanded = panel->grab().toImage();
        panel->update();
        EXPECT_EQ(expanded, panel->grab().toImage()) << "the end of the expansion is the list at rest";

        PointerAt({10, 10});
        Leave(*palette);
        Clock().Advance(0.1);
        ASSERT_TRUE(palette->isAnimating());
        panel->grab();
        Animate();
        ASSERT_TRUE(palette->isIcon());
        EXPECT_EQ(panel->grab().toImage(), icon) << "the icon's corners over the panel's background";
        panel->close();
    }
}

// Each step between sizes repaints the palette in one pass: its contents are drawn once, over
// black or clear, growing and shrinking.
TEST_F(PaletteWindow, EachStepBetweenSizesDrawsTheContentsOnce)
{
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    };
    for (const bool clear : {false, true})
    {
        SCOPED_TRACE(clear ? "a clear panel" : "a panel over black");
        mClearPanels = clear;
        TestPalette* palette = Make(true, {948, 300, 52, 62}, 40);
        HUDPanel* panel = palette->panel();
        ASSERT_TRUE(palette->isIcon());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        PaintCount count;
        palette->contentView()->installEventFilter(&count);
        const QRectF body = palette->themedPaletteController()->bodyBounds();
        PointerAt(panel->frame().topLeft() + body.center());
        Enter(*palette, body.center());
        QCoreApplication::sendPostedEvents();
        auto stepThrough = [&](const char* way)
        {
            SCOPED_TRACE(way);
            int steps = 0;
            while (palette->isAnimating())
            {
                const QRectF before = panel->frame();
                count.paints = 0;
                Clock().Advance(0.02);
                QCoreApplication::sendPostedEvents();
                if (panel->frame() == before)
                    continue;
                ++steps;
                EXPECT_EQ(count.paints, 1) << "at " << panel->frame().width() << " wide";
            }
            EXPECT_GE(steps, 5);
        };
        stepThrough("growing");
        ASSERT_TRUE(palette->isFullyExpanded());
        PointerAt({10, 10});
        Leave(*palette);
        ASSERT_TRUE(palette->isAnimating());
        stepThrough("shrinking");
        ASSERT_TRUE(palette->isIcon());
        palette->contentView()->removeEventFilter(&count);
        panel->close();
    }
}

TEST_F(PaletteWindow, DisableAnimationTakesNoTimeButTheSameSteps)
{
    QVPreferences::SetBoolean(QVPreferences::kDisableAnimationID, true);
    MacroPaletteAnimation::ForgetDisableAnimationForTesting();
    TestPalette* palette = Make(true, {100, 100, 52, 62});
    const QRectF body = palette->themedPaletteController()->bodyBounds();
    PointerAt(palette->panel()->frame().topLeft() + body.center());
    Enter(*palette, body.center());
    ASSERT_TRUE(palette->animation());
    EXPECT_EQ(palette->animation()->duration(), 0);
    Clock().Advance(0);
    EXPECT_TRUE(palette->isFullyExpanded());
    EXPECT_TRUE(palette->isTracking());
    EXPECT_EQ(palette->saves, 1) << "the end step ran";
    QVPreferences::SetBoolean(QVPreferences::kDisableAnimationID, false);
    MacroPaletteAnimation::ForgetDisableAnimationForTesting();
}

TEST_F(PaletteWindow, ChangingWhetherItShrinksExpandsAtOnceOrWaitsForThePointer)
{
    // Shrinking to not shrinking while shrunk: expands at once.
    TestPalette* shrunk = Make(true, {100, 100, 52, 62});
    ASSERT_TRUE(shrunk->isIcon());
    shrunk->setTheme(Settings(false));
    EXPECT_TRUE(shrunk->isAnimating());
    Animate();
    EXPECT_TRUE(shrunk->isFullyExpanded());
    EXPECT_FALSE(shrunk->isTracking()) << "an expanded palette that does not shrink tracks nothing";

    // Expanded to shrinking with the pointer inside: stays expanded.
    TestPalette* expanded = Make(false, {500, 400, 52, 62});
    ASSERT_TRUE(expanded->isFullyExpanded());
    PointerAt(expanded->panel()->frame().center());
    expanded->setTheme(Settings(true));
    EXPECT_FALSE(expanded->isAnimating());
    EXPECT_TRUE(expanded->isFullyExpanded());
    // ...and collapses once the pointer has gone.
    PointerAt({5, 5});
    expanded->setTheme(Settings(true));
    EXPECT_TRUE(expanded->isAnimating());
    Animate();
    EXPECT_TRUE(expanded->isIcon());
}

TEST_F(PaletteWindow, AResolutionChangeKeepsTheRatioToEachEdgeUnlessThePaletteChangedSize)
{
    TestPalette* moved = Make(false, {0, 0, 52, 62});
    TestPalette* resized = Make(false, {0, 0, 52, 62});
    // 2 : 1 across and 1 : 3 up and down, in the old area of 1000 × 800.
    const QSizeF size = moved->panel()->frame().size();
    moved->panel()->setFrame(QRectF(QPointF(2 * (1000 - size.width()) / 3, (800 - size.height()) / 4), size));
    resized->panel()->setFrame(QRectF(QPointF(300, 300), size));
    Palette::DisplayBeginConfiguration();
    resized->panel()->setFrame(QRectF(QPointF(300, 300), size + QSizeF(10, 10)));
    mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1600, 1200), true)});
    Palette::DisplayEndConfiguration();
    const QRectF after = moved->panel()->frame();
    EXPECT_NEAR(after.x(), 2 * (1600 - size.width()) / 3, 1);
    EXPECT_NEAR(after.y(), (1200 - size.height()) / 4, 1);
    EXPECT_EQ(after.size(), size);
    EXPECT_EQ(resized->panel()->frame().topLeft(), QPointF(300, 300)) << "its size changed meanwhile";
}

TEST_F(PaletteWindow, ItFloatsAsAUtilityPanelOnEveryDesktopWithoutTheKeyboard)
{
    TestPalette* palette = Make(false, {100, 100, 52, 62});
    HUDPanel* panel = palette->panel();
    EXPECT_EQ(panel->level(), 19);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(panel->ForceKey());
    EXPECT_TRUE(panel->TransparentWindow());
    EXPECT_FALSE(panel->isKeyWindow());
}

TEST_F(PaletteWindow, TheBaseHooksReportFalse)
{
    ThemedPaletteWindowController palette;
    std::vector<MacroPaletteItem> items;
    palette.UpdateMacroItemList(items);
    palette.SaveWindowPositionToPref();
    EXPECT_TRUE(items.empty());
    EXPECT_GE(TestSupport::LogLines().filter(QStringLiteral("false")).size(), 2);
}

TEST_F(PaletteWindow, APaletteOnAScreenThatGoesEndsOnTheOneLeft)
{
    mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true),
                          Platform::DesktopScreen(QRectF(1000, 0, 800, 600), false)});
    TestPalette* palette = Make(false, {1500, 300, 52, 62});
    const QSizeF size = palette->panel()->frame().size();
    palette->panel()->setFrame(QRectF(QPointF(1500, 300), size));
    Palette::DisplayBeginConfiguration();
    mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true)});
    Palette::DisplayEndConfiguration();
    const QRectF after = palette->panel()->frame();
    EXPECT_TRUE(QRectF(0, 0, 1000, 800).contains(after)) << after.x() << "," << after.y();
    EXPECT_EQ(after.size(), size);
}

} // namespace PaletteWindowTests
