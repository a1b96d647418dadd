// A 10 MB UTF-8 text read from a file into a variable and written from the variable to another
// file (Read File then Write File, DoAction to completion through the executor), five times in
// one macro so that the executor's start is shared, against five bare QFile reads, decodings,
// encodings and QFile writes of the same bytes. The target is at most 1.5 times the bare figure.
// The macro runs once as the first of an idle executor, whose first tick comes 10 ms after it
// starts, and once while another macro keeps the executor running, which leaves that wait out.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "BenchRunningExecutor.h"
#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
constexpr int kRounds = 5;

QString Path(const char* name)
{
    return QDir::homePath() + u'/' + QLatin1String(name);
}

void MakeSource()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    const QByteArray line =
        QStringLiteral("A line of text with some accents – é, ü, ✓ – and digits 0123456789.\n").toUtf8();
    QByteArray text;
    text.reserve(10 * 1024 * 1024 + line.size());
    while (text.size() < 10 * 1024 * 1024)
        text += line;
    QFile file(Path("source.txt"));
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

HActionList ReadAndWriteList()
{
    MakeSource();
    QVariantList actions;
    for (int i = 0; i < kRounds; ++i)
        actions << QVariantMap{{"MacroActionType", "ReadFile"},
                               {"Destination", "Variable"},
                               {"Variable", "Local Body"},
                               {"Source", Path("source.txt")}}
                << QVariantMap{{"MacroActionType", "WriteFile"},
                               {"Source", "Variable"},
                               {"Variable", "Local Body"},
                               {"Destination", Path("actions.txt")},
                               {"Format2", "PlainText"},
                               {"Format", "PlainText"},
                               {"Encoding", "UTF8"}};
    return HActionList(actions);
}

bool WrittenWhole()
{
    return QFile(Path("actions.txt")).size() == QFile(Path("source.txt")).size();
}

void BM_ReadAndWriteFileActions(benchmark::State& state)
{
    const HActionList list = ReadAndWriteList();
    for (auto _ : state)
    {
        HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                                  QStringLiteral("Bench"), QString(), QStringLiteral("Bench"),
                                                  list, QUuid());
        while (HExecuteActionListManager::IsExecuting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!WrittenWhole())
        state.SkipWithError("the written file differs in size");
}
BENCHMARK(BM_ReadAndWriteFileActions)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndWriteFileActionsInRunningExecutor(benchmark::State& state)
{
    const HActionList list = ReadAndWriteList();
    const QVBenchRunningExecutor running;
    for (auto _ : state)
        QVBenchRunningExecutor::Run(list);
    if (!WrittenWhole())
        state.SkipWithError("the written file differs in size");
}
BENCHMARK(BM_ReadAndWriteFileActionsInRunningExecutor)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareQFile(benchmark::State& state)
{
    MakeSource();
    for (auto _ : state)
        for (int i = 0; i < kRounds; ++i)
        {
            QFile in(Path("source.txt"));
            in.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(in.readAll());
            // A new file each time, as the action writes one: cutting an existing file short makes
            // the file system start writing it back at close, which the action never waits for.
            QFile::remove(Path("bare.txt"));
            QFile out(Path("bare.txt"));
            out.open(QIODevice::WriteOnly);
            out.write(text.toUtf8());
            out.close();
        }
}
BENCHMARK(BM_BareQFile)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Variables, the Trash and logs go to a throw-away home.
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
