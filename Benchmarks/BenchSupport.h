#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

// The usual benchmark program: main thread recorded, a Qt application, the hooks installed,
// then every benchmark of the program.
inline int QVBenchmarkMain(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
