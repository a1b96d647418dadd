// The engine's keyboard triggers held off while the editor records a keystroke: the bus method
// SuspendKeyboardTriggers ("direct" true to begin or renew, false to end) keeps one suspension
// per caller's unique bus name. While any lasts, the hot-key triggers are unregistered and the
// typed-string triggers match nothing (DisableHotKeys). A suspension ends when its caller says
// so, when the caller leaves the bus (the editor quit or crashed), or 300 s after it began or was
// last renewed, so a lost editor can never leave the keyboard triggers off; each end is logged
// "always". When the last ends, the triggers come back (EnableHotKeys, and the hot keys of the
// macros that are active are registered again). Main thread only.
#pragma once

#include <cstddef>

#include <QString>
#include <QVariantMap>

class QVBusReply;

class KeyboardTriggerSuspension
{
public:
    static void handleSuspendKeyboardTriggers(const QVariantMap& arguments, const QVBusReply& reply);

    // What the method does for `caller` (a unique bus name, watched while it suspends; empty
    // for a caller inside this process, which only its own call or the time limit ends).
    static void SetSuspended(const QString& caller, bool suspended);
    static size_t SuspensionCount();
    static bool IsSuspended() { return SuspensionCount() != 0; }

    static constexpr double kTimeLimit = 300;

    // Ends every suspension without logging and forgets the bus watch (tests).
    static void ResetForTesting();
};
