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

    // ---- The editor's half: it follows the engine's statistics rather than keeping them

    // Main thread. Reads the statistics file, follows QV_MacroStatsUpdated (while following,
    // the readers above answer from what it heard), records the first use, and asks the engine
    // for every entry.
    static void Start();
    static void Stop();
    // The total time saved ("All"); 0 when absent.
    static double GetAll();
    // Whole days since the first use, the first day being day 1.
    static int DaysOfUse7();
    // The time saved since the first use.
    static double GetV7();
    // Called after statistics arrived (the macros window sorts again); nothing by default.
    static void SetResortHook(std::function<void()> hook);
};
