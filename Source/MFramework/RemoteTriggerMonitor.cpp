#include "MFramework/RemoteTriggerMonitor.h"

#include "XCAF/XErrorHandler.h"

namespace
{
int gDeferrals = 0;
}

void RemoteTriggerMonitor::DeferChanges()
{
    ++gDeferrals;
}

void RemoteTriggerMonitor::ProcessChanges()
{
    QVAssertMessage(gDeferrals > 0, "gDeferrals > 0");
    if (gDeferrals > 0)
        --gDeferrals;
}

int RemoteTriggerMonitor::DeferralDepth()
{
    return gDeferrals;
}
