// The mains of benchmarks that need an X server of their own.
#pragma once

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QString>

#include "BenchSupport.h"
#include "PrivateXServer.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11InputStream.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

// Starts the private server (its display name in `display`; with a window manager when asked),
// runs the benchmarks and stops the server again; 1 when no server could be started.
inline int QVBenchmarkMainOnPrivateXServer(int argc, char** argv, QString& display, bool windowManager = false)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    display = TestSupport::PrivateXServer::Display(windowManager);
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

// Starts the private server with a window manager (its display name in `display`) and opens the
// desktop on it; none, after saying why, when either fails.
inline std::shared_ptr<Platform::X11Desktop> QVOpenDesktopOnPrivateXServer(QString& display)
{
    display = TestSupport::PrivateXServer::Display(true);
    if (display.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return nullptr;
    }
    auto desktop = Platform::X11Desktop::Open(display);
    if (!desktop)
    {
        fprintf(stderr, "%s\n", qPrintable(desktop.error()));
        return nullptr;
    }
    return *desktop;
}

// Opens and installs the desktop on the private server for one benchmark, with the key tables
// made afresh for its keymap; false, after skipping the benchmark with the reason, when it fails.
inline bool QVInstallX11DesktopForBenchmark(benchmark::State& state, const QString& display)
{
    auto desktop = Platform::X11Desktop::Open(display);
    if (!desktop)
    {
        state.SkipWithError(qPrintable(desktop.error()));
        return false;
    }
    Platform::XDesktop::Install(*desktop);
    SystemDefinedKeys::ResetForTesting();
    return true;
}

// Installs the private server's keyboard layout and input stream, as the engine does on X11, so
// that typed strings fire from keys another client posts; false, after skipping the benchmark
// with the reason, when the server lacks either.
inline bool QVInstallX11KeyboardInput(benchmark::State& state, const QString& display)
{
    auto layout = Platform::X11KeyboardLayout::Open(display);
    auto stream = Platform::X11InputStream::Open(display);
    if (!layout || !stream)
    {
        state.SkipWithError("no keyboard layout or XInput 2.2 on the private server");
        return false;
    }
    Platform::KeyboardLayout::Install(*layout);
    SystemDefinedKeys::ResetForTesting();
    Platform::GlobalInputStream::Install(*stream);
    return true;
}
