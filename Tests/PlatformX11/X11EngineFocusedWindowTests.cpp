// Focused-window triggers and groups limited to window titles in the engine on a private X server
// with openbox, driven by another client's windows: renaming, moving and activating them.
#include <gtest/gtest.h>

#include <QProcess>

#include "Engine/EngineMacroFile.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using TestSupport::OutsideProgram;

namespace
{

QVariantMap FocusMacro(const QString& name, int serial, const QString& kind)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000E%1").arg(serial, 4, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"),
             QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("FocussedWindow")},
                                      {QStringLiteral("ChangeType"), kind}}}},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), name + QStringLiteral(" %TriggerValue%")}}}}};
}

bool LoggedInX11EngineFocusedWindow(const QString& line)
{
    return TestSupport::RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, 15);
}

} // namespace

TEST(X11EngineFocusedWindow, RenamingMovingAndActivatingFireTheirKinds)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    QProcess first;
    QProcess second;
    for (QProcess* sleeper : {&first, &second})
    {
        sleeper->start(OutsideProgram("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(sleeper->waitForStarted());
    }
    const xcb_window_t draft = client.MakeWindow(QRect(40, 40, 300, 200), first.processId());
    client.SetTitle(draft, QStringLiteral("Draft"));
    client.Activate(draft);

    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-FOCUS-X11")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Windows")},
        {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000E0000")},
        {QStringLiteral("Macros"),
         QVariantList{FocusMacro(QStringLiteral("Focus"), 1, QStringLiteral("FocussedWindowChanges")),
                      FocusMacro(QStringLiteral("Title"), 2, QStringLiteral("FocussedWindowTitleChanges")),
                      FocusMacro(QStringLiteral("Own"), 3, QStringLiteral("FocussedWindowsTitleChanged")),
                      FocusMacro(QStringLiteral("Moved"), 4, QStringLiteral("FocussedWindowsFrameChanged"))}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root},
                                              QStringLiteral("HExecuteActionListEntry FocusedWindow WindowMonitor")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    client.SetTitle(draft, QStringLiteral("Draft 2"));
    EXPECT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("Log: Title Draft 2")));
    EXPECT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("Log: Own Draft 2")));

    const uint32_t position[] = {120, 90};
    xcb_configure_window(client.Raw(), draft, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    client.Sync();
    EXPECT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("Log: Moved Draft 2")));

    const xcb_window_t other = client.MakeWindow(QRect(400, 300, 200, 150), second.processId());
    client.SetTitle(other, QStringLiteral("Other"));
    client.Activate(other);
    EXPECT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("Log: Focus Other")));

    const QStringList lines = TestSupport::LogLines();
    for (const char* line : {"Log: Focus Draft", "Log: Title Draft"})
        EXPECT_FALSE(lines.contains(QString::fromLatin1(line))) << line << ": the window in front at the start";
    EXPECT_TRUE(engine.Quit());
    for (QProcess* sleeper : {&first, &second})
    {
        sleeper->kill();
        sleeper->waitForFinished();
    }
}

// The group's macros are there only while the front window's title contains "Report": its
// frame trigger fires for moves of such a window and not after a rename takes the title away.
TEST(X11EngineFocusedWindow, AGroupLimitedToATitleFollowsTheFrontWindow)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    QProcess owner;
    owner.start(OutsideProgram("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(owner.waitForStarted());
    const xcb_window_t window = client.MakeWindow(QRect(60, 60, 300, 200), owner.processId());
    client.SetTitle(window, QStringLiteral("Inbox"));
    client.Activate(window);

    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-TITLE-GROUP")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Reports")},
        {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000E1000")},
        {QStringLiteral("FocussedWindowConditionType"), QStringLiteral("TitleContains")},
        {QStringLiteral("FocussedWindowTitle"), QStringLiteral("Report")},
        {QStringLiteral("Macros"),
         QVariantList{FocusMacro(QStringLiteral("Moved"), 11, QStringLiteral("FocussedWindowsFrameChanged"))}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root},
                                              QStringLiteral("HExecuteActionListEntry FocusedWindow WindowMonitor")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    const auto moveTo = [&](uint32_t x)
    {
        const uint32_t position[] = {x, 80};
        xcb_configure_window(client.Raw(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        client.Sync();
    };
    client.SetTitle(window, QStringLiteral("Report 1"));
    // The group's trigger has registered and its manager listens once the monitor says so.
    ASSERT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("RegisterTrigger FocusedWindow start listening")));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    moveTo(100);
    EXPECT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("Log: Moved Report 1")));

    client.SetTitle(window, QStringLiteral("Inbox 2"));
    ASSERT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("RegisterTrigger FocusedWindow stop listening")));
    moveTo(140);
    client.SetTitle(window, QStringLiteral("Report 2"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return TestSupport::LogLines().filter(QStringLiteral("start listening")).size() == 2; }, 15));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    moveTo(180);
    EXPECT_TRUE(LoggedInX11EngineFocusedWindow(QStringLiteral("Log: Moved Report 2")));
    EXPECT_TRUE(TestSupport::LogLines().filter(QStringLiteral("Log: Moved Inbox")).isEmpty())
        << "the move while the title lacked \"Report\"";
    EXPECT_TRUE(engine.Quit());
    owner.kill();
    owner.waitForFinished();
}
