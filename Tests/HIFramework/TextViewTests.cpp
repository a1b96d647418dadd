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
