#include "Actions/Executor/HMacroStats.h"

#include "XCAF/XErrorHandler.h"

void HMacroStats::Executed(const QString& macroUID)
{
    QVLog("MacroStats", "Executed %@ (statistics are not available on this system)", macroUID);
}

void HMacroStats::Add(const QString& macroUID, double seconds)
{
}
