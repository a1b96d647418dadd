// Distributed notifications: the round trip between two processes on one session bus (a ping
// posted here, answered by a pong from the other process), a post to this process through the
// bus, and the throughput of in-process posts. Starts its own dbus-daemon.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstring>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include "BenchSupport.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QVariantMap kInfo{{QStringLiteral("Variable"), QStringLiteral("Clipboard History Count")},
                        {QStringLiteral("Engine"), true},
                        {QStringLiteral("Value"), qint64(12345)}};

bool WaitFor(const bool& flag)
{
    QEventLoop loop;
    while (!flag)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

// The other process: answers every ping with a pong carrying the same user info.
int RunEcho()
{
    bool quit = false;
    auto ping = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_BenchPing"), [](const std::optional<QVariantMap>& info) {
            XNotificationCenter::PostNotification(QStringLiteral("QV_BenchPong"), info);
        });
    auto stop = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_BenchQuit"), [&] { quit = true; });
    XNotificationCenter::PostNotification(QStringLiteral("QV_BenchReady"));
    WaitFor(quit);
    return 0;
}

QProcess* gDaemon = nullptr;
QProcess* gEcho = nullptr;

bool StartBus()
{
    gDaemon = QVStartBenchmarkBus();
    return gDaemon != nullptr;
}

bool StartEcho()
{
    bool ready = false;
    auto observer =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_BenchReady"), [&] { ready = true; });
    gEcho = new QProcess;
    gEcho->setProcessChannelMode(QProcess::ForwardedChannels);
    gEcho->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--echo")});
    if (!gEcho->waitForStarted(5000))
        return false;
    return WaitFor(ready);
}
} // namespace

static void BM_RoundTripTwoProcesses(benchmark::State& state)
{
    bool pong = false;
    auto observer =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_BenchPong"), [&] { pong = true; });
    for (auto _ : state)
    {
        pong = false;
        XNotificationCenter::PostNotification(QStringLiteral("QV_BenchPing"), kInfo);
        WaitFor(pong);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTripTwoProcesses)->UseRealTime();

static void BM_PostToSelfThroughBus(benchmark::State& state)
{
    bool arrived = false;
    auto observer =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_BenchSelf"), [&] { arrived = true; });
    for (auto _ : state)
    {
        arrived = false;
        XNotificationCenter::PostNotification(QStringLiteral("QV_BenchSelf"), kInfo);
        WaitFor(arrived);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostToSelfThroughBus)->UseRealTime();

static void BM_InternalPost(benchmark::State& state)
{
    int observers[4];
    int64_t calls = 0;
    for (int i = 0; i < int(state.range(0)); ++i)
        XNotificationCenter::AddApplicationInternalObserver(
            &observers[i], [&](const XNotification&) { ++calls; }, QStringLiteral("QV_BenchInternal"));
    const QString name = QStringLiteral("QV_BenchInternal");
    for (auto _ : state)
        XNotificationCenter::PostApplicationInternalNotification(name, QVariant(), kInfo);
    for (int i = 0; i < int(state.range(0)); ++i)
        XNotificationCenter::RemoveApplicationInternalObserver(&observers[i]);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InternalPost)->Arg(1)->Arg(4);

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Tool);
    const bool echo = argc > 1 && std::strcmp(argv[1], "--echo") == 0;
    if (!echo && !StartBus())
    {
        std::fprintf(stderr, "BenchNotifications: no dbus-daemon\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    if (echo)
        return RunEcho();
    if (!StartEcho())
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    XNotificationCenter::PostNotification(QStringLiteral("QV_BenchQuit"));
    gEcho->waitForFinished(5000);
    gDaemon->terminate();
    gDaemon->waitForFinished(5000);
    return 0;
}
