#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

// The middle sample (the upper of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Counters ours_median_ms, peer_median_ms and ratio (ours ÷ peer, 0 without the peer's) of two
// sides' samples in milliseconds.
inline void ReportMedians(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& peer)
{
    const double oursMedian = Median(ours);
    const double peerMedian = Median(peer);
    state.counters["ours_median_ms"] = oursMedian;
    state.counters["peer_median_ms"] = peerMedian;
    state.counters["ratio"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
}

// The platform a bare peer runs on: X11 when this program put its widgets on a display (the
// peer inherits DISPLAY and QT_QPA_PLATFORM), else offscreen.
inline QString PeerPlatform()
{
    return qgetenv("QT_QPA_PLATFORM") == "xcb" ? QStringLiteral("xcb") : QStringLiteral("offscreen");
}

// The median milliseconds a bare peer program prints when started (on PeerPlatform) with a file
// that holds `text`, the iteration count and `extra`; -1 when it did not answer.
inline double PeerMedianMsWithFile(const QString& program, const QString& fileName, const QString& text,
                                   int iterations, const QStringList& extra = {})
{
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/') + fileName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return -1;
    file.close();
    QProcess peer;
    peer.start(program,
               QStringList{path, QString::number(iterations)} + extra + QStringList{QStringLiteral("-platform"), PeerPlatform()});
    if (!peer.waitForFinished(120000) || peer.exitCode() != 0)
        return -1;
    return peer.readAllStandardOutput().trimmed().toDouble();
}

// Runs a bare peer program (offscreen) that prints one time in milliseconds per line, and gives
// each benchmark iteration the next of them.
inline void ReplayPeerTimes(benchmark::State& state, const QString& program, QStringList arguments,
                            int waitMs)
{
    QProcess peer;
    arguments << QStringLiteral("-platform") << QStringLiteral("offscreen");
    peer.start(program, arguments);
    if (!peer.waitForFinished(waitMs) || peer.exitCode() != 0)
    {
        state.SkipWithError("the bare peer did not run");
        return;
    }
    const QList<QByteArray> lines = peer.readAllStandardOutput().trimmed().split('\n');
    int i = 0;
    for (auto _ : state)
        state.SetIterationTime(i < lines.size() ? lines[i++].toDouble() : 0);
}

// The end of every benchmark program, once its Qt application is made: the hooks installed,
// then every benchmark of the program; its exit status.
inline int QVRunBenchmarks(int& argc, char** argv)
{
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A command line to a bare peer that answers each with the nanoseconds its work took (first
// word of its answer line): those nanoseconds in seconds, 0 when it does not answer.
inline double PeerCommandSeconds(QProcess& peer, const QByteArray& command)
{
    peer.write(command);
    while (!peer.canReadLine())
        if (!peer.waitForReadyRead(60000))
            return 0;
    return peer.readLine().split(' ').first().toDouble() / 1e9;
}

// The usual benchmark program: the allocator tuned as the engine tunes it (unless
// `tuneAllocator` is false), main thread recorded, a Qt application, the hooks installed, then
// every benchmark of the program.
inline int QVBenchmarkMain(int argc, char** argv, bool tuneAllocator = true)
{
    if (tuneAllocator)
        Platform::TuneAllocator();
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    return QVRunBenchmarks(argc, argv);
}

// A throw-away home for preferences, logs and stores, pointed at by HOME and the XDG folders
// before any thread starts (construct it first in main).
class QVBenchmarkHome
{
public:
    QVBenchmarkHome()
    {
        qputenv("HOME", mHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (mHome.path() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (mHome.path() + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_STATE_HOME", (mHome.path() + QStringLiteral("/.local/state")).toUtf8());
        qputenv("XDG_CACHE_HOME", (mHome.path() + QStringLiteral("/.cache")).toUtf8());
    }

private:
    QTemporaryDir mHome;
};

// A throw-away data folder under the temporary folder, made and pointed at by XDG_DATA_HOME and
// TMPDIR before any thread starts (construct it first in main), removed again when it goes.
class QVBenchmarkDataFolder
{
public:
    explicit QVBenchmarkDataFolder(const QString& name) : mPath(QDir::tempPath() + QLatin1Char('/') + name)
    {
        QDir(mPath).removeRecursively();
        QDir().mkpath(mPath);
        ::setenv("XDG_DATA_HOME", mPath.toUtf8().constData(), 1);
        ::setenv("TMPDIR", mPath.toUtf8().constData(), 1);
    }
    ~QVBenchmarkDataFolder() { QDir(mPath).removeRecursively(); }
    QVBenchmarkDataFolder(const QVBenchmarkDataFolder&) = delete;
    QVBenchmarkDataFolder& operator=(const QVBenchmarkDataFolder&) = delete;

private:
    QString mPath;
};

// Starts a session bus of the benchmark's own and points this process (and the children it
// starts afterwards) at it; the daemon, or null when it did not start.
inline QProcess* QVStartBenchmarkBus()
{
    auto* daemon = new QProcess;
    daemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (!daemon->waitForStarted(5000) || !daemon->waitForReadyRead(5000))
        return nullptr;
    const QByteArray address = daemon->readLine().trimmed();
    if (address.isEmpty())
        return nullptr;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    return daemon;
}
