// A reload as the user triggers it, on the engine program running on the shared generator's file
// of 10,000 macros (binary): the bus's Reload method from the call until its reply
// ("Reload/Bus"), and QV_LoadMacroFiles from its posting until the macros are live
// ("Reload/Notification": the answer to a QV_CheckCommunication posted right after it, since the
// engine handles its notifications in order). The engine logs where the time went ("ReloadTiming"):
// the file read, the parse (on the queue that reads it), the main thread's wait for the parse,
// the previous model freed, the model built, the end of the parse after the last group, the
// triggers registered (internal macros and the groups activated), the rest of the reload's
// bracket; "reply" is the rest of the caller's time (the bus both ways, the handler's
// dispatch). The search records are made afterwards in idle slices, outside the reload: their
// whole time and longest slice are counters too. Beside it, in the same run, the bare peer: a warm
// libplist parse of the same file in a default process of its own ("peer_ms"), and the ratio.
// Each figure is the median of the runs. Needs a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchReload
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include "BenchGeneratedHome.h"
#include "BenchLibplist.h"
#include "BenchSupport.h"
#include "Engine/QVEngineBusService.h"
#include "XCAF/XNotificationCenter.h"
#include "QVBuiltPaths.h"

namespace
{

double TrueMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The engine's log, read as it grows.
class LogReader
{
public:
    // Reads what is written from now on: an earlier engine's lines stay behind.
    explicit LogReader(QString path) : mPath(std::move(path)), mOffset(QFile(mPath).size()) {}

    // Waits (running the loop) for the next line holding `marker`, from where the last wait ended;
    // empty when none came within `seconds`.
    QString WaitForLine(const QString& marker, double seconds)
    {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < qint64(seconds * 1000))
        {
            QFile file(mPath);
            if (file.open(QIODevice::ReadOnly))
            {
                const QByteArray all = file.readAll();
                const qsizetype found = all.indexOf(marker.toUtf8(), mOffset);
                if (found >= 0)
                {
                    const qsizetype end = all.indexOf('\n', found);
                    if (end >= 0)
                    {
                        mOffset = end + 1;
                        return QString::fromUtf8(all.mid(found, end - found));
                    }
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return QString();
    }

private:
    QString mPath;
    qsizetype mOffset;
};

// "name 123" pairs of a timing line, by name.
std::map<QString, double> Figures(const QString& line)
{
    std::map<QString, double> figures;
    static const QRegularExpression pair(QStringLiteral("([a-z][a-z ]*?) ([0-9]+(?:\\.[0-9]+)?)(?= |,|$)"));
    for (auto it = pair.globalMatch(line); it.hasNext();)
    {
        const auto match = it.next();
        figures[match.captured(1).trimmed()] = match.captured(2).toDouble();
    }
    return figures;
}

// The warm parse of the bare peer, in milliseconds, or a negative number when it failed.
double PeerWarmParse(const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--libplist-peer"), path});
    double values[4] = {};
    if (!child.waitForFinished(120000) || child.exitCode() != 0 ||
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2],
                    &values[3]) != 4)
        return -1;
    return values[2];
}

enum class Trigger
{
    Bus,
    Notification,
};

// Starts the engine, waits until it has loaded the file, reloads it `state`'s iterations times.
void Reload(benchmark::State& state, Trigger trigger)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return state.SkipWithError("needs a session bus: run under dbus-run-session");
    static GeneratedHome home(QStringLiteral("ReloadTiming"));
    if (!home.Ready())
        return state.SkipWithError("could not generate the macro file");
    LogReader log(home.LogFilePath());

    QProcess engine;
    engine.setProcessEnvironment(home.Environment());
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    {
        QEventLoop loop;
        QDBusServiceWatcher watcher(kEngineBusName, QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
        QObject::connect(&engine, &QProcess::finished, &loop, &QEventLoop::quit);
        engine.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=simulated")});
        loop.exec();
    }
    // The load at start, and its search records, are over before the first reload.
    if (engine.state() != QProcess::Running || log.WaitForLine(QStringLiteral("Reload times (us):"), 60).isEmpty() ||
        log.WaitForLine(QStringLiteral("Search records made:"), 60).isEmpty())
        return state.SkipWithError("the engine did not load its macro file");

    std::map<QString, std::vector<double>> phases;
    std::vector<double> walls;
    std::vector<double> peers;
    for (auto _ : state)
    {
        QElapsedTimer wall;
        bool done = false;
        if (trigger == Trigger::Bus)
        {
            QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                               QStringLiteral("Reload"));
            call << QVariantMap();
            wall.start();
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 60000);
            done = reply.type() == QDBusMessage::ReplyMessage;
        }
        else
        {
            QEventLoop loop;
            const QString token = QUuid::createUuid().toString();
            auto observer = BlockNotificationObserver::blockNotificationObserver(
                QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& info) {
                    if (info && info->value(QStringLiteral("Token")) == token)
                    {
                        done = true;
                        loop.quit();
                    }
                });
            wall.start();
            XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
            XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunication"),
                                                  QVariantMap{{QStringLiteral("Token"), token}});
            QObject::connect(&engine, &QProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        state.PauseTiming();
        if (!done)
            return state.SkipWithError("the engine did not answer");
        const QString times = log.WaitForLine(QStringLiteral("Reload times (us):"), 60);
        const QString records = log.WaitForLine(QStringLiteral("Search records made:"), 60);
        if (times.isEmpty() || records.isEmpty())
            return state.SkipWithError("the engine did not log the reload's times");
        walls.push_back(ms);
        double engineMs = 0;
        for (const auto& [name, value] : Figures(times))
        {
            phases[name].push_back(value / 1e3);
            if (name == QStringLiteral("total"))
                engineMs = value / 1e3;
        }
        phases[QStringLiteral("reply")].push_back(ms - engineMs);
        // What the phases leave of the engine's time: the reload's bracket (recorders stopped,
        // displays and remote triggers deferred and processed, marks tidied).
        double phasesMs = 0;
        for (const char* name : {"read", "waiting for the parse", "previous model freed", "model",
                                 "after the last group", "triggers"})
            phasesMs += phases[QString::fromLatin1(name)].back();
        phases[QStringLiteral("rest")].push_back(engineMs - phasesMs);
        const auto made = Figures(records);
        for (const char* name : {"longest", "longest on the processor", "all", "previous model freed"})
            if (auto it = made.find(QString::fromLatin1(name)); it != made.end())
                phases[QStringLiteral("records ") + it->first].push_back(it->second);
        // The bare peer between the reloads, so that both meet the same moments of the machine.
        peers.push_back(PeerWarmParse(home.MacroFilePath()));
        if (peers.back() < 0)
            return state.SkipWithError("the peer process failed");
        state.ResumeTiming();
    }
    engine.terminate();
    engine.waitForFinished(30000);

    const std::map<QString, const char*> counters{
        {QStringLiteral("read"), "read_ms"},
        {QStringLiteral("parse"), "parse_ms"},
        {QStringLiteral("waiting for the parse"), "wait_parse_ms"},
        {QStringLiteral("previous model freed"), "old_model_freed_ms"},
        {QStringLiteral("model"), "model_ms"},
        {QStringLiteral("after the last group"), "after_last_group_ms"},
        {QStringLiteral("triggers"), "triggers_ms"},
        {QStringLiteral("internal macros"), "internal_macros_ms"},
        {QStringLiteral("rest"), "rest_ms"},
        {QStringLiteral("total"), "engine_total_ms"},
        {QStringLiteral("reply"), "reply_ms"},
        {QStringLiteral("records longest"), "records_slice_max_ms"},
        {QStringLiteral("records longest on the processor"), "records_slice_max_cpu_ms"},
        {QStringLiteral("records previous model freed"), "idle_old_model_freed_ms"},
        {QStringLiteral("records all"), "records_idle_ms"},
    };
    for (const auto& [name, values] : phases)
        if (auto it = counters.find(name); it != counters.end())
            state.counters[it->second] = TrueMedian(values);
    const double ours = TrueMedian(walls);
    const double peer = TrueMedian(peers);
    state.counters["median_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

} // namespace

BENCHMARK_CAPTURE(Reload, Bus, Trigger::Bus)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reload, Notification, Trigger::Notification)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The bare peer's own process: default allocator, nothing of ours started.
    if (argc == 3 && std::strcmp(argv[1], "--libplist-peer") == 0)
        return RunLibplistPeer(argv[2]);
    return QVBenchmarkMain(argc, argv);
}
