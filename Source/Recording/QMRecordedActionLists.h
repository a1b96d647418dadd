// Stand-in: the store of quick-macro recordings arrives with macro recording; until then no
// recording exists, so every quick-macro UID has an empty action list.
#pragma once

#include <QString>

class HActionList;

class QMRecordedActionLists
{
public:
    // Fills `actions` with the actions recorded under `quickMacroUID` (empty when none).
    static void GetActions(const QString& quickMacroUID, HActionList& actions);
};
