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

    // Hiding minimises its windows.
    XApplicationIdentifier(*XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("tail"), 0))
        .Hide();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            for (const Platform::DesktopWindow& window : desktop->Windows().value())
                if (window.windowNumber == qint64(second))
                    return !window.onScreen;
            return false;
        }));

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
