// The engine program on a private X server with openbox and the accessibility bus, started on a
// macro file that python3's plistlib wrote, drives the Qt test program in front as the editor has
// it run one macro after another: it types into the text field (leaving the caret at the
// insertion point), pastes, copies and cuts with the program's own shortcuts, keeps a cut in a
// named clipboard and pastes it back, moves the pointer, and moves, resizes and raises the
// program's window. The program's own report of its field, xclip, xdotool and the desktop's view
// of the window show the results.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElement.h"
#include "OutsidePrograms.h"
#include "Platform/Accessibility.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::AccessibleTestApplication;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineFrontApplication(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QString WriteMacroFile()
{
    const QString path = QDir::temp().filePath(QStringLiteral("FrontApplicationMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-front-application-macros.py")), path});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

QString ToolInX11EngineFrontApplication(const QString& display, const QString& program, const QStringList& arguments,
             const QByteArray& input = {})
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!input.isNull())
    {
        tool.write(input);
        tool.closeWriteChannel();
    }
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString Clipboard(const QString& display)
{
    return ToolInX11EngineFrontApplication(display, OutsideProgram("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
}

qsizetype LogCountInX11EngineFrontApplication(const QString& line)
{
    return TestSupport::LogLines().count(line);
}

// Has the engine run macro `n` and waits until it has logged "Log: <done>" once more.
::testing::AssertionResult RunMacroInX11EngineFrontApplication(int n, const QString& done)
{
    const QString line = QStringLiteral("Log: ") + done;
    const qsizetype had = LogCountInX11EngineFrontApplication(line);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), UIDInX11EngineFrontApplication(n)}});
    if (RunMainLoopUntil([&] { return LogCountInX11EngineFrontApplication(line) > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << line.toStdString() << "\":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

std::optional<QRectF> Frame(Platform::X11Desktop& desktop, const QString& title)
{
    for (const auto& window : desktop.Windows().value_or(std::vector<Platform::DesktopWindow>()))
        if (window.title == title)
            return window.frame;
    return std::nullopt;
}

QString Describe(const std::optional<QRectF>& frame)
{
    if (!frame)
        return QStringLiteral("(none)");
    return QStringLiteral("%1,%2 %3x%4")
        .arg(frame->x())
        .arg(frame->y())
        .arg(frame->width())
        .arg(frame->height());
}

} // namespace

TEST(X11EngineFrontApplication, TypesPastesCutsCopiesAndPlacesTheFrontWindow)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us")));
    // Asking for accessibility switches it on, so that the program exposes itself.
    auto accessibility = Platform::AtspiAccessibility::Start();
    ASSERT_TRUE(accessibility->WaitUntilConnected(30)) << "libatspi could not reach the accessibility bus";
    Platform::Accessibility::Install(accessibility);
    auto desktop = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(desktop) << desktop.error().toStdString();

    AccessibleTestApplication program(display,
                                      {QStringLiteral("--window-title"), QStringLiteral("Actions Test"),
                                       QStringLiteral("--second-window"), QStringLiteral("Other Window"),
                                       QStringLiteral("--focus-field")});
    ASSERT_TRUE(program.WaitUntilReady());
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return !XAXApplicationElement(program.ProcessIdentifier()).GetFocusedOrMainWindow().IsEmpty() &&
                   Platform::Accessibility::Current().FrontProcessIdentifier() == program.ProcessIdentifier();
        },
        20));

    const QString path = WriteMacroFile();
    ASSERT_FALSE(path.isEmpty());
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    // Typed: the caret stays after "Aé", where the next typing goes.
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(10, QStringLiteral("Typed")));
    EXPECT_TRUE(program.WaitForLine(QString::fromUtf8("text Aéb")));
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(11, QStringLiteral("Typed X")));
    EXPECT_TRUE(program.WaitForLine(QString::fromUtf8("text AéXb")));

    // Pasted through the clipboard, which keeps the pasted text.
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(12, QStringLiteral("Pasted")));
    EXPECT_TRUE(program.WaitForLine(QString::fromUtf8("text AéXP1b")));
    EXPECT_EQ(Clipboard(display), QStringLiteral("P1"));

    // Copied with the program's shortcut after selecting everything from the keyboard.
    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    FakeKeys(keyboard, {{KEY_LEFTCTRL, true}, {KEY_A, true}, {KEY_A, false}, {KEY_LEFTCTRL, false}});
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(13, QStringLiteral("Copied")));
    EXPECT_EQ(Clipboard(display), QString::fromUtf8("AéXP1b"));

    // Cut into the named clipboard; another program then takes the clipboard; the named
    // clipboard's text comes back.
    FakeKeys(keyboard, {{KEY_LEFTCTRL, true}, {KEY_A, true}, {KEY_A, false}, {KEY_LEFTCTRL, false}});
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(14, QStringLiteral("Cut to Keep")));
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("text ")));
    ToolInX11EngineFrontApplication(display, OutsideProgram("xclip"),
         {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
         QByteArray("elsewhere"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return Clipboard(display) == QStringLiteral("elsewhere"); }, 10));
    const int texts = int(program.Lines().count(QString::fromUtf8("text AéXP1b")));
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(15, QStringLiteral("Pasted from Keep")));
    EXPECT_TRUE(
        RunMainLoopUntil([&] { return program.Lines().count(QString::fromUtf8("text AéXP1b")) > texts; }, 10))
        << program.Lines().join('\n').toStdString();
    EXPECT_EQ(Clipboard(display), QString::fromUtf8("AéXP1b"));

    // The pointer.
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(16, QStringLiteral("Pointer moved")));
    EXPECT_TRUE(ToolInX11EngineFrontApplication(display, OutsideProgram("xdotool"), {QStringLiteral("getmouselocation")})
                    .startsWith(QStringLiteral("x:100 y:200 ")));

    // The window: placed at 120,90, 40 points wider than WINDOW said it was and 300 high. WINDOW is
    // the size the window's element reports, which may leave out the frame's border.
    const std::optional<QRectF> before = Frame(**desktop, QStringLiteral("Actions Test"));
    ASSERT_TRUE(before);
    QSizeF reported;
    ASSERT_TRUE(
        XAXApplicationElement(program.ProcessIdentifier()).GetFocusedOrMainWindow().GetSize(reported));
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(17, QStringLiteral("Window placed")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto now = Frame(**desktop, QStringLiteral("Actions Test"));
            return now && now->topLeft() == QPointF(120, 90) && now->height() == 300 &&
                   now->width() == reported.width() + 40;
        },
        10))
        << Describe(before).toStdString() << " (reported " << reported.width() << " wide) became "
        << Describe(Frame(**desktop, QStringLiteral("Actions Test"))).toStdString();

    // Raised by its title once the other window is active.
    ToolInX11EngineFrontApplication(display, OutsideProgram("xdotool"),
         {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Other Window$"),
          QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    const auto active = [&]
    {
        return ToolInX11EngineFrontApplication(display, OutsideProgram("xdotool"),
                    {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .trimmed();
    };
    ASSERT_TRUE(RunMainLoopUntil([&] { return active() == QStringLiteral("Other Window"); }, 10));
    ASSERT_TRUE(RunMacroInX11EngineFrontApplication(18, QStringLiteral("Window raised")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return active() == QStringLiteral("Actions Test"); }, 10))
        << active().toStdString();

    EXPECT_TRUE(engine.Quit());
    Platform::Accessibility::Install(nullptr);
}
