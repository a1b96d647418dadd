// Focused-window triggers in the engine on a private X server with openbox, driven by another
// client's windows: renaming, moving and activating them.
#include <gtest/gtest.h>

#include <QProcess>

#include "Engine/EngineMacroFile.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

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

bool Logged(const QString& line)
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
        sleeper->start(QStringLiteral("sleep"), {QStringLiteral("60")});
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
    EXPECT_TRUE(Logged(QStringLiteral("Log: Title Draft 2")));
    EXPECT_TRUE(Logged(QStringLiteral("Log: Own Draft 2")));

    const uint32_t position[] = {120, 90};
    xcb_configure_window(client.Raw(), draft, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    client.Sync();
    EXPECT_TRUE(Logged(QStringLiteral("Log: Moved Draft 2")));

    const xcb_window_t other = client.MakeWindow(QRect(400, 300, 200, 150), second.processId());
    client.SetTitle(other, QStringLiteral("Other"));
    client.Activate(other);
    EXPECT_TRUE(Logged(QStringLiteral("Log: Focus Other")));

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
