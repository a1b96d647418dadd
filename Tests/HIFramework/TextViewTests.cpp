// The text view reports the user's edits, and only those: text set by program, a new font and a
// new margin (which the editor inside reports as text changes) say nothing.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"

TEST(TextView, OnlyTheUsersEditsAreReportedAsTextChanges)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    auto* view = new QVTextView(QRectF(10, 10, 200, 30));
    window.contentView()->addSubview(view);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    int changes = 0;
    QObject::connect(view, &QVTextView::textDidChange, [&] { ++changes; });

    view->setString(QStringLiteral("set"));
    QFont font = view->textEdit()->font();
    font.setPixelSize(21);
    view->textEdit()->setFont(font);
    view->textEdit()->document()->setDocumentMargin(7);
    EXPECT_EQ(changes, 0);

    view->textEdit()->setFocus();
    view->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->textEdit(), QStringLiteral("ab"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(view->string(), QStringLiteral("setab"));
}

TEST(TextView, AChangeIsToldFromANewFormatByItsCharacters)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    auto* view = new QVTextView(QRectF(10, 10, 200, 60));
    window.contentView()->addSubview(view);
    int changes = 0;
    QObject::connect(view, &QVTextView::textDidChange, [&] { ++changes; });
    view->setString(QStringLiteral("one two\nthree"));
    QPlainTextEdit* edit = view->textEdit();
    const auto select = [edit](int from, int to) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor;
    };
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int reports;
        QString text;
    };
    const Case cases[] = {
        {"bold over a word", [&] {
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             select(4, 7).mergeCharFormat(bold);
         }, 0, "one two\nthree"},
        {"the same characters over themselves", [&] { select(0, 3).insertText(QStringLiteral("one")); }, 0,
         "one two\nthree"},
        {"one character over another", [&] { select(4, 5).insertText(QStringLiteral("T")); }, 1, "one Two\nthree"},
        {"a line break over a space", [&] { select(3, 4).insertText(QStringLiteral("\n")); }, 1, "one\nTwo\nthree"},
        {"undone", [&] { edit->undo(); }, 1, "one Two\nthree"},
        {"one character over itself", [&] { select(4, 5).insertText(QStringLiteral("T")); }, 0, "one Two\nthree"},
        {"a line break over itself", [&] { select(7, 8).insertText(QStringLiteral("\n")); }, 0, "one Two\nthree"},
        {"a line break over a letter", [&] { select(8, 9).insertText(QStringLiteral("\n")); }, 1,
         "one Two\n\nhree"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        changes = 0;
        c.change();
        EXPECT_EQ(changes, c.reports);
        EXPECT_EQ(view->string(), c.text);
    }
}
