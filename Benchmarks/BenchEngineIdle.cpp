// The engine program from its start to its "started" line, and its memory once idle, on the
// simulated desktop without a display (so its interface runs offscreen). With QV_PEER_ENGINE
// naming another build of the engine (one that made a QCoreApplication), the same is measured
// for it in the same run. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchEngineIdle
// Counters: rss_mb and peak_mb (VmRSS and VmHWM 300 ms after the line).
#include "BenchSupport.h"

#include <chrono>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "QVBuiltPaths.h"

namespace
{
double StatusMegabytes(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void MeasureEngine(benchmark::State& state, const QString& program)
{
    if (program.isEmpty() || !QFile::exists(program))
    {
        state.SkipWithError("no such engine program (QV_PEER_ENGINE)");
        return;
    }
    double rss = 0, peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        QTemporaryDir root;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUAVREL_DESKTOP"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), root.path());
        for (const char* name : {"CONFIG", "DATA", "STATE", "CACHE"})
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(name)),
                               root.filePath(QString::fromLatin1(name).toLower()));
        const QString log = root.filePath(QStringLiteral("state/Quavrel/Engine.log"));
        QProcess engine;
        engine.setProcessEnvironment(environment);
        engine.setProcessChannelMode(QProcess::ForwardedChannels);
        state.ResumeTiming();

        engine.start(program, {QStringLiteral("--desktop=simulated")});
        engine.waitForStarted();
        const QByteArray line = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId()).toUtf8();
        QElapsedTimer limit;
        limit.start();
        bool started = false;
        while (!started && engine.state() == QProcess::Running && limit.elapsed() < 30000)
        {
            QFile file(log);
            started = file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
            if (!started)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }

        state.PauseTiming();
        if (!started)
        {
            state.SkipWithError("the engine did not log that it started");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        rss = StatusMegabytes(engine.processId(), "VmRSS:");
        peak = StatusMegabytes(engine.processId(), "VmHWM:");
        engine.terminate();
        engine.waitForFinished(30000);
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = rss;
    state.counters["peak_mb"] = peak;
}

void EngineStartAndIdleMemory(benchmark::State& state)
{
    MeasureEngine(state, QString::fromUtf8(QV_ENGINE_PROGRAM));
}

void PeerEngineStartAndIdleMemory(benchmark::State& state)
{
    MeasureEngine(state, qEnvironmentVariable("QV_PEER_ENGINE"));
}
} // namespace

BENCHMARK(EngineStartAndIdleMemory)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PeerEngineStartAndIdleMemory)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
