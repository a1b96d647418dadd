// Stand-in: the macro statistics of the action services. No statistics are kept yet, so every
// macro reads as never executed, with nothing saved.
#pragma once

#include <QString>

class HTimeSaved
{
public:
    // Seconds since 1 January 2001; 0 when never.
    static double GetLastExecuted(const QString& macroUID) { return 0; }
    static int64_t GetExecutedCount(const QString& macroUID) { return 0; }
    static double GetTimeSaved(const QString& macroUID) { return 0; }
};
