// A listing of the Shortcuts list with a shortcuts tool of the benchmark's own (two top-level
// names, two folders), from the start of the listing to the completed list, beside `sh -s`
// running the same two scripts one after the other and nothing else.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "BenchSupport.h"
#include "Defines/QVPreferences.h"
#include "Utility/QVShortcuts/QVShortcuts.h"
#include "Utility/Text/QVQuoting.h"

namespace
{

const char kTool[] = "#!/bin/sh\n"
                     "case \"$*\" in\n"
                     "  'list') printf 'C\\nA\\nD\\nB\\nE\\n' ;;\n"
                     "  'list --folders') printf 'F x\\nG\\n' ;;\n"
                     "  'list --folder-name F x') printf 'C\\nD\\n' ;;\n"
                     "  'list --folder-name G') printf 'E\\n' ;;\n"
                     "esac\n";

QString Tool()
{
    static const QString path = [] {
        const QString file = QDir::tempPath() + QStringLiteral("/BenchShortcutsListing tool");
        QFile tool(file);
        tool.open(QIODevice::WriteOnly);
        tool.write(kTool);
        tool.close();
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVPreferences::Set(QVPreferences::kShortcutsCommandID, file);
        return file;
    }();
    return path;
}

void BM_ShortcutsListing(benchmark::State& state)
{
    Tool();
    for (auto _ : state)
    {
        QVShortcuts::ForceRecache();
        while (QVShortcuts::IsListing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(QVShortcuts::List());
    }
}
BENCHMARK(BM_ShortcutsListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunShell(const QString& script)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(30000);
    benchmark::DoNotOptimize(shell.readAllStandardOutput());
}

void BM_BareShellListing(benchmark::State& state)
{
    const QString tool = qvr::shellQuotedArgument(Tool());
    const QString first = tool + QStringLiteral(" list\necho QVGAPQV\n") + tool + QStringLiteral(" list --folders\n");
    const QString second = tool + QStringLiteral(" list --folder-name 'F x'\necho QVGAPQV\n") + tool +
                           QStringLiteral(" list --folder-name G\necho QVGAPQV\n");
    for (auto _ : state)
    {
        RunShell(first);
        RunShell(second);
    }
}
BENCHMARK(BM_BareShellListing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMain(argc, argv);
}
