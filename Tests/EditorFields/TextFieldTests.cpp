// The change-reporting text field driven as a user drives it: typing, pasting, the completion
// timer on the test clock, the completion list and its closing keys, growth, modifier glyphs.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "EditorFields/ActionOnChangeSecureTextField.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/CompletionPopup.h"
#include "EditorFields/HeightResizingTextField.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace TextFieldTests
{
class TextFieldTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        field = new ActionOnChangeTextField(QRectF(10, 60, 260, 24));
        other = new ActionOnChangeTextField(QRectF(10, 20, 260, 24));
        window->contentView()->addSubview(field);
        window->contentView()->addSubview(other);
        field->setTarget(&recorder);
        field->setAction("changed:");
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
        ASSERT_TRUE(window->makeFirstResponder(field));
    }

    ActionOnChangeTextField* field = nullptr;
    ActionOnChangeTextField* other = nullptr;
};

TEST_F(TextFieldTest, ReportsOnlyRealChangesOfTheText)
{
    field->setStringValue("abc");
    EXPECT_TRUE(recorder.values.empty());
    // The same text typed back over itself: the text did not change.
    field->lineEdit()->setSelection(2, 1);
    QTest::keyClicks(field->lineEdit(), "c");
    EXPECT_EQ(field->stringValue(), "abc");
    EXPECT_TRUE(recorder.values.empty());

    QTest::keyClick(field->lineEdit(), Qt::Key_D);
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(recorder.values, (QStringList{"abcd", "abc"}));

    // Ending the edit reports nothing of its own.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(window->makeFirstResponder(other));
    EXPECT_EQ(recorder.values.size(), 2);

    // A field that was never set reports its first change even when empty before.
    auto* fresh = new ActionOnChangeTextField(QRectF(10, 100, 100, 24));
    window->contentView()->addSubview(fresh);
    fresh->setTarget(&recorder);
    fresh->setAction("changed:");
    fresh->doTextChangedAction();
    EXPECT_EQ(recorder.values.size(), 3);
}

TEST_F(TextFieldTest, PastedControlCharactersNeverReachTheValue)
{
    QApplication::clipboard()->setText(QString::fromUtf16(u"a\u000Cb") + QChar(0) + QString("c\td"));
    QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->stringValue(), "abc\td");
    ASSERT_EQ(recorder.values.size(), 1);
    EXPECT_EQ(recorder.values[0], "abc\td");

    field->setStringValue(QString::fromUtf16(u"x\u0001y\u001Fz\r\n"));
    EXPECT_EQ(field->stringValue(), "xyz\r\n");
}

TEST_F(TextFieldTest, TheCompletionTimerFollowsTypingAndTheCaret)
{
    ScopedAutomaticCompletion on(true);
    const struct
    {
        Completions::FieldKind kind;
        bool timer;
    } cases[] = {
        {Completions::kFieldKindNone, false},
        {Completions::kFieldKindToken, true},
        {Completions::kFieldKindUnset, true},
        {Completions::kFieldKindVariable, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        field->setCompletionFieldKind(c.kind);
        field->setStringValue("Hello ");
        field->lineEdit()->end(false);
        QTest::keyClicks(field->lineEdit(), "%Cu");
        EXPECT_EQ(field->completionTimerRunning(), c.timer);
        field->stopCompletionTimer();
    }

    // The timer waits two seconds after the last keystroke, then opens the list.
    field->setCompletionFieldKind(Completions::kFieldKindToken);
    field->setStringValue("Hello ");
    field->lineEdit()->end(false);
    QTest::keyClicks(field->lineEdit(), "%Cu");
    testClock().Advance(1.9);
    QTest::keyClick(field->lineEdit(), Qt::Key_R);
    testClock().Advance(1.9);
    EXPECT_FALSE(field->completionPopup()->IsOpen());
    testClock().Advance(0.2);
    ASSERT_TRUE(WaitForPopup(field->completionPopup()));
    EXPECT_EQ(field->completionPopup()->Entries(), (QStringList{"%CurrentTime%", "%CurrentUser%"}));
    field->completionPopup()->Close();

    // Moving the caret away cancels it.
    QTest::keyClick(field->lineEdit(), Qt::Key_E);
    ASSERT_TRUE(field->completionTimerRunning());
    QTest::keyClick(field->lineEdit(), Qt::Key_Left);
    EXPECT_FALSE(field->completionTimerRunning());

    // Replacing a selection starts no timer.
    field->lineEdit()->setSelection(0, 2);
    QTest::keyClick(field->lineEdit(), Qt::Key_X);
    EXPECT_FALSE(field->completionTimerRunning());
}

TEST_F(TextFieldTest, WithAutomaticCompletionOffTheTimerFiresAndShowsNothing)
{
    ScopedAutomaticCompletion off(false);
    field->setCompletionFieldKind(Completions::kFieldKindToken);
    QTest::keyClicks(field->lineEdit(), "%Cur");
    ASSERT_TRUE(field->completionTimerRunning());
    testClock().Advance(2.1);
    EXPECT_FALSE(field->completionTimerRunning());
    QApplication::processEvents();
    EXPECT_FALSE(field->completionPopup()->IsOpen());

    // Option-Escape asks for the list all the same.
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape, Qt::AltModifier);
    ASSERT_TRUE(WaitForPopup(field->completionPopup()));
    EXPECT_EQ(field->completionPopup()->Entries(), (QStringList{"%CurrentTime%", "%CurrentUser%"}));
}

TEST_F(TextFieldTest, AChosenVariableTokenOpensTheListAgainOnlyAfterReturnOrTab)
{
    ScopedAutomaticCompletion on(true);
    field->setCompletionFieldKind(Completions::kFieldKindToken);
    const struct
    {
        const char* how;
        bool again;
    } cases[] = {{"return", true}, {"tab", true}, {"click", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        field->setStringValue("");
        ASSERT_TRUE(window->makeFirstResponder(field));
        QTest::keyClicks(field->lineEdit(), "%Var");
        QTest::keyClick(field->lineEdit(), Qt::Key_Escape, Qt::AltModifier);
        CompletionPopup* popup = field->completionPopup();
        ASSERT_TRUE(WaitForPopup(popup));
        ASSERT_EQ(popup->Entries(), (QStringList{"%Variable%", "%Variable%VarName%"}));
        QAbstractItemView* list = popup->completer()->popup();
        list->setCurrentIndex(list->model()->index(0, 0));
        if (QString(c.how) == "return")
            QTest::keyClick(list, Qt::Key_Return);
        else if (QString(c.how) == "tab")
            QTest::keyClick(list, Qt::Key_Tab);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !popup->IsOpen(); }, 5));
        EXPECT_EQ(field->stringValue(), "%Variable%");
        EXPECT_EQ(recorder.values.last(), "%Variable%");
        EXPECT_EQ(field->completionTimerRunning(), c.again);
        testClock().Advance(0.001);
        if (c.again)
        {
            ASSERT_TRUE(WaitForPopup(popup));
            EXPECT_EQ(popup->Entries(), (QStringList{"%Variable%Counter%", "%Variable%Counter 2%", "%Variable%My Var%"}));
            popup->Close();
        }
        else
        {
            QApplication::processEvents();
            EXPECT_FALSE(popup->IsOpen());
        }
    }
}

TEST_F(TextFieldTest, GrowsToItsLimitAndNeverShrinks)
{
    auto* fixed = new ActionOnChangeTextField(QRectF(10, 100, 120, 22));
    window->contentView()->addSubview(fixed);
    fixed->setStringValue(QString("word ").repeated(40));
    fixed->adjustFrameSize();
    EXPECT_EQ(fixed->frame().height(), 22) << "a limit of 0 never resizes";

    auto* growing = new ActionOnChangeTextField(QRectF(10, 130, 120, 22));
    window->contentView()->addSubview(growing);
    growing->setMaximumResizeHeight(100);
    ASSERT_TRUE(growing->wrapsAsParagraph());
    growing->setStringValue("two words");
    growing->adjustFrameSize();
    const double oneLine = growing->frame().height();
    EXPECT_LT(oneLine, 100);
    growing->setStringValue(QString("word ").repeated(60));
    ASSERT_GT(qvr::minSizeForContent(growing).height(), 140);
    growing->adjustFrameSize();
    EXPECT_EQ(growing->frame().height(), 100);
    growing->setStringValue("short");
    growing->adjustFrameSize();
    EXPECT_EQ(growing->frame().height(), 100);

    // Return ends the edit in the wrapping field too; the text stays one paragraph.
    ASSERT_TRUE(window->makeFirstResponder(growing));
    growing->setTarget(&recorder);
    growing->setAction("changed:");
    growing->paragraphEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(growing->paragraphEdit(), "er");
    QTest::keyClick(growing->paragraphEdit(), Qt::Key_Return);
    EXPECT_EQ(growing->stringValue(), "shorter");
    EXPECT_EQ(recorder.values, (QStringList{"shorte", "shorter"}));

    ScopedLogPreferences log({});
    growing->setMaximumResizeHeight(50);
    EXPECT_EQ(log.Lines().filter("Assertion Failed: height > 0 && i_maximumResizeHeight == 0").size(), 1);
}

TEST_F(TextFieldTest, AHeightResizingFieldFollowsItsTextBothWays)
{
    auto* resizing = new HeightResizingTextField(QRectF(10, 100, 120, 22));
    window->contentView()->addSubview(resizing);
    resizing->setTag(2);
    resizing->awakeFromNib();
    ASSERT_TRUE(resizing->shouldAdjustFrameOnTextChange());
    ASSERT_FALSE(resizing->shouldAdjustFrameOnFrameChange());
    resizing->setStringValue(QString("word ").repeated(30));
    const double tall = resizing->frame().height();
    EXPECT_NEAR(tall, int(qvr::minSizeForContent(resizing).height()), 0.5);
    EXPECT_GT(tall, 60);
    resizing->setStringValue("one");
    EXPECT_LT(resizing->frame().height(), tall);

    // Less than a quarter point off: the frame stays.
    const QRectF frame = resizing->frame();
    resizing->setFrame(QRectF(frame.topLeft(), QSizeF(frame.width(), qvr::minSizeForContent(resizing).height() + 0.2)));
    resizing->adjustFrameSize(false);
    EXPECT_NEAR(resizing->frame().height(), qvr::minSizeForContent(resizing).height() + 0.2, 0.01);
}

TEST_F(TextFieldTest, TheSecureFieldReportsEveryChange)
{
    auto* secure = new ActionOnChangeSecureTextField(QRectF(10, 100, 120, 22));
    window->contentView()->addSubview(secure);
    secure->setTarget(&recorder);
    secure->setAction("changed:");
    secure->setStringValue("pw");
    ASSERT_TRUE(window->makeFirstResponder(secure));
    secure->lineEdit()->end(false);
    QTest::keyClicks(secure->lineEdit(), "xy");
    EXPECT_EQ(recorder.values, (QStringList{"pwx", "pwxy"}));
    EXPECT_EQ(secure->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(TextFieldTest, ATappedModifierTypesItsGlyph)
{
    field->setSupportInsertingModifiers(true);
    field->setStringValue("a");
    field->lineEdit()->end(false);
    const auto tap = [&](Qt::Key key, Qt::KeyboardModifier modifier, double hold) {
        QTest::keyPress(field->lineEdit(), key, modifier);
        testClock().Advance(hold);
        QTest::keyRelease(field->lineEdit(), key, Qt::NoModifier);
    };
    testClock().Advance(1);
    tap(Qt::Key_Alt, Qt::AltModifier, 0.1);
    EXPECT_EQ(field->stringValue(), "a⌥");
    EXPECT_EQ(recorder.values, (QStringList{"a⌥"}));

    // Held half a second; command then shift; with a selection: nothing.
    tap(Qt::Key_Shift, Qt::ShiftModifier, 0.5);
    QTest::keyPress(field->lineEdit(), Qt::Key_Control, Qt::ControlModifier);
    testClock().Advance(0.05);
    QTest::keyPress(field->lineEdit(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    testClock().Advance(0.05);
    QTest::keyRelease(field->lineEdit(), Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(field->lineEdit(), Qt::Key_Control, Qt::NoModifier);
    field->lineEdit()->selectAll();
    tap(Qt::Key_Alt, Qt::AltModifier, 0.1);
    EXPECT_EQ(field->stringValue(), "a⌥");
    EXPECT_EQ(recorder.values.size(), 1);

    // A field that does not offer it types nothing.
    field->setSupportInsertingModifiers(false);
    field->lineEdit()->end(false);
    tap(Qt::Key_Alt, Qt::AltModifier, 0.1);
    EXPECT_EQ(field->stringValue(), "a⌥");
}

TEST_F(TextFieldTest, KindsComeFromTheLayoutString)
{
    field->setProperty("completionFieldKindAsString", "TokenPath");
    EXPECT_EQ(field->completionFieldKind(), Completions::kFieldKindTokenPath);
    EXPECT_EQ(field->property("completionFieldKindAsString").toString(), "TokenPath");
}

} // namespace TextFieldTests
