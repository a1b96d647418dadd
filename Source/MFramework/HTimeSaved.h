// The macro statistics as the engine's own main-thread code reads them (sorting by last use,
// macro lists). The statistics live with the executor, a layer up: the reader is bound at start
// (InstallQuavrelHooks); unbound, every macro reads as never executed, with nothing saved.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class HTimeSaved
{
public:
    struct Entry
    {
        int64_t executedCount = 0;
        double lastExecuted = 0;
        double timeSaved = 0;
    };
    using Reader = std::function<std::optional<Entry>(const QString& uid)>;
    static void SetReaderHook(Reader reader);

    // Main thread. Seconds since 1 January 2001; 0 when never.
    static double GetLastExecuted(const QString& macroUID);
    static int64_t GetExecutedCount(const QString& macroUID);
    static double GetTimeSaved(const QString& macroUID);
};
