// The three kinds shared by the actions that press the front application's own Cut, Copy or
// Paste keys, and the wait that follows: after a paste the Clipboard delay; after a cut or copy
// until the clipboard changes, then half the delay for the change to settle.
#pragma once

#include <cstdint>

#include <QUuid>

#include "XCAF/XPlistFields.h"

enum ACutCopyPasteType : int32_t
{
    kACutCopyPasteCut = 0,
    kACutCopyPasteCopy = 1,
    kACutCopyPastePaste = 2,
};
inline constexpr const char* kACutCopyPasteTypeNames[] = {"Cut", "Copy", "Paste"};

// The key whose displayed character the front application's shortcut uses.
char16_t CutCopyPasteKey(ACutCopyPasteType kind);

// The run-time wait of one action.
class CutCopyPasteWait
{
public:
    enum State : int32_t
    {
        kDone = 0,
        kAfterPaste = 1,
        kUntilChanged = 2,
        kSettling = 3,
    };

    // Presses Command with the kind's key for the front application, without waiting for the
    // keystroke to be posted. A cut or copy first remembers `seed`.
    void Start(ACutCopyPasteType kind, const QUuid& group, int64_t seed);
    // True once the wait is over. `seed` is the clipboard's current change count; `delay` the
    // class's Clipboard delay. `settled` runs once, when a cut or copy has settled.
    template <typename Settled> bool Poll(int64_t seed, double delay, Settled&& settled);
    State GetState() const { return mState; }
    void Reset() { mState = kDone; }

private:
    State mState = kDone;
    double mStartTime = 0;
    int64_t mSeed = 0;

    double Now() const;
};

template <typename Settled> bool CutCopyPasteWait::Poll(int64_t seed, double delay, Settled&& settled)
{
    switch (mState)
    {
    case kDone:
        return true;
    case kAfterPaste:
        if (Now() < mStartTime + delay)
            return false;
        mState = kDone;
        return true;
    case kUntilChanged:
        if (seed != mSeed)
        {
            mStartTime = Now();
            mState = kSettling;
        }
        return false;
    case kSettling:
        if (Now() < mStartTime + delay / 2)
            return false;
        mState = kDone;
        settled();
        return true;
    }
    return true;
}
