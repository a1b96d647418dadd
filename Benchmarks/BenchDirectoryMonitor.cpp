// The folder monitor under a burst: 10,000 files created at once in a watched folder. Reports
// the time until every name has been reported, the names lost (must be 0: a full kernel queue
// makes the folder be listed again, never drops a name) and the process's CPU time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "Utility/Files/DirectoryMonitor.h"

namespace
{

double CPUSeconds()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_DirectoryMonitorBurst(benchmark::State& state)
{
    const int count = int(state.range(0));
    int lost = 0;
    double cpu = 0;
    int run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        QTemporaryDir folder;
        QSet<QString> reported;
        DirectoryMonitor::SetTriggerHook([&](const QString&, const QString& path) { reported.insert(path); });
        DirectoryMonitor::Interest interest;
        interest.mUID = QStringLiteral("BENCH-%1").arg(++run);
        interest.mPath = folder.path();
        interest.mObserveWhen = kDirectoryMonitorObserveWhenImmediate;
        DirectoryMonitor::StartMonitoring(interest);
        const QByteArray base = QFile::encodeName(folder.path()) + "/file-";
        const double cpuBefore = CPUSeconds();
        state.ResumeTiming();

        for (int i = 0; i < count; ++i)
        {
            const int fd =
                ::open((base + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        QEventLoop loop;
        // Waits for the reports; a lost name would keep this loop going, so a bound ends it.
        for (int spins = 0; reported.size() < count && spins < 2000000; ++spins)
            loop.processEvents(QEventLoop::WaitForMoreEvents, 50);

        state.PauseTiming();
        cpu += CPUSeconds() - cpuBefore;
        lost += count - int(reported.size());
        DirectoryMonitor::StopMonitoring(interest);
        QCoreApplication::processEvents();
        DirectoryMonitor::SetTriggerHook(nullptr);
        state.ResumeTiming();
    }
    state.counters["lost"] = benchmark::Counter(lost);
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DirectoryMonitorBurst)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same burst unwatched: what creating the files costs by itself.
void BM_CreateFilesUnwatched(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        QTemporaryDir folder;
        const QByteArray base = QFile::encodeName(folder.path()) + "/file-";
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
        {
            const int fd =
                ::open((base + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        state.PauseTiming();
        folder.remove();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateFilesUnwatched)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkDataFolder data(QStringLiteral("BenchDirectoryMonitor"));
    return QVBenchmarkMain(argc, argv);
}
