// The main of a benchmark whose widgets must live on a real X server: a private server without a
// window manager first, then a widget application on it, the benchmarks, and the server stopped.
#pragma once

#include <cstdio>

#include <QApplication>
#include <QString>

#include "BenchSupport.h"
#include "Platform/Platform.h"
#include "PrivateXServer.h"

// The server's display name goes in `display`; 1 when no server could be started.
inline int QVWidgetBenchmarkMainOnPrivateXServer(int& argc, char** argv, QString& display)
{
    Platform::RecordMainThread();
    display = TestSupport::PrivateXServer::Display(false);
    if (display.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    qputenv("DISPLAY", display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        status = QVRunBenchmarks(argc, argv);
    }
    TestSupport::PrivateXServer::Stop();
    return status;
}
