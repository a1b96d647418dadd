// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the file
// panel with the keyboard on a fixture folder; xdotool types two names into its name field and
// presses Return, and the variable, read over the bus, holds both paths; the keyboard goes
// back. Escape in the panel fails the action with its text. Prompt With List fails clearly, as
// this system has no list window yet.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "Engine/QVEngineBusService.h"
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

QString ToolInX11FilePrompt(const QString& display, const QString& program, const QStringList& arguments)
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

uint32_t ActiveWindowInX11FilePrompt(const QString& display)
{
    const QString text = ToolInX11FilePrompt(display, OutsideProgram("xprop"),
                                             {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const auto match = QRegularExpression(QStringLiteral("# (0x[0-9a-fA-F]+)")).match(text);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

// The viewable window titled `title` that xwininfo's tree lists; 0 when none shows.
uint32_t ShownWindowInX11FilePrompt(const QString& display, const QString& title)
{
    const QString tree =
        ToolInX11FilePrompt(display, OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"") + QRegularExpression::escape(title) +
                                      QStringLiteral("\":"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(tree); it.hasNext();)
    {
        const QString id = it.next().captured(1);
        const QString info = ToolInX11FilePrompt(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), id});
        if (info.contains(QStringLiteral("Map State: IsViewable")))
            return id.toUInt(nullptr, 16);
    }
    return 0;
}

void XdotoolInX11FilePrompt(const QString& display, const QStringList& arguments)
{
    ToolInX11FilePrompt(display, OutsideProgram("xdotool"), arguments);
}

qsizetype LogLinesInX11FilePrompt(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}

::testing::AssertionResult LoggedInX11FilePrompt(const QString& text, qsizetype atLeast = 1)
{
    if (RunMainLoopUntil([&] { return LogLinesInX11FilePrompt(text) >= atLeast; }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text.toStdString() << "\":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

std::optional<QVariant> VariableInX11FilePrompt(const QString& name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("GetVariable"));
    call << QVariantMap{{kBusDirectKey, name}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 20))
        return std::nullopt;
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The engine's macro groups end with this line, once each.
const QString kMacroEndedInX11FilePrompt = QStringLiteral("RemoveExecuteActionFailure for macro");

} // namespace

TEST(X11EngineFilePrompt, FilesChosenInThePanelReachTheVariableAndEscapeFails)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString folder = QDir::temp().filePath(QStringLiteral("Inputs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"first.txt", "second.txt", "third.txt"})
        ASSERT_TRUE(TestSupport::WriteFile(folder + u'/' + QString::fromLatin1(name), "x"));
    const QString path = QDir::temp().filePath(QStringLiteral("FilePromptMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-file-prompt-macros.py")), path, folder});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t editor = client.MakeWindow(QRect(60, 60, 400, 300), 0);
    client.SetTitle(editor, QStringLiteral("Notes"));
    client.Activate(editor);
    ASSERT_TRUE(RunMainLoopUntil([&] { return ActiveWindowInX11FilePrompt(display) == editor; }, 10));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    // The panel shows over the window the user is in, with the keyboard.
    const QString title = QStringLiteral("Pick the inputs");
    const auto panelHasTheKeyboard = [&]
    {
        const uint32_t panel = ShownWindowInX11FilePrompt(display, title);
        return panel != 0 && ActiveWindowInX11FilePrompt(display) == panel;
    };
    XdotoolInX11FilePrompt(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_TRUE(RunMainLoopUntil(panelHasTheKeyboard, 15)) << "active: " << ActiveWindowInX11FilePrompt(display);

    // Two names in quotes in the name field, which has the keyboard, then Return.
    XdotoolInX11FilePrompt(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                     QStringLiteral("\"first.txt\" \"third.txt\"")});
    XdotoolInX11FilePrompt(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(LoggedInX11FilePrompt(QStringLiteral("Log: Files chosen")));
    const std::optional<QVariant> chosen = VariableInX11FilePrompt(QStringLiteral("Chosen"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->toString(), folder + QStringLiteral("/first.txt\n") + folder + QStringLiteral("/third.txt\n"));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        { return ShownWindowInX11FilePrompt(display, title) == 0 && ActiveWindowInX11FilePrompt(display) == editor; },
        15))
        << "active: " << ActiveWindowInX11FilePrompt(display);

    // Escape cancels: the action fails with its text and the macro stops before its log.
    XdotoolInX11FilePrompt(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_TRUE(RunMainLoopUntil(panelHasTheKeyboard, 15));
    const qsizetype ended = LogLinesInX11FilePrompt(kMacroEndedInX11FilePrompt);
    XdotoolInX11FilePrompt(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(LoggedInX11FilePrompt(QStringLiteral("No file or folder selected")));
    ASSERT_TRUE(LoggedInX11FilePrompt(kMacroEndedInX11FilePrompt, ended + 1));
    EXPECT_EQ(LogLinesInX11FilePrompt(QStringLiteral("Log: Files chosen")), 1);

    // Until this system has a list window, Prompt With List says so and the macro stops.
    XdotoolInX11FilePrompt(display, {QStringLiteral("key"), QStringLiteral("F7")});
    ASSERT_TRUE(LoggedInX11FilePrompt(QStringLiteral("The Prompt With List window is not available on this system")));
    ASSERT_TRUE(LoggedInX11FilePrompt(kMacroEndedInX11FilePrompt, ended + 2));
    EXPECT_EQ(LogLinesInX11FilePrompt(QStringLiteral("Log: Listed")), 0);

    EXPECT_TRUE(engine.Quit());
}
