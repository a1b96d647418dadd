// Focused-window triggers in the running engine, driven from outside through the window monitor's
// notifications on the session bus.
#include <gtest/gtest.h>

#include <QProcess>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::LogLines;
using TestSupport::RunMainLoopUntil;

QVariantMap FocusMacro(const QString& name, int serial, const QString& kind)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000F%1").arg(serial, 4, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"),
             QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("FocussedWindow")},
                                      {QStringLiteral("ChangeType"), kind}}}},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), name + QStringLiteral(" %TriggerValue%")}}}}};
}

bool LoggedInFocusedWindowTrigger(const QString& line)
{
    return RunMainLoopUntil([&] { return LogLines().contains(line); }, 15);
}

} // namespace

TEST(EngineFocusedWindowTrigger, FiresTheMacrosOfTheKindThatChanged)
{
    QV_REQUIRE_PRIVATE_BUS();
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-FOCUS")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Windows")},
        {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000F0000")},
        {QStringLiteral("Macros"),
         QVariantList{FocusMacro(QStringLiteral("Focus"), 1, QStringLiteral("FocussedWindowChanges")),
                      FocusMacro(QStringLiteral("Moved"), 2, QStringLiteral("FocussedWindowsFrameChanged"))}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = root},
                                                QStringLiteral("HExecuteActionListEntry FocusedWindow")));
    QProcess engine;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(engine.waitForStarted(10000));
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return engine.state() != QProcess::Running ||
                   LogLines().contains(QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId()));
        },
        30));
    // The engine has handled its own marker once it answers this process's round trip.
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    XNotificationCenter::PostNotification(QStringLiteral("QV_FrontWindowsFrameChanged"),
                                          QVariantMap{{QStringLiteral("FrontWindowTitle"), QStringLiteral("Notes")}});
    XNotificationCenter::PostNotification(QStringLiteral("QV_FrontWindowChanges"),
                                          QVariantMap{{QStringLiteral("FrontWindowTitle"), QStringLiteral("Inbox")}});
    EXPECT_TRUE(LoggedInFocusedWindowTrigger(QStringLiteral("Log: Moved Notes")));
    EXPECT_TRUE(LoggedInFocusedWindowTrigger(QStringLiteral("Log: Focus Inbox")));
    EXPECT_TRUE(LogLines().filter(QStringLiteral("Log: Focus Notes")).isEmpty());
    EXPECT_TRUE(LogLines().filter(QStringLiteral("Log: Moved Inbox")).isEmpty());
    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
}
