// Macro groups shown in the menu bar, in the engine started as a user starts it, read by a
// status-notifier host of the test's own: each group is an item of its own beside the engine's,
// a variable title follows a macro run from outside, the group menus run their macros when chosen
// and on opening, and a reload keeps every registration.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>

#include "FakeStatusNotifierHost.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::FakeHostMenuItem;
using TestSupport::FakeStatusNotifierHost;
using TestSupport::RunMainLoopUntil;

// The macro file as a tool that shares no code with the engine writes it.
bool WriteGroupMenusFile(const QString& path, bool later)
{
    QStringList arguments{TestSupport::Fixture(QStringLiteral("Engine/make-group-status-menus.py")), path};
    if (later)
        arguments << QStringLiteral("--later");
    QProcess python;
    python.start(TestSupport::OutsideProgram("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Runs `macro` in the running engine with `value`, as another program does.
bool RunInEngine(const QString& macro, const QString& value)
{
    QProcess client;
    client.start(TestSupport::EngineProgram(),
                 {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=%1&value=%2").arg(macro, value)});
    return client.waitForFinished(20000) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

bool Logged(const QString& text, qsizetype from)
{
    return !TestSupport::LogLines().mid(from).filter(text).isEmpty();
}

bool Serving(const QString& service)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(service);
}

TEST(EngineGroupStatusMenu, EachGroupIsAnItemOfItsOwnThatAReloadKeeps)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    const QString file = QDir::temp().filePath(QStringLiteral("GroupStatusMenus.plist"));
    ASSERT_TRUE(WriteGroupMenusFile(file, false));
    const qsizetype before = TestSupport::LogLines().size();
    TestSupport::EngineMacroRuns runs;
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = file},
                                              QStringLiteral("HExecuteActionListEntry StatusMenu")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    // The engine's own item and one per group.
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.RegisteredStatusNotifierItems().size() == 3; }, 20))
        << host.RegisteredStatusNotifierItems().join(u' ').toStdString();

    // Told apart by their tool tips: the engine's, none for the icon-only group, and the
    // title group's, "Quavrel" while its variable is empty.
    QString iconItem;
    QString titleItem;
    for (const QString& item : host.RegisteredStatusNotifierItems())
    {
        const std::optional<QString> title = host.ToolTipTitle(item);
        ASSERT_TRUE(title) << item.toStdString();
        if (title->isEmpty())
            iconItem = item;
        else if (*title == QLatin1String("Quavrel"))
            titleItem = item;
    }
    ASSERT_FALSE(iconItem.isEmpty());
    ASSERT_FALSE(titleItem.isEmpty());

    // A macro run from outside sets the variable: the second item is retitled.
    ASSERT_TRUE(RunInEngine(QStringLiteral("Set%20Title"), QStringLiteral("Busy")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return host.ToolTipTitle(titleItem) == QStringLiteral("Busy"); }, 15));

    // Opening the icon group's menu runs its auto-run macro; choosing an item runs that one.
    std::optional<FakeHostMenuItem> menu = host.OpenMenu(0, iconItem);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Opener"), 1, 15));
    const FakeHostMenuItem* chosen = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Chosen Item"));
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(FakeStatusNotifierHost::Find(*menu, QStringLiteral("Opener")));
    ASSERT_TRUE(host.Click(chosen->id, iconItem));
    EXPECT_TRUE(RunMainLoopUntil([&] { return Logged(QStringLiteral("chosen from the group menu"), before); }, 15));

    // A reload with one more macro: the same items stay registered, nothing registers anew.
    const int registrations = host.RegistrationCount();
    ASSERT_TRUE(WriteGroupMenusFile(MMacroPreferenceFile::MacroFilePath(), true));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return Logged(QStringLiteral("Reusing the status item of Title Group"), before); }, 15));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            menu = host.OpenMenu(0, iconItem);
            return menu && FakeStatusNotifierHost::Find(*menu, QStringLiteral("Added Later"));
        },
        15));
    EXPECT_EQ(host.RegistrationCount(), registrations);
    EXPECT_TRUE(Serving(iconItem));
    EXPECT_TRUE(Serving(titleItem));
    EXPECT_EQ(host.ToolTipTitle(titleItem), QStringLiteral("Busy"));
    EXPECT_TRUE(engine.Quit());
}

} // namespace
