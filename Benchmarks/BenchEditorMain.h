// The program of an editor-side benchmark that draws off screen: the editor's process role, a Qt
// widget application on the offscreen platform, the hooks installed, then every benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include <QApplication>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

inline int QVOffscreenEditorBenchmarkMain(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    std::vector<char*> arguments(argv, argv + argc);
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    arguments.push_back(platform);
    arguments.push_back(offscreen);
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
