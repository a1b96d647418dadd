// The Set Action Delay and Set Next Engine Window panes: the kind menu in display-name order,
// values remembered per kind while the pane is open, a new kind's default formatted as a
// number, a failing calculation coloured from where it fails; the window action showing the
// fields it uses and a size refusing a plain number below 1; the press-mode gear items.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ActionEditors/EngineControl/ASetActionDelayEditor.h"
#include "ActionEditors/EngineControl/ASetNextEngineWindowEditor.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "ActionEditors/Shared/RemoteControlPressMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "ActionPaneTest.h"
#include "Actions/EngineControl/ASetActionDelay.h"
#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "HIFramework/QVMenu.h"
#include "Platform/Platform.h"
#include "UITestSupport.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
::testing::AssertionResult ChooseFrom(QVPopUpButton* popUp, const QString& title)
{
    TestSupport::MenuDriver driver(popUp->menu());
    popUp->performClick(nullptr);
    if (!RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
        return ::testing::AssertionFailure() << "the menu did not open";
    return driver.Choose(title);
}

void TypeInto(QVTextField* field, const QString& text)
{
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

std::unique_ptr<HBaseAction> NewDelay()
{
    return HBaseAction::CreateActionOfType(HActionType::SetActionDelay);
}

QVPopUpButton* Outlet(ActionEditorPane& pane, const char* name)
{
    return qobject_cast<QVPopUpButton*>(pane.paneFields() && pane.paneFields()->control(name)
                                            ? pane.paneFields()->control(name)
                                            : pane.property(name).value<QObject*>());
}
} // namespace

TEST(SetActionDelayPane, KindMenuInDisplayNameOrderAndDefaultsOfNewKinds)
{
    Platform::SetDoubleClickInterval(0.35);
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetActionDelay"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    QVPopUpButton* kinds = Outlet(*built.pane, "preference");
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->itemTitles(),
              (QStringList{u"Between Actions"_qs, u"Copy/Paste"_qs, u"Drag"_qs, u"Large Text Display"_qs,
                           u"Simulate Command Keystroke"_qs, u"Simulate Dead Key"_qs, u"Simulate Modifiers"_qs,
                           u"Simulate Normal Keystroke"_qs}));
    EXPECT_EQ(kinds->titleOfSelectedItem(), u"Between Actions"_qs);

    auto* value = built.pane->property("value").value<QVTextField*>();
    auto* delay = static_cast<ASetActionDelay*>(owner.mAction.get());
    const struct
    {
        const char* kind;
        const char* stored;
        const char* value;
    } steps[] = {
        {"Copy/Paste", "Clipboard", "0.2"},
        {"Between Actions", "InterAction", "0.5"}, // what it had before, not its default
        {"Drag", "Drag", nullptr},                 // the double-click interval + 0.1
        {"Large Text Display", "LargeTextDisplay", "5"},
        {"Simulate Command Keystroke", "SimulateKeystrokeCommandKey", "0.15"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.kind);
        owner.commits.clear();
        ASSERT_TRUE(ChooseFrom(kinds, QString::fromLatin1(step.kind)));
        EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
        const QString expected = step.value ? QString::fromLatin1(step.value) : Calculate::DoubleValue(0.35 + 0.1);
        EXPECT_EQ(delay->GetValue(), expected);
        EXPECT_EQ(value->stringValue(), expected);
        EXPECT_TRUE(PlistEqual(owner.plist().value(u"Preference"_qs), QString::fromLatin1(step.stored)));
    }
    EXPECT_EQ(Calculate::DoubleValue(0.35 + 0.1), u"0.45"_qs);

    // A value typed for a kind is what that kind comes back with.
    TypeInto(value, u"0.25"_qs);
    ASSERT_TRUE(ChooseFrom(kinds, u"Copy/Paste"_qs));
    ASSERT_TRUE(ChooseFrom(kinds, u"Simulate Command Keystroke"_qs));
    EXPECT_EQ(delay->GetValue(), u"0.25"_qs);
}

TEST(SetActionDelayPane, ResetSlidesTheValueAwayAndKeepsIt)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetActionDelay"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* container = built.pane->property("valueContainer").value<QVView*>();
    ASSERT_TRUE(ChooseFrom(Outlet(*built.pane, "reset"), u"Reset"_qs));
    EXPECT_TRUE(RunMainLoopUntil([&] { return container->isHidden(); }, 5));
    EXPECT_TRUE(PlistEqual(owner.plist().value(u"Reset"_qs), true));
    ASSERT_TRUE(ChooseFrom(Outlet(*built.pane, "reset"), u"Set"_qs));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !container->isHidden(); }, 5));
    EXPECT_TRUE(PlistEqual(owner.plist().value(u"Value"_qs), u"0.5"_qs));
}

TEST(SetActionDelayPane, AFailingCalculationShowsItsTailInTheErrorColour)
{
    ActionPaneTestOwner owner(NewDelay());
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* value = built.pane->property("value").value<QVTextField*>();
    NumberExpressionStepperController* number = built.pane->paneFields()->number("value");
    ASSERT_NE(number, nullptr);

    TypeInto(value, u"1+)2"_qs);
    EXPECT_TRUE(PlistEqual(owner.plist().value(u"Value"_qs), u"1+)2"_qs));
    ASSERT_TRUE(number->errorColorRange().has_value());
    EXPECT_EQ(number->errorColorRange()->start, 2);
    EXPECT_TRUE(static_cast<ASetActionDelayEditor*>(built.pane.get())->display()->error());

    TypeInto(value, u"1+2"_qs);
    EXPECT_FALSE(number->errorColorRange().has_value());
}

TEST(SetNextEngineWindowPane, TheWindowActionShowsTheFieldsItUses)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetNextEngineWindow"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    ActionPaneBinder* fields = built.pane->paneFields();
    QVPopUpButton* windowAction = Outlet(*built.pane, "windowAction");
    auto shown = [&] {
        QString seen;
        for (const char* outlet : {"horizontal", "vertical", "width", "height"})
            seen += fields->control(outlet)->isHidden() ? u'-' : u'+';
        return seen;
    };
    const struct
    {
        const char* title;
        const char* stored;
        const char* fields;
    } cases[] = {
        {"Center Window", "CenterWindow", "----"},
        {"Move and Resize", "MoveAndResize", "++++"},
        {"Resize Window To", "ResizeWindowTo", "++--"},
        {"Center Window At", "CenterWindowAt", "++--"},
        {"Move Window To", "MoveWindowTo", "++--"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(ChooseFrom(windowAction, QString::fromLatin1(c.title)));
        EXPECT_TRUE(PlistEqual(owner.plist().value(u"Action"_qs), QString::fromLatin1(c.stored)));
        EXPECT_TRUE(RunMainLoopUntil([&] { return shown() == QLatin1String(c.fields); }, 5)) << shown().toStdString();
    }

}

TEST(SetNextEngineWindowPane, ASizeRefusesAPlainNumberBelowOneAndAPositionMayBeNegative)
{
    ActionPaneTestOwner owner(HBaseAction::CreateActionOfType(HActionType::SetNextEngineWindow));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    ActionPaneBinder* fields = built.pane->paneFields();
    auto* horizontal = qobject_cast<QVTextField*>(fields->control("horizontal"));
    TypeInto(horizontal, u"-40"_qs);
    EXPECT_TRUE(PlistEqual(owner.plist().value(u"HorizontalExpression"_qs), u"-40"_qs));

    ASSERT_TRUE(ChooseFrom(Outlet(*built.pane, "windowAction"), u"Resize Window To"_qs));
    EXPECT_EQ(fields->number("horizontal")->minimum(), 1);
    TypeInto(horizontal, u"12"_qs);
    owner.commits.clear();
    TypeInto(horizontal, u"0"_qs);
    EXPECT_TRUE(owner.commits.isEmpty());
    EXPECT_TRUE(PlistEqual(owner.plist().value(u"HorizontalExpression"_qs), u"12"_qs));
    // A calculation is stored as typed, whatever it gives.
    TypeInto(horizontal, u"WINDOW(Main,Width)/2"_qs);
    EXPECT_TRUE(PlistEqual(owner.plist().value(u"HorizontalExpression"_qs), u"WINDOW(Main,Width)/2"_qs));
}

TEST(RemoteControlPressMenu, PressItemsWithRepeatOnlyWhereOffered)
{
    QObject target;
    const struct
    {
        bool repeat;
        int current;
        QStringList titles;
        QList<qint64> tags;
    } cases[] = {
        {true, 2, {u"Press and Release"_qs, u"Press and Hold"_qs, u"Press and Repeat"_qs, u"Release"_qs}, {0, 1, 2, 3}},
        {false, 3, {u"Press and Release"_qs, u"Press and Hold"_qs, u"Release"_qs}, {0, 1, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.repeat);
        const QList<QVMenuItem*> items =
            RemoteControlPressMenu::ActionMenuExtraItems(&target, "doPressReleaseMenu:", c.current, c.repeat);
        QStringList titles;
        QList<qint64> tags;
        for (QVMenuItem* item : items)
        {
            titles << item->title();
            tags << item->tag();
            EXPECT_EQ(item->target(), &target);
            EXPECT_EQ(item->action(), QByteArrayLiteral("doPressReleaseMenu:"));
            EXPECT_EQ(item->state(), item->tag() == c.current ? QVMenuItem::OnState : QVMenuItem::OffState);
            EXPECT_FALSE(item->offStateImage().has_value());
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(tags, c.tags);
        qDeleteAll(items);
    }
}
