// Finding a button-like control in the front window (focused, else main) of the front
// application, for the button condition and, later, the press-button action. The controls are
// read from the desktop on the main thread; comparing their names (regular expressions
// included) runs on a serial queue of its own, and the results come back on the main thread in
// the order the searches started.
//
// A result is delivered only while the caller's finished token is still pending and its
// search key still registered, so a caller that aborts (abandons its token, then calls
// Abandon) or goes away never hears of a late result.
#pragma once

#include <optional>

#include <QString>

#include "Platform/Desktop.h"

class FindButton
{
public:
    // How a control's name is compared with the searched name.
    enum Selection : int32_t
    {
        kIs = 0,
        kContains = 1,
        kMatches = 2,
        kVaguelyEqual = 3,
        kPrivateAll = 4, // every control
    };

    class ResultReceiver
    {
    public:
        virtual ~ResultReceiver() = default;
        // The found control, none, or why the desktop could not be read. Main thread.
        virtual void FindButtonResult(const QVResult<std::optional<Platform::DesktopControl>>& result) = 0;
    };

    // Main thread. A name ending in "[n]" picks the n-th control that passes (from 1).
    static void Find(unsigned long long token, const QString& searchKey, Selection selection,
                     const QString& name, ResultReceiver* receiver);
    // Main thread: forgets the searches registered under the key.
    static void Abandon(const QString& searchKey);
    // Searches registered and not yet answered (tests and diagnostics).
    static size_t PendingCount();

    // Whether a control named `controlName` passes for `name` (without an index suffix).
    static bool NameMatches(Selection selection, const QString& controlName, const QString& name);
};
