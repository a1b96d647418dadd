// Feedback and crash reports in the editor program started as a user starts it, with the maker's
// site at a loopback server: a report left by a program that crashed (SIGSEGV from outside) is
// offered at the next start and, sent from the keyboard, reaches the server; the Help menu's
// feedback window, filled in with xdotool, posts its form there.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LoopbackDataServer.h"
#include "OutsidePrograms.h"
#include "Platform/CrashReports.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString ReadyFile()
{
    return QDir::homePath() + QStringLiteral("/crasher-ready");
}

::testing::AssertionResult Keys(const QString& display, const QStringList& keys)
{
    const TestSupport::OutsideRun run =
        TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Type(const QString& display, const QString& text)
{
    const TestSupport::OutsideRun run = TestSupport::RunOnDisplay(
        display, OutsideProgram("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// A program with the crash handler that waits to be killed.
QV_TEST_CHILD(WaitToCrash)
{
    Platform::InstallCrashReporter("Quavrel Engine");
    QFile ready(ReadyFile());
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    for (;;)
        ::pause();
}

TEST(FeedbackProgram, ACrashReportIsOfferedAtStartAndFeedbackIsSent)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::DataServer server;
    server.Serve(QStringLiteral("/action/qvreport"), "ok");
    server.Serve(QStringLiteral("/action/qvfeedback"), "ok");
    QVPreferences::Set(QVPreferences::kMakerWebAddressID, server.Origin());
    QVPreferences::Set(QVPreferences::kSendDiagnosticsID, QStringLiteral("Ask"));
    QVPreferences::Set(QVPreferences::kSendDiagnosticsLastDateID, QDateTime::currentSecsSinceEpoch() - 100);

    std::unique_ptr<QProcess> crasher = TestSupport::StartChild(QStringLiteral("WaitToCrash"));
    ASSERT_TRUE(crasher->waitForStarted(30000));
    ASSERT_TRUE(RunMainLoopUntil([] { return QFile::exists(ReadyFile()); }, 30));
    ASSERT_EQ(::kill(pid_t(crasher->processId()), SIGSEGV), 0);
    ASSERT_TRUE(crasher->waitForFinished(30000));
    ASSERT_FALSE(QDir(Platform::DiagnosticReportsFolder()).entryList({QStringLiteral("Quavrel Engine_*.crash")}).isEmpty());

    TestSupport::EditorOnX11 editor;
    const QVariant emptyFile = QVariantMap{{QStringLiteral("MacroDefaultsVersion"), 1},
                                           {QStringLiteral("MacroPreferencesVersion"), 1},
                                           {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000F197")},
                                           {QStringLiteral("MacroGroups"), QVariantList()}};
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.root = emptyFile}, QStringLiteral("display ReportCrash Feedback")));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();

    // The dialog, as a screen reader reads it; the address typed, then Tab to Send.
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, QStringLiteral("Crash Reports")); }, 30));
    const std::optional<XAXUIElement> email = TestSupport::WaitForShown(pid, QStringLiteral("E-mail address"));
    ASSERT_TRUE(email);
    ASSERT_TRUE(TestSupport::WaitForShown(pid, QStringLiteral("Remember this answer")));
    ASSERT_TRUE(TestSupport::WaitForShown(pid, QStringLiteral("Send Report")));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *email));
    ASSERT_TRUE(Type(display, QStringLiteral("me@example.com")));
    ASSERT_TRUE(Keys(display, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                               QStringLiteral("space")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Requests(QStringLiteral("/action/qvreport")) == 1; }, 30));
    const QByteArray report = server.Requested().back().body;
    EXPECT_TRUE(report.startsWith("From: me@example.com\n\nSignal: 11 (SEGV)")) << report.left(200).toStdString();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kSendDiagnosticsEmailID), QStringLiteral("me@example.com"));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kSendDiagnosticsID), QStringLiteral("Ask"));

    // Feedback from the Help menu, typed from the keyboard.
    ASSERT_TRUE(TestSupport::ChooseFromEditorMenu(pid, display, QStringLiteral("Help"), QStringLiteral("Send Feedback…")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, QStringLiteral("Send Feedback")); }, 30));
    ASSERT_TRUE(TestSupport::WaitForShown(pid, QStringLiteral("Message")));
    ASSERT_TRUE(TestSupport::WaitForShown(pid, QStringLiteral("Subject")));
    const std::optional<XAXUIElement> address = TestSupport::WaitForShown(pid, QStringLiteral("E-mail address"));
    ASSERT_TRUE(address);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *address));
    ASSERT_TRUE(Type(display, QStringLiteral("a@b")));
    ASSERT_TRUE(Keys(display, {QStringLiteral("Tab"), QStringLiteral("Tab")}));
    ASSERT_TRUE(Type(display, QStringLiteral("Hi")));
    ASSERT_TRUE(Keys(display, {QStringLiteral("Tab")}));
    ASSERT_TRUE(Type(display, QStringLiteral("Works")));
    ASSERT_TRUE(Keys(display, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Requests(QStringLiteral("/action/qvfeedback")) == 1; }, 30));
    const QByteArray form = server.Requested().back().body;
    EXPECT_TRUE(form.startsWith("email=a%40b&subject=Hi&feedback=Your%20message%0AWorks")) << form.toStdString();
    ASSERT_TRUE(editor.Quit());
}
