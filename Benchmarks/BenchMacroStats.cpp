// Counting a macro run on the main thread against queueing an empty job on a bare queue (the
// least a hand-off to another thread costs), the same number of times each; reading a macro's
// last use from the published copy against a read on the statistics queue; and building the installed-applications cache
// from 500 desktop entries, cold, against only reading the same files whole.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "Actions/Executor/HMacroStats.h"
#include "BenchSupport.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/HTimeSaved.h"
#include "Platform/XDispatchQueue.h"

namespace
{
constexpr int kDrainEvery = 4096;

// What piles up meanwhile (the queue's backlog, the posts waiting for the main loop) is let
// through outside the timing, so both sides are measured with short queues.
template <typename Drain> void Drained(benchmark::State& state, int64_t& count, Drain drain)
{
    if (++count % kDrainEvery == 0)
    {
        state.PauseTiming();
        drain();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_Executed(benchmark::State& state)
{
    HMacroStats::Start();
    HMacroStats::FinishForTesting();
    const QString uid = QStringLiteral("5A0E0000-0000-4000-8000-0000000000B1");
    int64_t count = 0;
    for (auto _ : state)
    {
        HMacroStats::Executed(uid);
        Drained(state, count, [] { HMacroStats::FinishForTesting(); });
    }
    HMacroStats::Stop();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_Executed)->Unit(benchmark::kNanosecond)->Iterations(300000);

void BM_BareAsync(benchmark::State& state)
{
    static XDispatchQueue queue(QStringLiteral("BenchBare"));
    int64_t count = 0;
    for (auto _ : state)
    {
        queue.Async([] {});
        Drained(state, count, [] { queue.Finish(); });
    }
    queue.Finish();
}
BENCHMARK(BM_BareAsync)->Unit(benchmark::kNanosecond)->Iterations(300000);

// Reading a macro's last use, as sorting and searching do once per macro: the published copy
// against a synchronous read on the statistics queue.
void BM_LastExecutedPublished(benchmark::State& state)
{
    HMacroStats::Start();
    const QString uid = QStringLiteral("5A0E0000-0000-4000-8000-0000000000B2");
    HMacroStats::Executed(uid);
    HMacroStats::FinishForTesting();
    for (auto _ : state)
        benchmark::DoNotOptimize(HTimeSaved::GetLastExecuted(uid));
    HMacroStats::Stop();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_LastExecutedPublished)->Unit(benchmark::kNanosecond);

void BM_LastExecutedOnTheQueue(benchmark::State& state)
{
    HMacroStats::Start();
    const QString uid = QStringLiteral("5A0E0000-0000-4000-8000-0000000000B2");
    HMacroStats::Executed(uid);
    HMacroStats::FinishForTesting();
    for (auto _ : state)
        benchmark::DoNotOptimize(HMacroStats::GetMacroStats(uid));
    HMacroStats::Stop();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_LastExecutedOnTheQueue)->Unit(benchmark::kNanosecond);

QString EntriesFolder()
{
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/bench-entries/applications");
        QDir(path).removeRecursively();
        QDir().mkpath(path + QStringLiteral("/Utilities"));
        for (int i = 0; i < 500; ++i)
        {
            const QString name = QStringLiteral("app%1").arg(i, 3, 10, QLatin1Char('0'));
            QFile file(path + (i % 10 == 0 ? QStringLiteral("/Utilities/") : QStringLiteral("/")) + name +
                       QStringLiteral(".desktop"));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            // Real entries carry many translated names and comments before and after the keys.
            QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\n";
            for (int l = 0; l < 40; ++l)
                text += "Name[l" + QByteArray::number(l) + "]=" + name.toUtf8() + " translated\nComment[l" +
                        QByteArray::number(l) + "]=Does something useful with files\n";
            text += "Exec=/usr/bin/" + name.toUtf8() + " %U\nCategories=" +
                    (i % 7 == 0 ? QByteArray("Utility;") : QByteArray("Office;")) + "\nIcon=" + name.toUtf8() + "\n";
            file.write(text);
        }
        return path;
    }();
    return folder;
}

void BM_ColdRefresh500(benchmark::State& state)
{
    CopyAllApplications::SetFoldersForTesting(QStringList{EntriesFolder()});
    size_t listed = 0;
    for (auto _ : state)
    {
        CopyAllApplications::ForgetCacheForTesting();
        XApplicationList out;
        CopyAllApplications::CopyApplications(CopyAllApplications::kApplications | CopyAllApplications::kUtilities,
                                              out, XApplicationList(), XApplicationList());
        listed = out.Count();
    }
    state.counters["listed"] = double(listed);
    CopyAllApplications::SetFoldersForTesting(std::nullopt);
}
BENCHMARK(BM_ColdRefresh500)->Unit(benchmark::kMillisecond);

void BM_ReadEntriesWhole(benchmark::State& state)
{
    QStringList paths;
    for (const QString& sub : {QString(), QStringLiteral("/Utilities")})
        for (const QString& name : QDir(EntriesFolder() + sub).entryList({QStringLiteral("*.desktop")}, QDir::Files))
            paths << EntriesFolder() + sub + u'/' + name;
    qint64 bytes = 0;
    for (auto _ : state)
    {
        bytes = 0;
        for (const QString& path : paths)
        {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = double(paths.size());
}
BENCHMARK(BM_ReadEntriesWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    QDir(QDir::tempPath() + QStringLiteral("/bench-entries")).removeRecursively();
    return result;
}
