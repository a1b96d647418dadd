// Large text: a one-character text fills 80 % of the screen's height, never more; each text
// gets its own panel that fades after its own period; a six-digit background colour preference
// is drawn at alpha 128; the panel never takes the keyboard and empty text shows nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Prompts/DisplayLargeTextController.h"
#include "Prompts/QVEngineWindows.h"
#include "TestSupport.h"
#include "Themed/HUDDrawing.h"
#include "Utility/Colors/NamedColors.h"

using TestSupport::RunMainLoopUntil;

namespace
{
DisplayLargeTextController* Show(const QString& text, double period)
{
    QVResult<DisplayLargeTextController*> shown = DisplayLargeTextController::showLargeText(text, period);
    return shown ? *shown : nullptr;
}

QSizeF ScreenSize(const DisplayLargeTextController& controller)
{
    return controller.ScreenFrame().size();
}

QColor BackgroundOf(DisplayLargeTextController& controller)
{
    QImage canvas(4, 4, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    controller.drawing()->SaveContext(painter);
    const QColor colour = controller.drawing()->BackgroundColor().Resolve();
    controller.drawing()->RestoreContext(painter);
    return colour;
}

void RunOut(TestSupport::ScopedTestClock& clock, DisplayLargeTextController* controller)
{
    QPointer<DisplayLargeTextController> held(controller);
    if (held)
        held->Kill();
    for (int step = 0; step < 100 && held; ++step)
    {
        clock.Advance(0.05);
        RunMainLoopUntil([&] { return held.isNull(); }, 0.05);
    }
}
} // namespace

TEST(LargeTextWindow, TextIsScaledToEightyPercentOfTheHeightOrNinetyOfTheWidth)
{
    TestSupport::ScopedTestClock clock;
    const struct
    {
        const char* text;
        bool heightBound;
    } cases[] = {{"W", true}, {"A rather long line of text that the width bounds long before the height", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        DisplayLargeTextController* controller = Show(QString::fromUtf8(c.text), 5);
        ASSERT_TRUE(controller);
        QPointer<DisplayLargeTextController> held(controller);
        const auto release = qScopeGuard([&] { RunOut(clock, held); });
        const QSizeF screen = ScreenSize(*controller);
        ASSERT_GT(screen.height(), 0);
        const QSizeF drawn =
            DisplayLargeTextController::NaturalSize(controller->textField()->stringValue(),
                                                    controller->textField()->label()->font());
        EXPECT_GT(controller->textField()->label()->font().pointSizeF(), c.heightBound ? 60.0 : 0.0);
        if (c.heightBound)
            EXPECT_NEAR(drawn.height(), 0.8 * screen.height(), 0.05 * screen.height());
        else
            EXPECT_NEAR(drawn.width(), 0.9 * screen.width(), 0.05 * screen.width());
        EXPECT_LE(drawn.height(), 0.8 * screen.height() + 2);
        EXPECT_LE(drawn.width(), 0.9 * screen.width() + 2);
        // The field's margins are kept around the scaled text.
        EXPECT_NEAR(controller->window()->frame().width() - std::ceil(drawn.width()), 440 - 380, 1);
    }
}

TEST(LargeTextWindow, FittedSizeIsTheSmallerOfTheTwoBounds)
{
    EXPECT_FLOAT_EQ(DisplayLargeTextController::FittedSize(QSizeF(50, 100), QSizeF(1000, 1000)), 60 * 8.0f);
    EXPECT_FLOAT_EQ(DisplayLargeTextController::FittedSize(QSizeF(900, 10), QSizeF(1000, 1000)), 60.0f);
}

TEST(LargeTextWindow, TwoTextsGiveTwoPanelsThatEachFadeAfterTheirOwnPeriod)
{
    TestSupport::ScopedTestClock clock;
    QPointer<DisplayLargeTextController> first = Show(QStringLiteral("one"), 1);
    QPointer<DisplayLargeTextController> second = Show(QStringLiteral("two"), 3);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->window(), second->window());
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_TRUE(second->window()->isVisible());
    // Never the keyboard.
    EXPECT_TRUE(first->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(first->hudPanel()->level(), 25);

    clock.Advance(1.0);
    EXPECT_TRUE(first->hudPanel()->IsClosing());
    EXPECT_FALSE(second->hudPanel()->IsClosing());
    for (int step = 0; step < 10 && first; ++step)
    {
        clock.Advance(0.05);
        RunMainLoopUntil([&] { return first.isNull() || first->IsComplete(); }, 0.05);
    }
    EXPECT_TRUE(first.isNull() || first->IsComplete()) << "faded within 0.35 s and a step";
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->IsComplete());
    EXPECT_TRUE(second->window()->isVisible());

    clock.Advance(1.5);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->hudPanel()->IsClosing());
    RunOut(clock, second);
    EXPECT_TRUE(second.isNull());
}

TEST(LargeTextWindow, TheBackgroundIsThePreferenceColourAtHalfAlphaElseTheNamedColour)
{
    TestSupport::ScopedTestClock clock;
    const QVPreferences::PreferenceID colour{QString::fromLatin1(QVPreferences::kEngineDomain),
                                             QStringLiteral("DisplayLargeTextColor")};
    QVPreferences::Set(colour, QStringLiteral("3366CC"));
    DisplayLargeTextController* set = Show(QStringLiteral("colour"), 5);
    ASSERT_TRUE(set);
    EXPECT_EQ(BackgroundOf(*set), QColor(0x33, 0x66, 0xCC, 128));
    RunOut(clock, set);

    QVPreferences::Remove(colour);
    DisplayLargeTextController* named = Show(QStringLiteral("named"), 5);
    ASSERT_TRUE(named);
    EXPECT_EQ(BackgroundOf(*named), NamedColors::huddLargeTextBackground().Resolve());
    RunOut(clock, named);
}

TEST(LargeTextWindow, EmptyTextShowsNothingAndTheEngineWindowsShowText)
{
    TestSupport::ScopedTestClock clock;
    QVResult<DisplayLargeTextController*> empty = DisplayLargeTextController::showLargeText(QString(), 5);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, nullptr);
    QVEngineWindows windows;
    ASSERT_TRUE(windows.DisplayLargeText(QStringLiteral("Hello"), 5));
    DisplayLargeTextController* shown = qvr::windowControllerWithClass<DisplayLargeTextController>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textField()->stringValue(), QStringLiteral("Hello"));
    RunOut(clock, shown);
}
