// Stand-in: the remote-trigger relay connection arrives with the system monitors; this keeps
// only the counted deferral of its updates, which the macro reload brackets itself with.
// Main thread.
#pragma once

class RemoteTriggerMonitor
{
public:
    static void DeferChanges();
    // Ends one deferral.
    static void ProcessChanges();
    static int DeferralDepth();
};
