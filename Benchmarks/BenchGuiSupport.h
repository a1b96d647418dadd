#pragma once

#include <QString>

#include "BenchSupport.h"
#include "HIFramework/QVApplication.h"

// The end of a benchmark program of widgets: a Qt GUI application on `platform` made as the
// editor makes its own, the hooks installed, then every benchmark of the program; its exit
// status. What must come first (the allocator, the main thread, a home, a display) the caller
// does before.
inline int QVRunGuiBenchmarks(int& argc, char** argv, const QString& platform = QStringLiteral("offscreen"))
{
    const auto app = QVApplication::CreateGuiApplication(argc, argv, platform);
    return QVRunBenchmarks(argc, argv);
}
