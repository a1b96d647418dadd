// The macro group toggle panel: a second toggle within the display period replaces the first at
// once; the panel fades one second after it shows and never takes the keyboard; the state's
// colour preference gives the background (alpha 128 when the text has none), else the named
// colour; a group switched off shows its icon dimmed and the "disabled" look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroGroup.h"
#include "MFramework/XIcon.h"
#include "Palette/ToggleMacroGroupController.h"
#include "Themed/HUDPanel.h"
#include "Utility/Colors/NamedColors.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
std::unique_ptr<MMacroGroup> Group(const QString& name)
{
    return std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Name"), name},
                                                      {QStringLiteral("Macros"), QVariantList()}});
}

ToggleMacroGroupController* Show(const MMacroGroup& group, bool enabled)
{
    const QVResult<ToggleMacroGroupController*> shown = ToggleMacroGroupController::Show(group, enabled);
    return shown ? *shown : nullptr;
}

// Runs the clock until the panel has faded and gone.
void RunOut(TestSupport::ScopedTestClock& clock, QPointer<ToggleMacroGroupController> held)
{
    // The fade's steps run on the test clock; the close itself on the next turn of the loop.
    for (int step = 0; step < 100 && held && !held->IsComplete(); ++step)
    {
        clock.Advance(0.05);
        QCoreApplication::processEvents();
    }
    RunMainLoopUntil([&] { return held.isNull() || held->IsComplete(); }, 5);
}
} // namespace

TEST(ToggleMacroGroup, ASecondToggleReplacesThePanelAndTheLastFadesAfterOneSecond)
{
    TestSupport::ScopedTestClock clock;
    const auto mail = Group(QStringLiteral("01)Mail"));
    const auto web = Group(QStringLiteral("Web"));
    QPointer<ToggleMacroGroupController> first = Show(*mail, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->groupField()->stringValue(), QStringLiteral("Mail")) << "without its sort prefix";
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_TRUE(first->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(first->hudPanel()->level(), 25);
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Quavrel Macro Group Toggle"));

    clock.Advance(0.5);
    QPointer<ToggleMacroGroupController> second = Show(*web, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(ToggleMacroGroupController::Current(), second.data());
    EXPECT_TRUE(first.isNull() || first->IsComplete()) << "the first panel closed at once, with no fade";
    EXPECT_TRUE(second->window()->isVisible());

    clock.Advance(0.9);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->hudPanel()->IsClosing());
    clock.Advance(0.2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->hudPanel()->IsClosing()) << "one second after it showed";
    EXPECT_DOUBLE_EQ(second->hudPanel()->fadeOutPeriod(), 0.35);
    RunOut(clock, second);
    EXPECT_TRUE(second.isNull() || second->IsComplete());
}

TEST(ToggleMacroGroup, TheStatesColourAndLook)
{
    TestSupport::ScopedTestClock clock;
    const auto group = Group(QStringLiteral("Mail"));
    const struct
    {
        std::optional<const char*> stored;
        bool enabled;
        QColor expected; // invalid: the named colour
    } cases[] = {
        {"FF0000", true, QColor(255, 0, 0, 128)},
        {"FF0000FF", true, QColor(255, 0, 0, 255)},
        {std::nullopt, true, QColor()},
        {"00FF00", false, QColor(0, 255, 0, 128)},
        {std::nullopt, false, QColor()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.value_or("none"));
        const QVPreferences::PreferenceID& id =
            c.enabled ? QVPreferences::kMacroToggleEnabledColorID : QVPreferences::kMacroToggleDisabledColorID;
        QVPreferences::Remove(QVPreferences::kMacroToggleEnabledColorID);
        QVPreferences::Remove(QVPreferences::kMacroToggleDisabledColorID);
        if (c.stored)
            QVPreferences::Set(id, *c.stored);
        const QColor expected =
            c.expected.isValid() ? c.expected : NamedColors::huddToggleMacroGroupBackground().Resolve();
        EXPECT_EQ(ToggleMacroGroupController::BackgroundColour(c.enabled).Resolve(), expected);

        QPointer<ToggleMacroGroupController> shown = Show(*group, c.enabled);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->enabledView()->isHidden(), !c.enabled);
        EXPECT_EQ(shown->disabledView()->isHidden(), c.enabled);
        EXPECT_TRUE(shown->imageView()->image().has_value());
        shown->window()->close();
        RunMainLoopUntil([&] { return shown.isNull() || shown->IsComplete(); }, 5);
        EXPECT_TRUE(shown.isNull() || shown->IsComplete());
    }
    QVPreferences::Remove(QVPreferences::kMacroToggleEnabledColorID);
    QVPreferences::Remove(QVPreferences::kMacroToggleDisabledColorID);
}
