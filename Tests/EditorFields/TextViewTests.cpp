// The change-reporting text view driven as a user drives it, and the styled-text conversion it
// rests on.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/CompletionPopup.h"
#include "EditorFields/FieldKindDisplay.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "EditorKit/EditorWindow.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace TextViewTests
{
class Delegate : public ActionOnChangeTextViewDelegate
{
public:
    int changes = 0;
    std::optional<bool> enter;
    std::optional<bool> optionReturn;
    void doTextChanged(ActionOnChangeTextView*) override { ++changes; }
    std::optional<bool> doEnterKey(ActionOnChangeTextView*) override { return enter; }
    std::optional<bool> insertOptionReturnKey(ActionOnChangeTextView*) override { return optionReturn; }
};

class TextViewTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        view = new ActionOnChangeTextView(QRectF(10, 100, 280, 60));
        other = new ActionOnChangeTextView(QRectF(10, 20, 280, 60));
        window->contentView()->addSubview(view);
        window->contentView()->addSubview(other);
        view->setDelegate(&delegate);
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
        ASSERT_TRUE(window->makeFirstResponder(view));
    }
    QPlainTextEdit* edit() const { return view->textEdit(); }

    ActionOnChangeTextView* view = nullptr;
    ActionOnChangeTextView* other = nullptr;
    Delegate delegate;
};

TEST_F(TextViewTest, ReportsTypingButNotTextSetByProgram)
{
    view->setActionStringValue("set");
    view->setActionAttributedStringValue(QVStyledText("styled"));
    view->setActionIsAttributed(false);
    EXPECT_EQ(delegate.changes, 0);
    edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit(), "ab");
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_EQ(view->actionStringValue(), "styledab");

    // A hidden view reports nothing.
    view->hide();
    edit()->insertPlainText("x");
    EXPECT_EQ(delegate.changes, 2);
}

TEST_F(TextViewTest, ATextTooLongToEditIsShownCutReadOnlyAndKeptWhole)
{
    const QString huge = QStringLiteral("Head") + QString(ActionOnChangeTextView::kMaximumEditableLength, u'x');
    view->setActionStringValue(huge);
    EXPECT_TRUE(edit()->isReadOnly());
    EXPECT_LT(edit()->toPlainText().size(), 2100);
    EXPECT_TRUE(edit()->toPlainText().startsWith(QStringLiteral("Headxx")));
    // Whatever asks the view for its value gets the whole text, not the part shown.
    EXPECT_EQ(view->actionStringValue(), huge);
    edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit(), "ab");
    EXPECT_EQ(view->actionStringValue(), huge);
    EXPECT_EQ(delegate.changes, 0);

    // A text of an editable length makes the view editable again.
    view->setActionStringValue(QStringLiteral("short"));
    EXPECT_FALSE(edit()->isReadOnly());
    edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit(), "er");
    EXPECT_EQ(view->actionStringValue(), QStringLiteral("shorter"));

    // Styled text set after a long plain one is the view's value, and editable.
    view->setActionStringValue(huge);
    view->setActionAttributedStringValue(QVStyledText("styled"));
    EXPECT_EQ(view->actionStringValue(), QStringLiteral("styled"));
    EXPECT_FALSE(edit()->isReadOnly());

    // A view read-only for its own reasons stays so.
    edit()->setReadOnly(true);
    view->setActionStringValue(huge);
    view->setActionStringValue(QStringLiteral("short"));
    EXPECT_TRUE(edit()->isReadOnly());
}

TEST_F(TextViewTest, OptionReturnAndKeypadEnterGoToTheDelegate)
{
    const struct
    {
        const char* what;
        std::optional<bool> answer;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {"delegate true", true, Qt::AltModifier, "x¬\n"},
        {"delegate false", false, Qt::AltModifier, "x\n"},
        {"not implemented", std::nullopt, Qt::AltModifier, "x\n"},
        {"with shift", true, Qt::AltModifier | Qt::ShiftModifier, "x\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        view->setActionStringValue("x");
        edit()->moveCursor(QTextCursor::End);
        delegate.optionReturn = c.answer;
        QTest::keyClick(edit(), Qt::Key_Return, c.modifiers);
        EXPECT_EQ(view->actionStringValue(), QString::fromUtf8(c.text));
    }

    view->setActionStringValue("y");
    edit()->moveCursor(QTextCursor::End);
    delegate.enter = true;
    QTest::keyClick(edit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view->actionStringValue(), "y");
    delegate.enter = false;
    QTest::keyClick(edit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view->actionStringValue(), "y\n");
}

TEST_F(TextViewTest, StyledModeOffDropsTheStylingOnKeepsTheText)
{
    QVTextAttributes bold;
    bold.bold = true;
    bold.fontFamily = "DejaVu Serif";
    bold.fontSize = 20;
    bold.foreground = QVTextColor::RGB(200, 0, 0);
    const QVStyledText styled = QVStyledText::FromRuns("plain bold", {{6, 4, bold}});
    view->setActionAttributedStringValue(styled);
    EXPECT_TRUE(view->actionIsAttributed());
    EXPECT_TRUE(view->isRichText());
    EXPECT_EQ(view->actionAttributedStringValue().AttributesAt(7), bold);

    view->setActionIsAttributed(false);
    EXPECT_FALSE(view->actionIsAttributed());
    const QVStyledText plain = view->actionAttributedStringValue();
    EXPECT_EQ(plain.String(), "plain bold");
    const QVTextAttributes defaults = ActionOnChangeTextView::DefaultTextFieldFormat().AttributesAt(0);
    for (qsizetype i = 0; i < plain.Length(); ++i)
    {
        EXPECT_FALSE(plain.AttributesAt(i).bold);
        EXPECT_FALSE(plain.AttributesAt(i).foreground);
        EXPECT_EQ(plain.AttributesAt(i).fontFamily, defaults.fontFamily);
    }

    view->setActionIsAttributed(true);
    EXPECT_EQ(view->actionAttributedStringValue(), plain);
    EXPECT_TRUE(view->actionIsAttributed());
    EXPECT_EQ(delegate.changes, 0);
}

TEST_F(TextViewTest, AProgramReplacementKeepsTheSelectionWithinTheNewText)
{
    view->setPreserveSelectedRange(true);
    view->setActionStringValue("0123456789abcdefghijklmnop");
    view->setSelectedRange({10, 10});
    view->setActionStringValue("fifteen chars!!");
    EXPECT_EQ(view->selectedRange(), QVRange(10, 5));
    view->setSelectedRange({20, 3});
    view->setActionStringValue("short");
    EXPECT_EQ(view->selectedRange(), QVRange(5, 0));
}

TEST_F(TextViewTest, TheBadgeLivesWhileFocusedAndTheCaretEndsAtTheEnd)
{
    view->setCompletionFieldKind(Completions::kFieldKindVariable);
    ASSERT_TRUE(window->makeFirstResponder(other));
    EXPECT_EQ(view->fieldKindDisplay(), nullptr);
    ASSERT_TRUE(window->makeFirstResponder(view));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return view->fieldKindDisplay() != nullptr; }));
    EXPECT_EQ(view->fieldKindDisplay()->geometry(), view->rect().adjusted(2, 2, -2, -2));

    view->setActionStringValue("some text");
    view->setSelectedRange({2, 3});
    ASSERT_TRUE(window->makeFirstResponder(other));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return view->fieldKindDisplay() == nullptr; }));
    EXPECT_EQ(view->selectedRange(), QVRange(9, 0));
}

TEST_F(TextViewTest, PasteIsOfferedToTheMacroWindowFirst)
{
    QApplication::clipboard()->setText("pasted");
    QObject* offered = nullptr;
    bool take = true;
    EditorWindow::SetTryPasteForViewHook([&](QObject* target) {
        offered = target;
        return take;
    });
    QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(offered, view);
    EXPECT_EQ(view->actionStringValue(), "");
    take = false;
    QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->actionStringValue(), "pasted");
    // Every key of the theme's paste goes the same way; a plain letter does not.
    take = true;
    offered = nullptr;
    QTest::keyClick(edit(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(offered, view);
    offered = nullptr;
    QTest::keyClick(edit(), Qt::Key_V);
    EXPECT_EQ(offered, nullptr);
    EXPECT_EQ(view->actionStringValue(), "pastedv");
    EditorWindow::SetTryPasteForViewHook(nullptr);
    EXPECT_FALSE(EditorWindow::TryPasteForView(view));
}

TEST_F(TextViewTest, CompletesByKindAndReopensAfterAVariableToken)
{
    ScopedAutomaticCompletion on(true);
    view->setCompletionFieldKind(Completions::kFieldKindToken);
    QTest::keyClicks(edit(), "Hi %Cu");
    ASSERT_TRUE(view->completionTimerRunning());
    testClock().Advance(2.0);
    ASSERT_TRUE(WaitForPopup(view->completionPopup()));
    EXPECT_EQ(view->completionPopup()->Entries(), (QStringList{"%CurrentTime%", "%CurrentUser%"}));
    view->completionPopup()->Close();

    view->setActionStringValue("");
    QTest::keyClicks(edit(), "%Var");
    QTest::keyClick(edit(), Qt::Key_Escape, Qt::AltModifier);
    ASSERT_TRUE(WaitForPopup(view->completionPopup()));
    QAbstractItemView* list = view->completionPopup()->completer()->popup();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !view->completionPopup()->IsOpen(); }));
    EXPECT_EQ(view->actionStringValue(), "%Variable%");
    // Any movement but a cancel opens it again in a text view.
    EXPECT_TRUE(view->completionTimerRunning());
}

TEST_F(TextViewTest, TheContainerGrowsToTheNeededHeight)
{
    auto* container = new ScrollContainerWithFocusRing(QRectF(10, 10, 200, 30));
    auto* scroll = new QVScrollView(QRectF(0, 0, 200, 30));
    container->addSubview(scroll);
    auto* grown = new ActionOnChangeTextView(QRectF(0, 0, 200, 30));
    scroll->setDocumentView(grown);
    window->contentView()->addSubview(container);
    ASSERT_EQ(grown->focusRingContainer(), container);
    grown->setActionStringValue(QString("line\n").repeated(3));
    grown->setMaximumResizeHeight(400);
    const double needed = std::round(grown->minSizeForContent().height());
    EXPECT_EQ(container->frame().height(), needed);
    grown->setActionStringValue("x");
    EXPECT_EQ(container->frame().height(), needed) << "the container never shrinks";
    grown->setActionStringValue(QString("line\n").repeated(60));
    EXPECT_EQ(container->frame().height(), 400);
}

TEST(StyledTextDocument, RoundTripsFontsTraitsColoursAndAttachments)
{
    QVTextAttributes serif;
    serif.fontFamily = "DejaVu Serif";
    serif.fontSize = 18;
    QVTextAttributes traits;
    traits.bold = true;
    traits.italic = true;
    traits.underline = true;
    QVTextAttributes colours;
    colours.foreground = QVTextColor::RGB(10, 20, 30, 0.5f);
    colours.background = QVTextColor::Label();
    QVTextAttributes attachment;
    auto file = std::make_shared<QVTextAttachment>();
    file->fileName = "note.txt";
    file->fileContents = "contents";
    attachment.attachment = file;
    const QString text = QString("serif bold colours ") + QChar(kQVAttachmentCharacter) + "\nnext line";
    const QVStyledText styled =
        QVStyledText::FromRuns(text, {{0, 6, serif}, {6, 5, traits}, {11, 8, colours}, {19, 1, attachment}, {20, 1, attachment}});
    QTextDocument document;
    QVStyledTextDocument::SetDocument(document, styled);
    EXPECT_EQ(document.toPlainText(), text);
    const QVStyledText back = QVStyledTextDocument::FromDocument(document);
    EXPECT_EQ(back.String(), styled.String());
    EXPECT_EQ(back.Runs(), styled.Runs());
    EXPECT_EQ(back, styled);

    // A colour changed in the document comes back as the colour shown.
    QTextCursor cursor(&document);
    cursor.setPosition(11);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    cursor.mergeCharFormat(red);
    EXPECT_EQ(QVStyledTextDocument::FromDocument(document).AttributesAt(11).foreground, QVTextColor::RGB(255, 0, 0));
}

} // namespace TextViewTests
