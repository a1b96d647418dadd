// The live condition display: from an update to the engine's answer shown ("variable Foo is 1"
// run by the engine as a small If Then Else that answers over the bus). The peer is the bare bus
// round trip to the same engine: this program started again with --peer, in a process of its
// own, posting the engine's echo request and waiting for the echo.
//   Benchmarks/BenchConditionDisplay   (a session bus and home of its own; offscreen)
// Counters: update_to_answer_ms (median), peer_echo_ms (median), ratio (ours / peer's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "BenchEditorMain.h"
#include "BenchSupport.h"

#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "EditorFields/Displays/ConditionDisplay.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kRounds = 40;

class Owner : public ConditionDisplayProtocol
{
public:
    CConditionList list;
    const CConditionList* conditionDisplayConditionList(ConditionDisplay*) override { return &list; }
};

// The engine program on the simulated desktop, on this program's bus and home; ended at exit.
class Engine
{
public:
    Engine()
    {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=simulated")});
        if (!mProcess.waitForStarted())
            return;
        const QByteArray line = QStringLiteral("Quavrel Engine started (pid %1)").arg(mProcess.processId()).toUtf8();
        const QString log = qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log");
        QElapsedTimer limit;
        limit.start();
        while (!mReady && mProcess.state() == QProcess::Running && limit.elapsed() < 30000)
        {
            QFile file(log);
            mReady = file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
            if (!mReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Engine()
    {
        mProcess.terminate();
        mProcess.waitForFinished(30000);
    }
    bool Ready() const { return mReady; }

private:
    QProcess mProcess;
    bool mReady = false;
};

double RunUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

void UpdateToAnswerShown(benchmark::State& state)
{
    Engine engine;
    if (!engine.Ready())
    {
        state.SkipWithError("the engine did not finish launching");
        return;
    }
    QVWindow window(QRectF(100, 100, 240, 40));
    auto* field = new QVTextField(QRectF(10, 10, 220, 22));
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront(nullptr);
    Owner owner;
    owner.list.AppendCondition(CBaseCondition::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Variable")},
                    {QStringLiteral("Variable"), QStringLiteral("Foo")},
                    {QStringLiteral("VariableConditionType"), QStringLiteral("Is")},
                    {QStringLiteral("VariableValue"), QStringLiteral("1")}}));
    ConditionDisplay display;
    display.setDisplay(field);
    display.setDelegate(&owner);
    // The first answer also brings the engine's action classes into use.
    display.updateConditionDisplay();
    RunUntil([&] { return !display.uid(); }, 10);
    std::vector<double> rounds;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        display.updateConditionDisplay();
        RunUntil([&] { return !display.uid(); }, 10);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        rounds.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer"), QString::number(rounds.size())});
    RunUntil([&] { return peer.state() == QProcess::NotRunning; }, 120);
    const double peerMs = QString::fromUtf8(peer.readAllStandardOutput()).trimmed().toDouble();
    const double ours = Median(rounds);
    state.counters["update_to_answer_ms"] = ours;
    state.counters["peer_echo_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? ours / peerMs : 0;
    state.counters["shown_true"] = field->stringValue() == QStringLiteral("(currently true)") ? 1 : 0;
}
BENCHMARK(UpdateToAnswerShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

// The peer: the engine's echo over the bus, `count` times; prints the median milliseconds.
int Peer(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : kRounds;
    std::vector<double> rounds;
    for (int i = 0; i < count + 1; ++i)
    {
        const QString token = QStringLiteral("echo %1").arg(i);
        bool echoed = false;
        const auto observer = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& info) {
                echoed = echoed || (info && PlistString(info->value(QStringLiteral("Token"))) == token);
            });
        QElapsedTimer timer;
        timer.start();
        XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunication"),
                                              QVariantMap{{QStringLiteral("Token"), token}});
        RunUntil([&] { return echoed; }, 10);
        if (i > 0)
            rounds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%f\n", Median(rounds));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--peer") == 0)
    {
        Platform::RecordMainThread();
        Platform::SetProcessRole(Platform::ProcessRole::Tool);
        return Peer(argc, argv);
    }
    QVBenchmarkHome home;
    QProcess* bus = QVStartBenchmarkBus();
    const int result = QVOffscreenEditorBenchmarkMain(argc, argv);
    if (bus)
        bus->terminate();
    return result;
}
