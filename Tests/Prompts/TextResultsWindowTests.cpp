// The text results window: the keys that close it, its title and saved frame, plain text in the
// fixed-pitch font following the user's text size while styled text keeps its styles, the light
// background a coloured text needs in dark mode, and the cut of a runaway result.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Defines/LargeText.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Prompts/QVEngineWindows.h"
#include "Prompts/TextResultsWindowController.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace
{
TextResultsWindowController* Open(const QString& text)
{
    QVResult<TextResultsWindowController*> shown =
        TextResultsWindowController::DisplayWithTitle(QStringLiteral("Results"), text);
    return shown ? *shown : nullptr;
}

void CloseAndWait(TextResultsWindowController* controller)
{
    QPointer<TextResultsWindowController> held(controller);
    if (held)
        held->closeWindow();
    RunMainLoopUntil([&] { return held.isNull(); }, 5);
}

QVStyledText RedText(const QString& text)
{
    QVStyledText styled;
    QVTextAttributes attributes;
    attributes.foreground = QVTextColor::RGB(255, 0, 0);
    styled.Append(text, attributes);
    return styled;
}
} // namespace

TEST(TextResultsWindow, ReturnEnterAndEscapeCloseItAndOtherKeysDoNot)
{
    const struct
    {
        Qt::Key key;
        bool closes;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, true}, {Qt::Key_A, false},
                 {Qt::Key_Down, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QTest::toString(c.key));
        QPointer<TextResultsWindowController> controller = Open(QStringLiteral("one\ntwo"));
        ASSERT_TRUE(controller);
        QPointer<QVWindow> window = controller->window();
        ASSERT_TRUE(RunMainLoopUntil([&] { return window->isVisible(); }, 5));
        QTest::keyClick(controller->textView()->textEdit(), c.key);
        if (c.closes)
        {
            EXPECT_TRUE(RunMainLoopUntil([&] { return controller.isNull(); }, 5));
            EXPECT_TRUE(window.isNull() || !window->isVisible());
        }
        else
        {
            EXPECT_TRUE(controller && !controller->IsClosing());
            EXPECT_TRUE(window->isVisible());
            CloseAndWait(controller);
        }
    }
}

TEST(TextResultsWindow, TitleFrameAndEachResultInAWindowOfItsOwn)
{
    TextResultsWindowController* first = Open(QStringLiteral("a"));
    TextResultsWindowController* second = Open(QStringLiteral("b"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->window(), second->window());
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Quavrel - Results"));
    EXPECT_EQ(qvr::windowControllersWithClass(TextResultsWindowController::staticMetaObject).size(), 2u);
    CloseAndWait(first);
    CloseAndWait(second);
    EXPECT_TRUE(QVPreferences::GetDictionary(
                    {QString::fromLatin1(QVPreferences::kEngineDomain), QStringLiteral("TextResultsWindow")})
                    .has_value());
}

TEST(TextResultsWindow, PlainFontFollowsTheTextSizeAndStyledTextKeepsItsStyles)
{
    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(11));
    TextResultsWindowController* plain = Open(QStringLiteral("plain"));
    QVResult<TextResultsWindowController*> styledShown =
        TextResultsWindowController::DisplayWithTitle(QStringLiteral("Results"), RedText(QStringLiteral("red")));
    ASSERT_TRUE(plain && styledShown);
    TextResultsWindowController* styled = *styledShown;
    QTextEdit* plainEdit = plain->textView()->textEdit();
    EXPECT_TRUE(plain->ShowsPlainText());
    EXPECT_FALSE(styled->ShowsPlainText());
    EXPECT_EQ(plainEdit->document()->defaultFont().pointSizeF(), 12.0);
    EXPECT_EQ(plainEdit->document()->defaultFont().family(), TextResultsWindowController::PlainFont().family());
    const double styledSize = styled->textView()->textEdit()->document()->defaultFont().pointSizeF();

    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(22));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LargeTextChanged"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return plainEdit->document()->defaultFont().pointSizeF() == 24.0; }, 5));
    EXPECT_EQ(styled->textView()->textEdit()->document()->defaultFont().pointSizeF(), styledSize);
    const QVStyledText back = QVStyledTextDocument::FromDocument(*styled->textView()->textEdit()->document());
    EXPECT_EQ(back.String(), QStringLiteral("red"));
    EXPECT_EQ(back.AttributesAt(0).foreground, QVTextColor::RGB(255, 0, 0));

    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(11));
    CloseAndWait(plain);
    CloseAndWait(styled);
}

TEST(TextResultsWindow, ARunawayResultIsCutWithAnEllipsisLine)
{
    // Lines of 64, so that laying the text out stays quick.
    const QString line = QString(63, QLatin1Char('x')) + QLatin1Char('\n');
    const QString huge = line.repeated(TextResultsWindowController::kMaximumLength / line.size() + 1);
    TextResultsWindowController* controller = Open(huge);
    ASSERT_TRUE(controller);
    const QString shown = controller->textView()->textEdit()->toPlainText();
    EXPECT_EQ(shown.size(), TextResultsWindowController::kMaximumLength + 2);
    EXPECT_EQ(shown.left(64), line);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\n\u2026")));
    CloseAndWait(controller);
}

TEST(TextResultsWindow, TheEngineWindowsShowDisplayResultsInTheWindow)
{
    QVEngineWindows windows;
    ASSERT_TRUE(windows.DisplayTextResults(QStringLiteral("Results"), QVStyledText::FromPlain(QStringLiteral("hi"))));
    TextResultsWindowController* controller = qvr::windowControllerWithClass<TextResultsWindowController>();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->ShowsPlainText());
    EXPECT_EQ(controller->textView()->textEdit()->toPlainText(), QStringLiteral("hi"));
    CloseAndWait(controller);
}
