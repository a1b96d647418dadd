// The progress panel: indeterminate below 0 (the pole moves on the clock only while it shows),
// a bar filled in proportion from 0, closed at 100, and a fresh panel after that.
#include <gtest/gtest.h>

#include <QAccessible>

#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVWindow.h"
#include "Prompts/DisplayProgressPanelController.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
void CloseProgressPanelForTest()
{
    QPointer<DisplayProgressPanelController> panel = DisplayProgressPanelController::Current();
    if (panel)
        panel->doClose(nullptr);
    RunMainLoopUntil([&] { return panel.isNull(); }, 5);
}
} // namespace

TEST(ProgressPanel, IndeterminateThenHalfThenClosedThenANewPanel)
{
    TestSupport::ScopedTestClock clock;
    CloseProgressPanelForTest();
    ASSERT_TRUE(DisplayProgressPanelController::DisplayWithTitle(QStringLiteral("Copying"), -1));
    QPointer<DisplayProgressPanelController> first = DisplayProgressPanelController::Current();
    ASSERT_TRUE(first);
    QVProgressIndicator* pole = first->indeterminateProgressIndicator();
    QVProgressIndicator* bar = first->progressIndicator();
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_EQ(first->titleField()->stringValue(), QStringLiteral("Copying"));
    EXPECT_FALSE(pole->isHidden());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(pole->HasAnimationTimer());
    const int phase = pole->AnimationPhase();
    clock.Advance(QVProgressIndicator::kAnimationInterval * 3);
    EXPECT_EQ(pole->AnimationPhase(), phase + 3);
    // The panel never takes the keyboard.
    EXPECT_TRUE(first->window()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(first->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    ASSERT_TRUE(DisplayProgressPanelController::DisplayWithTitle(QString(), 50));
    EXPECT_EQ(DisplayProgressPanelController::Current(), first);
    EXPECT_EQ(first->titleField()->stringValue(), QStringLiteral("Quavrel Macro Progress"));
    EXPECT_TRUE(pole->isHidden());
    EXPECT_FALSE(pole->HasAnimationTimer());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_NEAR(bar->FilledRect().width(), (bar->width() - 2) / 2.0, 1);

    ASSERT_TRUE(DisplayProgressPanelController::DisplayWithTitle(QStringLiteral("Copying"), 100));
    EXPECT_EQ(DisplayProgressPanelController::Current(), nullptr);
    EXPECT_TRUE(RunMainLoopUntil([&] { return first.isNull(); }, 5));

    ASSERT_TRUE(DisplayProgressPanelController::DisplayWithTitle(QStringLiteral("Again"), 10));
    DisplayProgressPanelController* second = DisplayProgressPanelController::Current();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->window()->isVisible());
    EXPECT_EQ(second->progressIndicator()->doubleValue(), 10);
    EXPECT_TRUE(QVPreferences::GetDictionary({QString::fromLatin1(QVPreferences::kEngineDomain),
                                              QStringLiteral("DisplayProgressController")})
                    .has_value());
    CloseProgressPanelForTest();
}

TEST(ProgressPanel, ThePoleTimerExistsOnlyWhileThePoleShowsAndAnimates)
{
    TestSupport::ScopedTestClock clock;
    QVWindow window(QRectF(10, 10, 200, 40));
    auto* pole = new QVProgressIndicator(QRectF(10, 10, 180, 14));
    window.contentView()->addSubview(pole);
    pole->setIndeterminate(true);
    pole->startAnimation(nullptr);
    EXPECT_FALSE(pole->HasAnimationTimer()); // not shown yet
    window.show();
    EXPECT_TRUE(pole->HasAnimationTimer());
    window.hide();
    EXPECT_FALSE(pole->HasAnimationTimer());
    window.show();
    pole->stopAnimation(nullptr);
    EXPECT_FALSE(pole->HasAnimationTimer());
    pole->startAnimation(nullptr);
    pole->setIndeterminate(false);
    EXPECT_FALSE(pole->HasAnimationTimer());
}

// A screen reader finds the panel's bars as progress bars with the value drawn; a barber pole
// has none.
TEST(ProgressPanel, AScreenReaderReadsTheBarsValue)
{
    TestSupport::ScopedTestClock clock;
    CloseProgressPanelForTest();
    ASSERT_TRUE(DisplayProgressPanelController::DisplayWithTitle(QStringLiteral("Copying"), 40));
    DisplayProgressPanelController* panel = DisplayProgressPanelController::Current();
    ASSERT_TRUE(panel);
    const struct
    {
        const char* what;
        QVProgressIndicator* indicator;
        double value;
        double maximum;
    } cases[] = {
        {"the bar", panel->progressIndicator(), 40, 100},
        {"the pole", panel->indeterminateProgressIndicator(), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.indicator);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = accessible->valueInterface();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->currentValue().toDouble(), c.value);
        EXPECT_EQ(value->minimumValue().toDouble(), 0);
        EXPECT_EQ(value->maximumValue().toDouble(), c.maximum);
    }
    // A value past the end reads as the end, as the bar draws it.
    panel->progressIndicator()->setDoubleValue(140);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->progressIndicator())->valueInterface()->currentValue().toDouble(),
              100);
    CloseProgressPanelForTest();
}
