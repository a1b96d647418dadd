// The bare menu program the menu benchmarks compare with: the titles of our menu and a list of
// names to filter are written to `folder`, then the peer, a process of its own, opens the same
// menu `rounds` times and reports its opening and keystroke times in milliseconds.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "Platform/Platform.h"
#include "QVBuiltPaths.h"

inline void ReplayBareInsertMenus(benchmark::State& state, const QTemporaryDir& folder, const QByteArray& titles,
                                  const QByteArray& names, int rounds, int timeoutMilliseconds, bool keystroke)
{
    const QString titlesPath = folder.filePath(QStringLiteral("titles.txt"));
    const QString namesPath = folder.filePath(QStringLiteral("names.txt"));
    QFile titlesFile(titlesPath);
    QFile namesFile(namesPath);
    if (!titlesFile.open(QIODevice::WriteOnly) || !namesFile.open(QIODevice::WriteOnly))
    {
        state.SkipWithError("cannot write the titles");
        return;
    }
    titlesFile.write(titles);
    titlesFile.close();
    namesFile.write(names);
    namesFile.close();
    for (auto _ : state)
    {
        QProcess peer;
        peer.start(QString::fromUtf8(QV_BARE_INSERT_MENUS), {titlesPath, namesPath, QString::number(rounds),
                                                          QStringLiteral("-platform"), QStringLiteral("offscreen")});
        double open = 0, filter = 0;
        if (!peer.waitForFinished(timeoutMilliseconds) || peer.exitCode() != 0 ||
            std::sscanf(peer.readAllStandardOutput().constData(), "%lf %lf", &open, &filter) != 2)
        {
            state.SkipWithError("the peer failed");
            return;
        }
        state.counters["open_ms"] = open;
        if (keystroke)
            state.counters["keystroke_ms"] = filter;
        state.SetIterationTime(open / 1e3);
    }
}

// The program of a menu benchmark: the editor's process role, a private home for everything it
// reads and writes (`home` points at it while the benchmarks run), a widget application off
// screen, then every benchmark and `atEnd`.
inline int QVMenuBenchmarkMain(int argc, char** argv, QTemporaryDir*& home, void (*atEnd)() = nullptr)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QTemporaryDir folder;
    home = &folder;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, folder.path().toUtf8());
    int count = 3;
    char platformArgument[] = "-platform";
    char offscreen[] = "offscreen";
    char* arguments[] = {argv[0], platformArgument, offscreen, nullptr};
    QApplication application(count, arguments);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    home = nullptr;
    return 0;
}
