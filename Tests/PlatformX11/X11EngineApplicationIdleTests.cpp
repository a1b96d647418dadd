// The engine program on a private X server with openbox, started on a macro file as a user starts
// it: application triggers follow two test applications (windows of child processes) switching
// front, and the idle manager reads an idle time that a key pressed through XTest resets.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <xcb/screensaver.h>

#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineApplicationIdle(int n)
{
    return QStringLiteral("7C3A5D10-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap MacroInX11EngineApplicationIdle(const QString& name, int uid, const QVariantMap& trigger, const QString& log)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), UIDInX11EngineApplicationIdle(uid)},
            {QStringLiteral("Triggers"), QVariantList{trigger}},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), log}}}}};
}

QVariant MacroFileInX11EngineApplicationIdle(const QString& saveUUID, const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), saveUUID},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Watching")},
                                  {QStringLiteral("UID"), UIDInX11EngineApplicationIdle(1)},
                                  {QStringLiteral("Macros"), macros}}}},
    };
}

QVariantMap ApplicationTrigger(const QString& path, const char* fireType)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("Application")},
            {QStringLiteral("Target"), QStringLiteral("Specific")},
            {QStringLiteral("Application"), QVariantMap{{QStringLiteral("NewFile"), path}}},
            {QStringLiteral("FireType2"), QString::fromLatin1(fireType)},
            {QStringLiteral("RepeatTime"), qint64(60)}};
}

// A program of the test's whose windows stand for an application; its path is the program's.
struct TestApplication
{
    explicit TestApplication(const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted());
        path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.processId())).canonicalFilePath();
    }
    ~TestApplication()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    QString path;
};

bool LogHas(const QString& line, double seconds = 10)
{
    return RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, seconds);
}

TEST(X11EngineApplicationTriggers, SwitchingTheFrontFiresOnesActivateAndTheOthersDeactivate)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    TestApplication sleeper(OutsideProgram("sleep"), {QStringLiteral("60")});
    TestApplication tail(OutsideProgram("tail"), {QStringLiteral("-f"), QStringLiteral("/dev/null")});
    ASSERT_FALSE(sleeper.path.isEmpty());
    ASSERT_NE(sleeper.path, tail.path);
    const xcb_window_t sleeperWindow =
        client.MakeWindow(QRect(50, 50, 200, 100), sleeper.process.processId());
    const xcb_window_t tailWindow = client.MakeWindow(QRect(300, 50, 200, 100), tail.process.processId());
    client.Activate(tailWindow);
    // The engine must start with tail in front: the window manager may take a moment to say so.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return client.ActiveWindow() == tailWindow; }, 20));

    EngineMacroRuns runs;
    EngineOnX11 engine;
    const QVariantList macros = {
        MacroInX11EngineApplicationIdle(QStringLiteral("Sleep Activated"), 10, ApplicationTrigger(sleeper.path, "Activate"),
              QStringLiteral("Activated %TriggerValue%")),
        MacroInX11EngineApplicationIdle(QStringLiteral("Tail Deactivated"), 11, ApplicationTrigger(tail.path, "Deactivate"),
              QStringLiteral("Deactivated %TriggerValue%")),
    };
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineApplicationIdle(UIDInX11EngineApplicationIdle(100), macros)},
                                              QStringLiteral("HExecuteActionListEntry ApplicationTrigger")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_TRUE(runs.Names().isEmpty()) << runs.Names().join(u',').toStdString();

    client.Activate(sleeperWindow);
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Sleep Activated")));
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Tail Deactivated")));
    EXPECT_TRUE(LogHas(QStringLiteral("Log: Activated ") + sleeper.path));
    EXPECT_TRUE(LogHas(QStringLiteral("Log: Deactivated ") + tail.path));
    EXPECT_EQ(runs.Names().size(), 2) << runs.Names().join(u',').toStdString();
    EXPECT_TRUE(engine.Quit());
}

// The server's idle time as any client reads it.
std::optional<double> ServerIdleSeconds(X11TestClient& client)
{
    auto* info = xcb_screensaver_query_info_reply(
        client.Raw(), xcb_screensaver_query_info(client.Raw(), client.Root()), nullptr);
    if (!info)
        return std::nullopt;
    const double seconds = info->ms_since_user_input / 1000.0;
    std::free(info);
    return seconds;
}

// The idle seconds of every poll the engine's idle manager has started, oldest first.
QList<double> IdleReadings()
{
    static const QRegularExpression reading(QStringLiteral("^StartDispatch gLastIdle \\d+ idle ([0-9.]+)$"));
    QList<double> readings;
    for (const QString& line : TestSupport::LogLines())
        if (const QRegularExpressionMatch match = reading.match(line); match.hasMatch())
            readings << match.captured(1).toDouble();
    return readings;
}

void Reload(const QString& saveUUID, const QVariantList& macros)
{
    ASSERT_TRUE(PlistWriteFile(MacroFileInX11EngineApplicationIdle(saveUUID, macros), MMacroPreferenceFile::MacroFilePath()));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
}

TEST(X11EngineIdleTrigger, AKeyPressedThroughXTestResetsTheIdleTimeTheManagerReads)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient keyboard(display);
    ASSERT_TRUE(keyboard.Ok());
    ASSERT_TRUE(ServerIdleSeconds(keyboard).has_value()) << "the server has no screen-saver extension";

    const QVariantMap idle{{QStringLiteral("MacroTriggerType"), QStringLiteral("Idle")},
                           {QStringLiteral("Idle"), qint64(1)}};
    const QVariantList idleMacro = {MacroInX11EngineApplicationIdle(QStringLiteral("Idle A Minute"), 20, idle, QStringLiteral("Idle"))};
    const qsizetype before = IdleReadings().size();
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineApplicationIdle(UIDInX11EngineApplicationIdle(200), idleMacro)},
                                              QStringLiteral("HExecuteActionListEntry IdleTrigger")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([&] { return IdleReadings().size() > before; }, 10))
        << "the manager polls at start";

    // Once the user has been away for a while, a key press; then the manager starts polling
    // afresh (its trigger goes with one reload and comes back with the next).
    ASSERT_TRUE(RunMainLoopUntil([&] { return ServerIdleSeconds(keyboard).value_or(0) >= 2; }, 20));
    QElapsedTimer sincePress;
    sincePress.start();
    Tap(keyboard, {KEY_LEFTSHIFT});
    Reload(UIDInX11EngineApplicationIdle(201), {});
    const qsizetype polls = IdleReadings().size();
    Reload(UIDInX11EngineApplicationIdle(202), idleMacro);
    ASSERT_TRUE(RunMainLoopUntil([&] { return IdleReadings().size() > polls; }, 10));
    const double elapsed = sincePress.elapsed() / 1000.0;
    // Without the reset the reading would be at least the 2 seconds before the press plus the
    // time since it.
    EXPECT_LE(IdleReadings().last(), elapsed) << "elapsed since the press " << elapsed;
    EXPECT_TRUE(engine.Quit());
}

} // namespace
