// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the alert,
// which takes the keyboard; Return continues the macro and the keyboard goes back to the window
// the user was in; Escape stops the macro before its next action. Other hot keys show, update
// and close the progress panel, which never takes the keyboard. Everything is read as any other
// client reads it: xdotool presses the keys, xwininfo and xprop report the windows and focus.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString ToolInX11EnginePrompts(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The window _NET_ACTIVE_WINDOW names, as xprop shows it; 0 for none.
uint32_t ActiveWindowInX11EnginePrompts(const QString& display)
{
    const QString text = ToolInX11EnginePrompts(display, OutsideProgram("xprop"),
                                                {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const auto match = QRegularExpression(QStringLiteral("# (0x[0-9a-fA-F]+)")).match(text);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

// The viewable window titled `title` that xwininfo's tree lists; 0 when none shows.
uint32_t ShownWindowInX11EnginePrompts(const QString& display, const QString& title)
{
    const QString tree =
        ToolInX11EnginePrompts(display, OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"") + QRegularExpression::escape(title) +
                                      QStringLiteral("\":"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(tree); it.hasNext();)
    {
        const QString id = it.next().captured(1);
        const QString info =
            ToolInX11EnginePrompts(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), id});
        if (info.contains(QStringLiteral("Map State: IsViewable")))
            return id.toUInt(nullptr, 16);
    }
    return 0;
}

void KeyInX11EnginePrompts(const QString& display, const QString& key)
{
    ToolInX11EnginePrompts(display, OutsideProgram("xdotool"), {QStringLiteral("key"), key});
}

qsizetype LinesInX11EnginePrompts(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}

::testing::AssertionResult LoggedInX11EnginePrompts(const QString& line)
{
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << line.toStdString() << "\":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

QString WritePromptMacros()
{
    const QString path = QDir::temp().filePath(QStringLiteral("PromptMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-prompt-macros.py")), path});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// The engine's macro groups end with this line, once each.
const QString kMacroEnded = QStringLiteral("RemoveExecuteActionFailure for macro");

} // namespace

TEST(X11EnginePrompts, TheAlertTakesTheKeyboardAndGivesItBackAndTheProgressPanelLeavesIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = WritePromptMacros();
    ASSERT_FALSE(path.isEmpty());

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t editor = client.MakeWindow(QRect(60, 60, 400, 300), 0);
    client.SetTitle(editor, QStringLiteral("Notes"));
    client.Activate(editor);
    ASSERT_TRUE(RunMainLoopUntil([&] { return ActiveWindowInX11EnginePrompts(display) == editor; }, 10));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    ASSERT_EQ(ActiveWindowInX11EnginePrompts(display), editor) << "the engine took the keyboard at start";

    // The hot key shows the alert over the window the user is in, with the keyboard.
    KeyInX11EnginePrompts(display, QStringLiteral("F6"));
    uint32_t alert = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            alert = ShownWindowInX11EnginePrompts(display, QStringLiteral("Quavrel"));
            return alert != 0 && ActiveWindowInX11EnginePrompts(display) == alert;
        },
        15))
        << "alert shown: " << alert << ", active: " << ActiveWindowInX11EnginePrompts(display);

    // Return continues the macro; the window the user was in has the keyboard again.
    KeyInX11EnginePrompts(display, QStringLiteral("Return"));
    EXPECT_TRUE(LoggedInX11EnginePrompts(QStringLiteral("Log: After alert Continue")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            return ShownWindowInX11EnginePrompts(display, QStringLiteral("Quavrel")) == 0 &&
                   ActiveWindowInX11EnginePrompts(display) == editor;
        },
        15))
        << "active: " << ActiveWindowInX11EnginePrompts(display);

    // Escape stops the macro: it ends without its next action.
    KeyInX11EnginePrompts(display, QStringLiteral("F6"));
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            alert = ShownWindowInX11EnginePrompts(display, QStringLiteral("Quavrel"));
            return alert != 0 && ActiveWindowInX11EnginePrompts(display) == alert;
        },
        15));
    const qsizetype ended = LinesInX11EnginePrompts(kMacroEnded);
    KeyInX11EnginePrompts(display, QStringLiteral("Escape"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11EnginePrompts(kMacroEnded) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(LinesInX11EnginePrompts(QStringLiteral("Log: After alert")), 1) << "the stopped macro went on";
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            return ShownWindowInX11EnginePrompts(display, QStringLiteral("Quavrel")) == 0 &&
                   ActiveWindowInX11EnginePrompts(display) == editor;
        },
        15));

    // 30 shows the panel, 60 updates the same one, 100 closes it; the keyboard stays put.
    KeyInX11EnginePrompts(display, QStringLiteral("F7"));
    ASSERT_TRUE(LoggedInX11EnginePrompts(QStringLiteral("Log: Progress 30")));
    uint32_t panel = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (panel = ShownWindowInX11EnginePrompts(display, QStringLiteral("Progress"))) != 0; }, 15));
    EXPECT_EQ(ActiveWindowInX11EnginePrompts(display), editor);
    KeyInX11EnginePrompts(display, QStringLiteral("F8"));
    ASSERT_TRUE(LoggedInX11EnginePrompts(QStringLiteral("Log: Progress 60")));
    EXPECT_EQ(ShownWindowInX11EnginePrompts(display, QStringLiteral("Progress")), panel);
    EXPECT_EQ(ActiveWindowInX11EnginePrompts(display), editor);
    KeyInX11EnginePrompts(display, QStringLiteral("F9"));
    ASSERT_TRUE(LoggedInX11EnginePrompts(QStringLiteral("Log: Progress 100")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return ShownWindowInX11EnginePrompts(display, QStringLiteral("Progress")) == 0; }, 15));
    EXPECT_EQ(ActiveWindowInX11EnginePrompts(display), editor);

    EXPECT_TRUE(engine.Quit());
}
