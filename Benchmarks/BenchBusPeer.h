// What the bus benchmarks share: the benchmark program started again as a service of its own on
// the bus (a player, a notification server), the bare peer run as this program started again
// with its peer's arguments, and the figures of rounds in which ours and the peer alternate.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "BenchSupport.h"

namespace BenchBusPeer
{

// This program started with `arguments`, owning `service` on the session bus before the
// constructor returns; on destruction it is ended and its name gone from the bus.
class ServiceProcess
{
public:
    ServiceProcess(const QString& service, const QStringList& arguments) : mService(service)
    {
        mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        mProcess.start(QCoreApplication::applicationFilePath(), arguments);
        QDBusConnection bus = QDBusConnection::sessionBus();
        while (mProcess.state() != QProcess::NotRunning &&
               !bus.interface()->isServiceRegistered(mService).value())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~ServiceProcess()
    {
        mProcess.terminate();
        mProcess.waitForFinished(5000);
        QDBusConnection bus = QDBusConnection::sessionBus();
        while (bus.interface()->isServiceRegistered(mService).value())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool Running() const { return mProcess.state() == QProcess::Running; }

private:
    QString mService;
    QProcess mProcess;
};

// One round of the bare peer: this program started with `arguments` in `environment`, which
// prints the mean nanoseconds of its calls; those, or -1 when it failed.
inline double BareRound(const QStringList& arguments,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess peer;
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(), arguments);
    while (peer.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bool ok = false;
    const double nanoseconds = peer.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok && peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0 ? nanoseconds : -1;
}

// Each iteration's (manual) time is the mean call of one bare round.
inline void TimeBareRounds(benchmark::State& state, const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    for (auto _ : state)
    {
        const double nanoseconds = BareRound(arguments, environment);
        if (nanoseconds < 0)
            return state.SkipWithError("the bare peer failed");
        state.SetIterationTime(nanoseconds / 1e9);
    }
}

// The counters of alternating rounds: the median microseconds a call of ours and of the bare
// peer took, and the median of the rounds' ratios.
inline void SetPairedCounters(benchmark::State& state, const std::vector<double>& oursMicroseconds,
                              const std::vector<double>& bareMicroseconds)
{
    state.counters["ours_us"] = Median(oursMicroseconds);
    state.counters["bare_us"] = Median(bareMicroseconds);
    std::vector<double> ratios;
    for (size_t i = 0; i < oursMicroseconds.size() && i < bareMicroseconds.size(); ++i)
        ratios.push_back(bareMicroseconds[i] > 0 ? oursMicroseconds[i] / bareMicroseconds[i] : 0);
    state.counters["ratio"] = Median(ratios);
}

} // namespace BenchBusPeer
