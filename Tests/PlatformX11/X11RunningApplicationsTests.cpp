#include <gtest/gtest.h>

#include <QProcess>

#include "MFramework/XApplicationIdentifier.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XRunningApplicationsList.h"

using TestSupport::RunMainLoopUntil;

namespace
{

struct Recorder : HandleFrontAppChangedReceiver, HandleAppLaunchQuitReceiver
{
    QStringList log;
    void HandleFrontAppChanged(const QVRRunningApplication& now, const QVRRunningApplication&) override
    {
        log << QStringLiteral("front ") + now.name();
    }
    QString ReceiverClassName() const override { return QStringLiteral("Recorder"); }
    void HandleAppLaunched(const QVRRunningApplication& application) override
    {
        log << QStringLiteral("launched ") + application.name();
    }
    void HandleAppQuit(const QVRRunningApplication& application) override
    {
        log << QStringLiteral("quit ") + application.name();
    }
};

// Two programs with different executables own the test windows, so /proc tells them apart.
std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

} // namespace

TEST(X11RunningApplications, LaunchesFrontChangesAndQuitsArriveInOrderAndOperationsAct)
{
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    Platform::XDesktop::Install(desktop);

    auto sleeper = Start(QStringLiteral("sleep"), {QStringLiteral("60")});
    const xcb_window_t first = client.MakeWindow(QRect(50, 50, 200, 100), sleeper->processId());
    ASSERT_TRUE(RunMainLoopUntil([&] { return desktop->RunningApplications().value().size() == 1; }));
    XRunningApplicationsList::Start();
    Recorder recorder;

    auto tail = Start(QStringLiteral("tail"), {QStringLiteral("-f"), QStringLiteral("/dev/null")});
    const xcb_window_t second = client.MakeWindow(QRect(300, 50, 200, 100), tail->processId());
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.log.size() >= 2; }))
        << recorder.log.join(u',').toStdString();
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("launched tail"), QStringLiteral("front tail")}));

    // Switching through the identity brings the other application forward.
    recorder.log.clear();
    const XApplicationIdentifier sleepApp(
        *XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("sleep"), 0));
    sleepApp.Switch(true, false, false);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !recorder.log.isEmpty(); }));
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("front sleep")});

    // Hiding minimises its windows; the application is then hidden, and still running.
    const QVRRunningApplication tailRecord = *XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("tail"), 0);
    EXPECT_FALSE(tailRecord.isHidden());
    XApplicationIdentifier(tailRecord).Hide();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            for (const Platform::DesktopWindow& window : desktop->Windows().value())
                if (window.windowNumber == qint64(second))
                    return !window.onScreen;
            return false;
        }));
    ASSERT_TRUE(RunMainLoopUntil([&] { return tailRecord.isHidden(); }));
    EXPECT_FALSE(tailRecord.isBackgroundApp());
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("quit tail")));

    // Force-quitting ends the process; its window goes with it and the list reports the quit.
    recorder.log.clear();
    sleepApp.ForceQuit(false);
    ASSERT_TRUE(sleeper->waitForFinished(5000));
    xcb_destroy_window(client.Raw(), first);
    client.Sync();
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.log.contains(QStringLiteral("quit sleep")); }))
        << recorder.log.join(u',').toStdString();

    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    tail->kill();
    tail->waitForFinished();
}

TEST(X11RunningApplications, WindowKindsGiveBackgroundAndHidingWithoutWindowManagerKeepsTheApplication)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    Platform::XDesktop::Install(desktop);

    auto sleeper = Start(QStringLiteral("sleep"), {QStringLiteral("60")});
    auto tail = Start(QStringLiteral("tail"), {QStringLiteral("-f"), QStringLiteral("/dev/null")});
    client.MakeWindow(QRect(50, 50, 200, 100), sleeper->processId());
    // A panel is all the other process shows: it is no application a user works in.
    const xcb_window_t panel = client.MakeWindow(QRect(0, 0, 400, 20), tail->processId(), 0, false);
    const xcb_atom_t dock = client.Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, panel, client.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    xcb_map_window(client.Raw(), panel);
    client.Sync();
    ASSERT_TRUE(RunMainLoopUntil([&] { return desktop->RunningApplications().value().size() == 2; }));
    for (const Platform::DesktopApplication& application : desktop->RunningApplications().value())
    {
        SCOPED_TRACE(application.name.toStdString());
        EXPECT_EQ(application.background, application.processIdentifier == tail->processId());
        EXPECT_FALSE(application.hidden);
    }

    XRunningApplicationsList::Start();
    Recorder recorder;
    const std::vector<QVRRunningApplication> foreground = XRunningApplicationsList::GetForegroundApplicationsSortedByUse();
    ASSERT_EQ(foreground.size(), 1u);
    EXPECT_EQ(foreground.front().name(), QStringLiteral("sleep"));
    EXPECT_EQ(XRunningApplicationsList::GetApplication(1)->name(), QStringLiteral("sleep"));

    // Without a window manager hiding unmaps the windows; the application stays listed, hidden.
    const QVRRunningApplication sleepRecord = foreground.front();
    ASSERT_TRUE(sleepRecord.hide());
    EXPECT_TRUE(sleepRecord.isHidden());
    XRunningApplicationsList::UpdateNow();
    EXPECT_TRUE(XRunningApplicationsList::FindApplicationWithRunningApplication(sleepRecord));
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("quit sleep"))) << recorder.log.join(u',').toStdString();
    ASSERT_TRUE(sleepRecord.unhide());
    EXPECT_FALSE(sleepRecord.isHidden());

    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    for (auto* process : {sleeper.get(), tail.get()})
    {
        process->kill();
        process->waitForFinished();
    }
}
