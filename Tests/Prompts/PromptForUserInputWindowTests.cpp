// The Prompt for User Input window from its layout: which field each variable's default, type
// and name give, what each field writes back, the key each button title's suffix gives, how the
// buttons line up, how the window fits an empty title or prompt, and that a cancel button
// writes nothing. One table: each case builds a prompt as the engine does and checks it.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "Defines/QVVariables.h"
#include "HIFramework/PFUIColorWell.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVSecureTextField.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWrappingTextField.h"
#include "LogTestSupport.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace PromptForUserInputWindowTests
{
QVariantMap Variable(const QString& name, const QString& defaultValue, const QString& type = QString())
{
    QVariantMap variable{{QStringLiteral("Variable"), name}, {QStringLiteral("Default"), defaultValue}};
    if (!type.isEmpty())
        variable.insert(QStringLiteral("Type"), type);
    return variable;
}

QVariantMap Button(const QString& title, bool cancel = false)
{
    QVariantMap button{{QStringLiteral("Button"), title}};
    if (cancel)
        button.insert(QStringLiteral("Cancel"), true);
    return button;
}

// A prompt built and shown as the engine shows one, in a scope of its own; closed at the end.
class Prompt
{
public:
    Prompt(const QVariantList& variables, const QVariantList& buttons,
           const QString& title = QStringLiteral("Title"),
           const QString& prompt = QStringLiteral("Enter them."))
    {
        // Built while a macro's scope is current, as the action builds it.
        VariableInstanceInformation::StartFakeInstance(Scope());
        controller = QVPromptForUserInputController::newPromptForUserInput();
        VariableInstanceInformation::FinishFakeInstance();
        if (!controller)
            return;
        handle = controller->NewHandle();
        controller->setTitle(title);
        controller->setPrompt(prompt);
        controller->setVariables(variables);
        controller->setButtons(buttons);
        controller->Show();
        RunMainLoopUntil([this] { return QApplication::activeWindow() == window(); }, 5);
    }
    ~Prompt()
    {
        if (controller)
        {
            controller->Kill();
            RunMainLoopUntil([this] { return controller.isNull(); }, 5);
        }
    }
    static VariableInstanceInformation Scope()
    {
        static const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
        return scope;
    }
    QVWindow* window() const { return controller ? controller->window() : nullptr; }
    template <typename Control> Control* Field(int index) const
    {
        return controller ? qobject_cast<Control*>(controller->controlForVariable(index)) : nullptr;
    }
    QVButton* MadeButton(int index) const
    {
        const auto& buttons = controller->madeButtons();
        return index < int(buttons.size()) ? buttons[size_t(index)].data() : nullptr;
    }
    // A key typed as the user types it: to whatever has the keyboard.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window() ? focus : window(), key, modifiers);
    }
    // Presses the button as a click does and waits for the window to close.
    bool Press(int index) const
    {
        QVButton* button = MadeButton(index);
        if (!button)
            return false;
        button->performClick(nullptr);
        return Closed();
    }
    bool Closed() const
    {
        return RunMainLoopUntil([this] { return handle && handle->IsComplete(); }, 5);
    }

    QPointer<QVPromptForUserInputController> controller;
    // What is known once the controller has gone with its window.
    std::unique_ptr<HPromptForUserInputController> handle;
};

QString Stored(const QString& name)
{
    return QVVariables::GetWithPassword(Prompt::Scope(), name, QVVariables::AllowNil::Yes)
        .value_or(QStringLiteral("(none)"));
}

void Store(const QString& name, const QString& value)
{
    bool done = false;
    QVVariables::Set(Prompt::Scope(), name, value, QStringLiteral("Test"), [&](bool) { done = true; });
    RunMainLoopUntil([&] { return done; }, 5);
}

bool Logged(const QString& text)
{
    for (const QString& line : ScopedLogPreferences::Lines())
        if (line.contains(text))
            return true;
    return false;
}

class PromptForUserInputWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVVariables::Finish();
        QVVariables::Start();
    }
    void TearDown() override { QVVariables::Finish(); }
};

struct Case
{
    const char* name;
    QVariantList variables;
    QVariantList buttons;
    QString title;
    QString prompt;
    std::function<void(Prompt&)> check;
};

const QVariantList kOKCancel{Button(QStringLiteral("OK")), Button(QStringLiteral("Cancel"), true)};

TEST_F(PromptForUserInputWindow, FieldsKeysLayoutAndWritingFollowTheVariablesAndButtons)
{
    const Case cases[] = {
        {"a|b|a|c Automatic is a pop-up b, a, c with a selected",
         {Variable(QStringLiteral("PFUIMenu"), QStringLiteral("a|b|a|c"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             QVPopUpButton* menu = p.Field<QVPopUpButton>(0);
             ASSERT_TRUE(menu);
             EXPECT_EQ(menu->itemTitles(), (QStringList{"b", "a", "c"}));
             EXPECT_EQ(menu->titleOfSelectedItem(), QStringLiteral("a"));
             ASSERT_TRUE(p.Press(0));
             EXPECT_EQ(Stored(QStringLiteral("PFUIMenu")), QStringLiteral("a"));
         }},
        {"0|1 is an unchecked box, 1|0 a checked one, 1 a text field",
         {Variable(QStringLiteral("PFUIOff"), QStringLiteral("0|1")),
          Variable(QStringLiteral("PFUIOn"), QStringLiteral("1|0")),
          Variable(QStringLiteral("PFUIOne"), QStringLiteral("1"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             QVButton* off = p.Field<QVButton>(0);
             QVButton* on = p.Field<QVButton>(1);
             ASSERT_TRUE(off && on);
             EXPECT_EQ(off->buttonType(), QVButton::Switch);
             EXPECT_EQ(off->state(), 0);
             EXPECT_EQ(on->state(), 1);
             // The box carries the name; its row has no label of its own.
             EXPECT_EQ(off->title(), QStringLiteral("PFUIOff"));
             ASSERT_TRUE(p.Field<QVTextField>(2));
             EXPECT_EQ(p.Field<QVTextField>(2)->stringValue(), QStringLiteral("1"));
             // The first field that takes typing has the keyboard, its text selected.
             EXPECT_TRUE(p.Field<QVTextField>(2)->isAncestorOf(QApplication::focusWidget()));
             EXPECT_EQ(p.Field<QVTextField>(2)->lineEdit()->selectedText(), QStringLiteral("1"));
             on->performClick(nullptr);
             ASSERT_TRUE(p.Press(0));
             EXPECT_EQ(Stored(QStringLiteral("PFUIOff")), QStringLiteral("0"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIOn")), QStringLiteral("0"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIOne")), QStringLiteral("1"));
         }},
        {"password names give secure fields unless the kind is Text",
         {Variable(QStringLiteral("Password"), QStringLiteral("hunter2")),
          Variable(QStringLiteral("Old PW"), QStringLiteral("a|b")),
          Variable(QStringLiteral("PW Plain"), QStringLiteral("x|y"), QStringLiteral("Text"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             ASSERT_TRUE(p.Field<QVSecureTextField>(0));
             EXPECT_EQ(p.Field<QVSecureTextField>(0)->lineEdit()->echoMode(), QLineEdit::Password);
             EXPECT_EQ(p.Field<QVSecureTextField>(0)->stringValue(), QStringLiteral("hunter2"));
             // Two entries and a password name: a menu, never a password field.
             EXPECT_TRUE(p.Field<QVPopUpButton>(1));
             QVTextField* plain = p.Field<QVTextField>(2);
             ASSERT_TRUE(plain);
             EXPECT_FALSE(qobject_cast<QVSecureTextField*>(plain));
             // An explicit Text shows the default whole, bars and all.
             EXPECT_EQ(plain->stringValue(), QStringLiteral("x|y"));
         }},
        {"value__title menus write the value; __x writes an empty value",
         {Variable(QStringLiteral("PFUINumber"), QStringLiteral("1__One|2__Two")),
          Variable(QStringLiteral("PFUIEmpty"), QStringLiteral("__x|y"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             QVPopUpButton* number = p.Field<QVPopUpButton>(0);
             QVPopUpButton* empty = p.Field<QVPopUpButton>(1);
             ASSERT_TRUE(number && empty);
             EXPECT_EQ(number->itemTitles(), (QStringList{"One", "Two"}));
             EXPECT_EQ(empty->itemTitles(), (QStringList{"x", "y"}));
             EXPECT_EQ(empty->titleOfSelectedItem(), QStringLiteral("x"));
             number->selectItemAtIndex(1);
             Store(QStringLiteral("PFUIEmpty"), QStringLiteral("before"));
             ASSERT_TRUE(p.Press(0));
             EXPECT_EQ(Stored(QStringLiteral("PFUINumber")), QStringLiteral("2"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIEmpty")), QStringLiteral("(none)"));
         }},
        {"a menu of only separators selects the first",
         {Variable(QStringLiteral("PFUIDashes"), QStringLiteral("-|-"), QStringLiteral("Menu"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             ASSERT_TRUE(p.Field<QVPopUpButton>(0));
             EXPECT_EQ(p.Field<QVPopUpButton>(0)->indexOfSelectedItem(), 0);
         }},
        {"sliders: four values with ticks, two values, and a default that does not evaluate",
         {Variable(QStringLiteral("PFUIFour"), QStringLiteral("0,5,10,1"), QStringLiteral("Slider")),
          Variable(QStringLiteral("PFUITwo"), QStringLiteral("0,10"), QStringLiteral("Slider")),
          Variable(QStringLiteral("PFUIBad"), QStringLiteral("abc"), QStringLiteral("Slider"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             QVSlider* four = p.Field<QVSlider>(0);
             QVSlider* two = p.Field<QVSlider>(1);
             QVSlider* bad = p.Field<QVSlider>(2);
             ASSERT_TRUE(four && two && bad);
             EXPECT_EQ(four->minValue(), 0);
             EXPECT_EQ(four->maxValue(), 10);
             EXPECT_EQ(four->doubleValue(), 5);
             EXPECT_EQ(four->numberOfTickMarks(), 11);
             EXPECT_TRUE(four->allowsTickMarkValuesOnly());
             EXPECT_EQ(two->minValue(), 0);
             EXPECT_EQ(two->maxValue(), 10);
             EXPECT_EQ(two->doubleValue(), 5);
             EXPECT_EQ(two->numberOfTickMarks(), 0);
             EXPECT_EQ(bad->minValue(), 0);
             EXPECT_EQ(bad->maxValue(), 100);
             EXPECT_EQ(bad->doubleValue(), 50);
             EXPECT_TRUE(Logged(QStringLiteral("Prompt With User Input cannot evaluate slider field “abc”")));
             // The user's drag lands on a tick mark.
             QTest::keyClick(four->slider(), Qt::Key_Right);
             EXPECT_EQ(four->doubleValue(), 6);
             ASSERT_TRUE(p.Press(0));
             EXPECT_EQ(Stored(QStringLiteral("PFUIFour")), QStringLiteral("6"));
             EXPECT_EQ(Stored(QStringLiteral("PFUITwo")), QStringLiteral("5"));
         }},
        {"colours: 255,0,0 is opaque red; out-of-range parts clamp; too few parts fall back",
         {Variable(QStringLiteral("PFUIRed"), QStringLiteral("255,0,0"), QStringLiteral("Color")),
          Variable(QStringLiteral("PFUIClamp"), QStringLiteral("300,-5,0,128"), QStringLiteral("Color")),
          Variable(QStringLiteral("PFUIFew"), QStringLiteral("1,2"), QStringLiteral("Color"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             PFUIColorWell* red = p.Field<PFUIColorWell>(0);
             PFUIColorWell* few = p.Field<PFUIColorWell>(2);
             ASSERT_TRUE(red && few && p.Field<PFUIColorWell>(1));
             EXPECT_EQ(red->color(), QColor(255, 0, 0, 255));
             EXPECT_EQ(few->color(), QColor(67, 156, 250, 255));
             EXPECT_TRUE(Logged(QStringLiteral("Prompt With User Input cannot evaluate color field “1,2”")));
             ASSERT_TRUE(p.Press(0));
             EXPECT_EQ(Stored(QStringLiteral("PFUIRed")), QStringLiteral("255,0,0,255"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIClamp")), QStringLiteral("255,0,0,128"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIFew")), QStringLiteral("67,156,250,255"));
         }},
        {"a Time of 3600 shows 01:00 and writes 3600; a Date writes noon UTC of its day",
         {Variable(QStringLiteral("PFUITime"), QStringLiteral("3600"), QStringLiteral("Time")),
          Variable(QStringLiteral("PFUIDate"), QStringLiteral("1700000000"), QStringLiteral("Date")),
          Variable(QStringLiteral("PFUIBadDate"), QStringLiteral("nonsense+"),
                   QStringLiteral("DateAndTime"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             QVDatePicker* time = p.Field<QVDatePicker>(0);
             QVDatePicker* date = p.Field<QVDatePicker>(1);
             ASSERT_TRUE(time && date && p.Field<QVDatePicker>(2));
             EXPECT_EQ(time->stringValue(), QStringLiteral("01:00"));
             EXPECT_EQ(time->timeZone(), QTimeZone::utc());
             EXPECT_EQ(date->datePickerElements(), QVDatePicker::YearMonthDay);
             EXPECT_TRUE(Logged(
                 QStringLiteral("Prompt With User Input cannot evaluate date/time field “nonsense+”")));
             // The first field that takes typing has the keyboard.
             EXPECT_TRUE(time->isAncestorOf(QApplication::focusWidget()));
             ASSERT_TRUE(p.Press(0));
             EXPECT_EQ(Stored(QStringLiteral("PFUITime")), QStringLiteral("3600"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIDate")),
                       QString::number(qint64(1700000000 / 86400) * 86400 + 43200));
         }},
        {"Yes/y and No/n answer Ctrl+key; with a text field the bare key types",
         {Variable(QStringLiteral("PFUITyped"), QString())},
         {Button(QStringLiteral("Yes/y")), Button(QStringLiteral("No/n"), true)},
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             EXPECT_EQ(p.MadeButton(0)->title(), QStringLiteral("Yes"));
             EXPECT_EQ(p.MadeButton(0)->keyEquivalent(), QStringLiteral("y"));
             EXPECT_EQ(p.MadeButton(0)->keyEquivalentModifierMask(), QVButton::kCommandKeyMask);
             EXPECT_TRUE(p.controller->adjustModifierButtons().empty());
             p.Type(Qt::Key_Y);
             EXPECT_EQ(p.Field<QVTextField>(0)->stringValue(), QStringLiteral("y"));
             EXPECT_FALSE(p.controller->IsComplete());
             p.Type(Qt::Key_Y, Qt::ControlModifier);
             ASSERT_TRUE(p.Closed());
             EXPECT_EQ(p.handle->ResultButton(), QStringLiteral("Yes"));
             EXPECT_FALSE(p.handle->Cancel());
             EXPECT_EQ(Stored(QStringLiteral("PFUITyped")), QStringLiteral("y"));
         }},
        {"without a field that takes typing, the bare N presses No",
         {Variable(QStringLiteral("PFUIBox"), QStringLiteral("0|1"))},
         {Button(QStringLiteral("Yes/y")), Button(QStringLiteral("No/n"), true)},
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             EXPECT_EQ(p.controller->adjustModifierButtons().size(), 2u);
             p.Type(Qt::Key_N);
             ASSERT_TRUE(p.Closed());
             EXPECT_EQ(p.handle->ResultButton(), QStringLiteral("No"));
             EXPECT_TRUE(p.handle->Cancel());
         }},
        {"Stop/. takes Escape, Go/ takes Return, Later/- takes no key",
         {},
         {Button(QStringLiteral("OK")), Button(QStringLiteral("Cancel"), true),
          Button(QStringLiteral("Stop/."), true), Button(QStringLiteral("Go/")),
          Button(QStringLiteral("Later/-"))},
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             ASSERT_EQ(p.controller->madeButtons().size(), 5u);
             EXPECT_EQ(p.MadeButton(0)->keyEquivalent(), QString()); // Go took Return
             EXPECT_EQ(p.MadeButton(1)->keyEquivalent(), QString()); // Stop took Escape
             EXPECT_EQ(p.MadeButton(2)->title(), QStringLiteral("Stop"));
             EXPECT_EQ(p.MadeButton(2)->keyEquivalent(), QStringLiteral("\x1b"));
             EXPECT_EQ(p.MadeButton(3)->title(), QStringLiteral("Go"));
             EXPECT_EQ(p.MadeButton(3)->keyEquivalent(), QStringLiteral("\r"));
             EXPECT_EQ(p.MadeButton(4)->title(), QStringLiteral("Later"));
             EXPECT_EQ(p.MadeButton(4)->keyEquivalent(), QString());
             p.Type(Qt::Key_Escape);
             ASSERT_TRUE(p.Closed());
             EXPECT_EQ(p.handle->ResultButton(), QStringLiteral("Stop"));
             EXPECT_TRUE(p.handle->Cancel());
         }},
        {"three buttons lie right to left in list order, all as wide as the widest",
         {},
         {Button(QStringLiteral("First")), Button(QStringLiteral("A much longer second title"), true),
          Button(QStringLiteral("Third"))},
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             const QRectF first = p.MadeButton(0)->frame();
             const QRectF second = p.MadeButton(1)->frame();
             const QRectF third = p.MadeButton(2)->frame();
             EXPECT_GT(first.left(), second.left());
             EXPECT_GT(second.left(), third.left());
             EXPECT_EQ(first.width(), second.width());
             EXPECT_EQ(second.width(), third.width());
             EXPECT_GE(second.width(), p.MadeButton(1)->fittingSize().width());
             EXPECT_EQ(first.left() - second.right(), second.left() - third.right());
             // Nothing falls off the left: the window widened to keep the buttons in.
             EXPECT_GE(third.left(), 0);
             p.Type(Qt::Key_Return);
             ASSERT_TRUE(p.Closed());
             EXPECT_EQ(p.handle->ResultButton(), QStringLiteral("First"));
         }},
        {"an empty title and prompt go; the window stays 120 points or more",
         {},
         kOKCancel,
         QString(),
         QString(),
         [](Prompt& p)
         {
             EXPECT_EQ(p.controller->titleView(), nullptr);
             EXPECT_EQ(p.controller->promptView(), nullptr);
             EXPECT_EQ(p.window()->frame().height(), QVPromptForUserInputController::kMinimumHeight);
         }},
        {"a cancel button leaves every variable as it was",
         {Variable(QStringLiteral("PFUIKept"), QStringLiteral("new")),
          Variable(QStringLiteral("PFUIKeptBox"), QStringLiteral("1|0"))},
         kOKCancel,
         QStringLiteral("T"),
         QStringLiteral("P"),
         [](Prompt& p)
         {
             Store(QStringLiteral("PFUIKept"), QStringLiteral("old"));
             ASSERT_TRUE(p.Press(1));
             EXPECT_TRUE(p.handle->Cancel());
             EXPECT_EQ(p.handle->ResultButton(), QStringLiteral("Cancel"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIKept")), QStringLiteral("old"));
             EXPECT_EQ(Stored(QStringLiteral("PFUIKeptBox")), QStringLiteral("(none)"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScopedLogPreferences log({});
        Prompt prompt(c.variables, c.buttons, c.title, c.prompt);
        ASSERT_TRUE(prompt.controller);
        ASSERT_EQ(QApplication::activeWindow(), prompt.window());
        c.check(prompt);
    }
}

TEST_F(PromptForUserInputWindow, TheTitleLineAndThePromptFitTheWindowToWhatTheyShow)
{
    Prompt both({Variable(QStringLiteral("PFUIA"), QString())}, kOKCancel, QStringLiteral("Title"),
                QStringLiteral("One line."));
    Prompt noTitle({Variable(QStringLiteral("PFUIA"), QString())}, kOKCancel, QString(),
                   QStringLiteral("One line."));
    QString paragraph;
    for (int i = 0; i < 6; ++i)
        paragraph += QStringLiteral("Words enough to wrap over more than one line of the prompt. ");
    Prompt longPrompt({Variable(QStringLiteral("PFUIA"), QString())}, kOKCancel, QStringLiteral("Title"),
                      paragraph);
    ASSERT_TRUE(both.controller && noTitle.controller && longPrompt.controller);

    const QVWrappingTextField* title = both.controller->titleView();
    const QVWrappingTextField* prompt = both.controller->promptView();
    ASSERT_TRUE(title && prompt);
    EXPECT_EQ(noTitle.controller->titleView(), nullptr);
    EXPECT_EQ(noTitle.window()->frame().height(),
              both.window()->frame().height() - title->frame().height() - 8);
    // The prompt moved up to where the title was (frames are bottom-up: bottom() is the top edge).
    EXPECT_EQ(noTitle.window()->contentView()->frame().height() -
                  noTitle.controller->promptView()->frame().bottom(),
              both.window()->contentView()->frame().height() - title->frame().bottom());
    const double longHeight = longPrompt.controller->promptView()->frame().height();
    EXPECT_GT(longHeight, prompt->frame().height());
    EXPECT_EQ(longPrompt.window()->frame().height(),
              both.window()->frame().height() + longHeight - prompt->frame().height());
    // Rows keep their distance from the buttons whatever the prompt.
    const auto rowToButton = [](const Prompt& p)
    { return p.controller->controlForVariable(0)->frame().top() - p.MadeButton(0)->frame().bottom(); };
    EXPECT_EQ(rowToButton(both), rowToButton(longPrompt));
    EXPECT_EQ(rowToButton(both), rowToButton(noTitle));
}

} // namespace PromptForUserInputWindowTests
