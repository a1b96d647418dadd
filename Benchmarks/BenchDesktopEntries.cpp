// Naming an application from the installed desktop entries: a look-up once the entries are read
// (what every newly seen application costs) against reading every applications folder again
// (what a look-up would cost without keeping them). The folders are the machine's own.
#include <QCoreApplication>
#include <QStandardPaths>

#include "BenchSupport.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Folders.h"

namespace
{

QStringList Folders()
{
    QStringList roots{Platform::DataHomeFolder() + QStringLiteral("/applications")};
    for (const QString& folder : Platform::DataFolders())
        roots << folder + QStringLiteral("/applications");
    return roots;
}

// A window no entry names, so every look-up walks all entries and all three rules.
void BM_FindKept(benchmark::State& state)
{
    Platform::DesktopEntries entries(Folders());
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    const QStringList commandLine{sh, QStringLiteral("-c"), QStringLiteral("true")};
    entries.Find(QString(), QStringLiteral("QvNoSuchClass"), sh, commandLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(entries.Find(QStringLiteral("qvnosuch"), QStringLiteral("QvNoSuchClass"), sh, commandLine));
    state.counters["reads"] = entries.Reads();
}
BENCHMARK(BM_FindKept)->Unit(benchmark::kMicrosecond);

void BM_ReadAllFolders(benchmark::State& state)
{
    for (auto _ : state)
    {
        Platform::DesktopEntries entries(Folders());
        benchmark::DoNotOptimize(entries.Find(QString(), QStringLiteral("QvNoSuchClass"), QString(), {}));
    }
}
BENCHMARK(BM_ReadAllFolders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
