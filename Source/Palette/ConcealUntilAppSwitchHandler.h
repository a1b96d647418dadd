// Reveals the concealed palettes on the first switch of the front application after it was
// made, once; the reveal deletes it.
#pragma once

#include "XCAF/HandleFrontAppChangedReceiver.h"

class ConcealUntilAppSwitchHandler : public HandleFrontAppChangedReceiver
{
public:
    void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) override;
    QString ReceiverClassName() const override { return QStringLiteral("ConcealUntilAppSwitchHandler"); }
    bool fired() const { return mFired; }

private:
    bool mFired = false;
};
