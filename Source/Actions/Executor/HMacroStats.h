// Stand-in: the macro statistics store comes with the action services; until then nothing is
// counted.
#pragma once

#include <QString>

class HMacroStats
{
public:
    // One execution of the macro (an empty UID counts only in the total).
    static void Executed(const QString& macroUID);
    // Seconds of the user's time saved by the macro's actions.
    static void Add(const QString& macroUID, double seconds);
};
