// The feedback window and the crash-report dialog driven by keyboard as a user drives them: Send
// waits for an edited message and a plausible address, and the dialog's answer carries the
// address typed and the "remember" box.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "Feedback/FeedbackWindowController.h"
#include "Feedback/QVDiagnosticsWindowController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "LoopbackDataServer.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{

// Moves the keyboard focus with Tab (or Shift+Tab) until it is in `target`.
bool TabTo(QWidget* target, bool backwards = false)
{
    for (int i = 0; i < 12; ++i)
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == target || target->isAncestorOf(focus)))
            return true;
        if (!focus)
            return false;
        QTest::keyClick(focus, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

TEST(FeedbackWindow, LayoutsPassTheLint)
{
    FeedbackWindowController::InstallClasses();
    QVDiagnosticsWindowController::InstallClasses();
    for (const char* name : {"FeedbackWindow", "QVDiagnosticsWindow"})
    {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(":/Editor/Layouts/%1.json").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QVLayoutLoader::Lint(QLatin1String(name), file.readAll()).join('\n').toStdString(), "");
    }
}

TEST(FeedbackWindow, EmailAddressesNeedALetterOrDigitAtEachEnd)
{
    const std::pair<const char*, bool> cases[] = {
        {"a@b", true},     {"a@b.", false},      {"john.doe@example.com", true}, {"@b", false},
        {"a@", false},     {".a@b", false},      {"a b@c", true},                {"", false},
        {"a@b@c", true},   {"a.@b", false},
    };
    for (const auto& [email, valid] : cases)
    {
        SCOPED_TRACE(email);
        EXPECT_EQ(FeedbackWindowController::IsPlausibleEmail(QString::fromUtf8(email)), valid);
    }
}

TEST(FeedbackWindow, SendWaitsForAnEditedMessageAndPostsWhatWasTyped)
{
    TestSupport::DataServer server;
    server.Serve(QStringLiteral("/action/qvfeedback"), "ok");
    QVPreferences::Set(QVPreferences::kMakerWebAddressID, server.Origin());
    FeedbackWindowController::showFeedbackWindow();
    FeedbackWindowController* controller = FeedbackWindowController::Shown();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
    EXPECT_TRUE(FeedbackWindowController::isFeedbackWindowFront());
    // The address field has the keyboard; the message holds the postscript.
    EXPECT_TRUE(controller->emailField()->lineEdit()->hasFocus());
    EXPECT_TRUE(controller->messageView()->string().contains(QStringLiteral("Quavrel ")));
    EXPECT_FALSE(controller->emailField()->lineEdit()->accessibleName().isEmpty());

    QTest::keyClicks(controller->emailField()->lineEdit(), QStringLiteral("a@b"));
    EXPECT_FALSE(controller->sendButton()->isEnabled()) << "the message is unedited";
    QTest::keyClick(controller->emailField()->lineEdit(), Qt::Key_Tab);
    QTest::keyClicks(controller->titleField()->lineEdit(), QStringLiteral("Hello"));
    controller->messageView()->textEdit()->setFocus();
    QTest::keyClicks(controller->messageView()->textEdit(), QStringLiteral("It works"));
    EXPECT_TRUE(controller->sendButton()->isEnabled());
    QTest::keyClick(controller->emailField()->lineEdit(), Qt::Key_Period);
    EXPECT_FALSE(controller->sendButton()->isEnabled()) << "a@b. is no address";
    QTest::keyClick(controller->emailField()->lineEdit(), Qt::Key_Backspace);
    ASSERT_TRUE(controller->sendButton()->isEnabled());

    controller->emailField()->lineEdit()->setFocus();
    ASSERT_TRUE(TabTo(controller->sendButton(), true));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return server.Requests(QStringLiteral("/action/qvfeedback")) == 1; }));
    const QByteArray body = server.Requested().back().body;
    EXPECT_TRUE(body.startsWith("email=a%40b&subject=Hello&feedback=Your%20message%0AIt%20works%0A")) << body.toStdString();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !FeedbackWindowController::Shown(); }));
}

TEST(DiagnosticsWindow, TheAnswerCarriesTheAddressAndTheRememberBox)
{
    std::optional<QVDiagnostics::Answer> answer;
    QVDiagnosticsWindowController::Ask({QStringLiteral("/r/one.crash"), QStringLiteral("/r/two.crash")},
                                       QStringLiteral("old@x"), [&](const QVDiagnostics::Answer& a) { answer = a; });
    QVDiagnosticsWindowController* controller = QVDiagnosticsWindowController::Shown();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
    EXPECT_EQ(controller->sendButton()->title(), QStringLiteral("Send Reports"));
    EXPECT_EQ(controller->emailField()->stringValue(), QStringLiteral("old@x"));
    controller->emailField()->lineEdit()->setFocus();
    controller->emailField()->lineEdit()->selectAll();
    QTest::keyClicks(controller->emailField()->lineEdit(), QStringLiteral("new@x"));
    QTest::keyClick(controller->emailField()->lineEdit(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(controller->notAgainCheckbox()->state(), 1);
    ASSERT_TRUE(TabTo(controller->sendButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->result, QVDiagnosticsWindowResult::kSend);
    EXPECT_EQ(answer->email, QStringLiteral("new@x"));
    EXPECT_TRUE(answer->notAgain);

    // Closing the window is Ignore; one report has its own title.
    answer.reset();
    QVDiagnosticsWindowController::Ask({QStringLiteral("/r/one.crash")}, QString(),
                                       [&](const QVDiagnostics::Answer& a) { answer = a; });
    controller = QVDiagnosticsWindowController::Shown();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->sendButton()->title(), QStringLiteral("Send Report"));
    controller->window()->performClose(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->result, QVDiagnosticsWindowResult::kIgnore);
    EXPECT_FALSE(answer->notAgain);
}

} // namespace
