// The store of quick-macro recordings, "Quick Macros.plist": one action array per quick-macro
// UID, read once per process and rewritten whole after every change.
#pragma once

#include <QString>

class HActionList;

class QMRecordedActionLists
{
public:
    // Replaces `actions` with those stored under `quickMacroUID`; leaves it alone when none are.
    static void GetActions(const QString& quickMacroUID, HActionList& actions);
    static void SetActions(const QString& quickMacroUID, const HActionList& actions);
    // Tests: forget what was read so the next use reads the file again.
    static void ResetForTesting();
};
