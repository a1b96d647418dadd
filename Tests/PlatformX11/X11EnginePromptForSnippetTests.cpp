// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while a client of the test's own has the keyboard: a hot key shows the Prompt
// for Snippet window with the keyboard in its first field; xdotool types into it, Tab moves to
// the second field and Return is OK, after which the keyboard goes back to the client and the
// rebuilt snippet is typed into it. Escape cancels: nothing is typed.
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
#include "X11TypingWindow.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString ToolInX11Snippet(const QString& display, const QString& program, const QStringList& arguments)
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

uint32_t ActiveWindowInX11Snippet(const QString& display)
{
    const QString text = ToolInX11Snippet(display, OutsideProgram("xprop"),
                                          {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const auto match = QRegularExpression(QStringLiteral("# (0x[0-9a-fA-F]+)")).match(text);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

uint32_t FocusWindowInX11Snippet(const QString& display)
{
    return ToolInX11Snippet(display, OutsideProgram("xdotool"), {QStringLiteral("getwindowfocus")})
        .trimmed()
        .toUInt();
}

// The viewable window titled `title`; 0 when none shows.
uint32_t ShownWindowInX11Snippet(const QString& display, const QString& title)
{
    const QString tree =
        ToolInX11Snippet(display, OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"") + QRegularExpression::escape(title) +
                                      QStringLiteral("\":"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(tree); it.hasNext();)
    {
        const QString id = it.next().captured(1);
        const QString info = ToolInX11Snippet(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), id});
        if (info.contains(QStringLiteral("Map State: IsViewable")))
            return id.toUInt(nullptr, 16);
    }
    return 0;
}

void XdotoolInX11Snippet(const QString& display, const QStringList& arguments)
{
    ToolInX11Snippet(display, OutsideProgram("xdotool"), arguments);
}

QString WriteSnippetMacros()
{
    const QString path = QDir::temp().filePath(QStringLiteral("SnippetMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-snippet-macros.py")), path});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

qsizetype LinesInX11Snippet(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}
} // namespace

TEST(X11EnginePromptForSnippet, TheFilledInSnippetIsTypedIntoTheClientAndEscapeTypesNothing)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = WriteSnippetMacros();
    ASSERT_FALSE(path.isEmpty());

    X11TypingWindow typing(display, QRect(60, 60, 400, 300));
    ASSERT_TRUE(typing.Ok());
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    client.SetTitle(typing.Window(), QStringLiteral("Notes"));
    client.Activate(typing.Window());
    ASSERT_TRUE(RunMainLoopUntil([&] { return ActiveWindowInX11Snippet(display) == typing.Window(); }, 10));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    const auto snippetWithKeyboard = [&]
    {
        uint32_t window = 0;
        const bool shown = RunMainLoopUntil(
            [&]
            {
                window = ShownWindowInX11Snippet(display, QStringLiteral("Quavrel"));
                return window != 0 && ActiveWindowInX11Snippet(display) == window &&
                       FocusWindowInX11Snippet(display) == window;
            },
            15);
        return shown ? window : 0;
    };

    XdotoolInX11Snippet(display, {QStringLiteral("key"), QStringLiteral("F7")});
    ASSERT_NE(snippetWithKeyboard(), 0u) << "active: " << ActiveWindowInX11Snippet(display);
    // The first field holds its default; select it all and type over it.
    XdotoolInX11Snippet(display, {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    XdotoolInX11Snippet(display, {QStringLiteral("type"), QStringLiteral("Ada")});
    XdotoolInX11Snippet(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    XdotoolInX11Snippet(display, {QStringLiteral("type"), QStringLiteral("Bob")});
    XdotoolInX11Snippet(display, {QStringLiteral("key"), QStringLiteral("Return")});
    const QString expected = QStringLiteral("Dear Ada, from Bob!");
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            typing.Poll();
            return typing.Text().size() >= expected.size();
        },
        20))
        << "got \"" << typing.Text().toStdString() << "\"\n"
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(typing.Text(), expected);
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11Snippet(QStringLiteral("Log: Snippet typed OK")) == 1; }, 15));
    EXPECT_EQ(ShownWindowInX11Snippet(display, QStringLiteral("Quavrel")), 0u);

    // Escape is Cancel: the macro ends, nothing more is typed and the client has the keyboard.
    XdotoolInX11Snippet(display, {QStringLiteral("key"), QStringLiteral("F7")});
    ASSERT_NE(snippetWithKeyboard(), 0u);
    const qsizetype ended = LinesInX11Snippet(QStringLiteral("RemoveExecuteActionFailure for macro"));
    XdotoolInX11Snippet(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LinesInX11Snippet(QStringLiteral("RemoveExecuteActionFailure for macro")) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return ShownWindowInX11Snippet(display, QStringLiteral("Quavrel")) == 0 &&
                   ActiveWindowInX11Snippet(display) == typing.Window();
        },
        15));
    typing.Poll();
    EXPECT_EQ(typing.Text(), expected);
    EXPECT_EQ(LinesInX11Snippet(QStringLiteral("Log: Snippet typed")), 1);

    EXPECT_TRUE(engine.Quit());
}
