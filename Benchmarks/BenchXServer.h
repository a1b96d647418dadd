// The main of a benchmark that needs an X server of its own, without a window manager.
#pragma once

#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "BenchSupport.h"
#include "PrivateXServer.h"

// Starts the private server (its display name in `display`), runs the benchmarks and stops the
// server again; 1 when no server could be started.
inline int QVBenchmarkMainOnPrivateXServer(int argc, char** argv, QString& display)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    display = TestSupport::PrivateXServer::Display(false);
    if (display.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TestSupport::PrivateXServer::Stop();
    return 0;
}
