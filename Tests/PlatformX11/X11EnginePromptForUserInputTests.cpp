// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows the Prompt
// for User Input window with the keyboard in its first field; keys typed by xdotool fill it,
// Tab moves on, Space ticks the box and Return submits, after which the macro writes the values
// to a file and the keyboard goes back to the client. Escape cancels: the macro ends without
// writing. A click on the colour well brings its modeless panel forward with the keyboard.
// Everything is read as any other client reads it (xwininfo, xprop, the file).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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

QString ToolInX11PromptInput(const QString& display, const QString& program, const QStringList& arguments)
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

uint32_t ActiveWindowInX11PromptInput(const QString& display)
{
    const QString text = ToolInX11PromptInput(
        display, OutsideProgram("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const auto match = QRegularExpression(QStringLiteral("# (0x[0-9a-fA-F]+)")).match(text);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

// The window that has the X input focus, which is where typed keys go; 0 for none.
uint32_t FocusWindowInX11PromptInput(const QString& display)
{
    return ToolInX11PromptInput(display, OutsideProgram("xdotool"), {QStringLiteral("getwindowfocus")})
        .trimmed()
        .toUInt();
}

// The viewable window titled `title`; 0 when none shows.
uint32_t ShownWindowInX11PromptInput(const QString& display, const QString& title)
{
    const QString tree = ToolInX11PromptInput(display, OutsideProgram("xwininfo"),
                                              {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"") +
                                      QRegularExpression::escape(title) + QStringLiteral("\":"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(tree); it.hasNext();)
    {
        const QString id = it.next().captured(1);
        const QString info =
            ToolInX11PromptInput(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), id});
        if (info.contains(QStringLiteral("Map State: IsViewable")))
            return id.toUInt(nullptr, 16);
    }
    return 0;
}

void XdotoolInX11PromptInput(const QString& display, const QStringList& arguments)
{
    ToolInX11PromptInput(display, OutsideProgram("xdotool"), arguments);
}

qsizetype LinesInX11PromptInput(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}

QString WritePromptInputMacros(const QString& destination)
{
    const QString path = QDir::temp().filePath(QStringLiteral("PromptInputMacros.plist"));
    QProcess python;
    python.start(
        OutsideProgram("/usr/bin/python3"),
        {TestSupport::Fixture(QStringLiteral("Engine/make-prompt-input-macros.py")), path, destination});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

const QString kMacroEndedInX11PromptInput = QStringLiteral("RemoveExecuteActionFailure for macro");

} // namespace

TEST(X11EnginePromptForUserInput, TypedValuesAreWrittenAndEscapeWritesNothing)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = QDir::temp().filePath(QStringLiteral("prompt-input.txt"));
    QFile::remove(written);
    const QString path = WritePromptInputMacros(written);
    ASSERT_FALSE(path.isEmpty());

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t editor = client.MakeWindow(QRect(60, 60, 400, 300), 0);
    client.SetTitle(editor, QStringLiteral("Notes"));
    client.Activate(editor);
    ASSERT_TRUE(RunMainLoopUntil([&] { return ActiveWindowInX11PromptInput(display) == editor; }, 10));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    ASSERT_EQ(ActiveWindowInX11PromptInput(display), editor);

    const auto promptWithKeyboard = [&]
    {
        uint32_t prompt = 0;
        const bool shown = RunMainLoopUntil(
            [&]
            {
                prompt = ShownWindowInX11PromptInput(display, QStringLiteral("Quavrel"));
                // Active as the window manager says, and the keys typed next go to it.
                return prompt != 0 && ActiveWindowInX11PromptInput(display) == prompt &&
                       FocusWindowInX11PromptInput(display) == prompt;
            },
            15);
        return shown ? prompt : 0;
    };
    const auto clientHasKeyboardAgain = [&]
    {
        return RunMainLoopUntil(
            [&]
            {
                return ShownWindowInX11PromptInput(display, QStringLiteral("Quavrel")) == 0 &&
                       ActiveWindowInX11PromptInput(display) == editor;
            },
            15);
    };

    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_NE(promptWithKeyboard(), 0u) << "active: " << ActiveWindowInX11PromptInput(display);
    // The first field has the keyboard; Tab goes to the password, then to the box.
    XdotoolInX11PromptInput(display, {QStringLiteral("type"), QStringLiteral("hello there")});
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    XdotoolInX11PromptInput(display, {QStringLiteral("type"), QStringLiteral("s3cret")});
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("space")});
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LinesInX11PromptInput(QStringLiteral("Log: Prompt input written OK")) == 1; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.read(4096));
    file.close();
    EXPECT_EQ(text, QStringLiteral("PFUI Text=hello there\n"
                                   "PFUI PW=s3cret\n"
                                   "PFUI Box=1\n"
                                   "PFUI Menu=red\n"
                                   "PFUI Slider=5\n"
                                   "PFUI Colour=255,0,0,255\n"
                                   "PFUI Date=1699963200\n"));
    EXPECT_TRUE(clientHasKeyboardAgain()) << "active: " << ActiveWindowInX11PromptInput(display);

    // Escape is the Cancel button: the macro ends before it writes.
    ASSERT_TRUE(QFile::remove(written));
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_NE(promptWithKeyboard(), 0u);
    const qsizetype ended = LinesInX11PromptInput(kMacroEndedInX11PromptInput);
    XdotoolInX11PromptInput(display, {QStringLiteral("type"), QStringLiteral("not kept")});
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(
        RunMainLoopUntil([&] { return LinesInX11PromptInput(kMacroEndedInX11PromptInput) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_EQ(LinesInX11PromptInput(QStringLiteral("Log: Prompt input written")), 1);
    EXPECT_TRUE(clientHasKeyboardAgain()) << "active: " << ActiveWindowInX11PromptInput(display);

    // A click on the colour well brings its panel forward with the keyboard; closing the panel
    // gives the keyboard back to the prompt, whose Escape then cancels.
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("F6")});
    const uint32_t prompt = promptWithKeyboard();
    ASSERT_NE(prompt, 0u);
    const QString info = ToolInX11PromptInput(display, OutsideProgram("xwininfo"),
                                              {QStringLiteral("-id"), QString::number(prompt)});
    const auto height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    ASSERT_TRUE(height.hasMatch()) << info.toStdString();
    // The layout's 125 points hold a prompt of 17 and no rows; the prompt's top is 48 from the
    // window's, the rows start 10 below it, 32 apart and 22 high, the well's left edge at 190.
    const int promptHeight = height.captured(1).toInt() - 125 - 32 * 7 + 17;
    const int wellY = 48 + promptHeight + 10 + 32 * 5 + 11;
    XdotoolInX11PromptInput(display, {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                      QString::number(prompt), QStringLiteral("216"), QString::number(wellY),
                                      QStringLiteral("click"), QStringLiteral("1")});
    uint32_t panel = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            panel = ShownWindowInX11PromptInput(display, QStringLiteral("Select Color"));
            return panel != 0 && ActiveWindowInX11PromptInput(display) == panel &&
                   FocusWindowInX11PromptInput(display) == panel;
        },
        15))
        << "panel: " << panel << ", active: " << ActiveWindowInX11PromptInput(display);
    EXPECT_NE(ShownWindowInX11PromptInput(display, QStringLiteral("Quavrel")), 0u)
        << "the panel is not modeless";
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return ShownWindowInX11PromptInput(display, QStringLiteral("Select Color")) == 0 &&
                   ActiveWindowInX11PromptInput(display) == prompt &&
                   FocusWindowInX11PromptInput(display) == prompt;
        },
        15))
        << "active: " << ActiveWindowInX11PromptInput(display);
    const qsizetype endedAgain = LinesInX11PromptInput(kMacroEndedInX11PromptInput);
    XdotoolInX11PromptInput(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LinesInX11PromptInput(kMacroEndedInX11PromptInput) > endedAgain; }, 15));
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_TRUE(clientHasKeyboardAgain()) << "active: " << ActiveWindowInX11PromptInput(display);

    EXPECT_TRUE(engine.Quit());
}
