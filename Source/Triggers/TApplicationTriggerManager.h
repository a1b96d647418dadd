// The manager of application triggers. It hears every launch, quit and change of the front
// application from the running-applications list and fires the triggers that concern the
// application involved, or starts and stops their repetition. Triggers for a specific
// application are kept per application, ordered strictly by identity; triggers for any
// application in a set of their own, which a background-only application does not reach
// (except when it quits, if it was ever in front). Main thread only.
#pragma once

#include <map>
#include <vector>

#include "MFramework/XApplicationIdentifier.h"
#include "Triggers/TApplicationTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XSerialSet.h"

struct ApplicationTriggerSetMapStrictComparator
{
    bool operator()(const XApplicationIdentifier& a, const XApplicationIdentifier& b) const
    {
        return a.StrictCompareWithSame(b) < 0;
    }
};

class TApplicationTriggerManager final : public TBaseTriggerTypeManager,
                                         public HandleAppLaunchQuitReceiver,
                                         public HandleFrontAppChangedReceiver
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeApplication; }
    TApplicationTrigger* CastTrigger(TBaseTrigger* trigger) override
    {
        return dynamic_cast<TApplicationTrigger*>(trigger);
    }
    const TApplicationTrigger* CastTrigger(const TBaseTrigger* trigger) const override
    {
        return dynamic_cast<const TApplicationTrigger*>(trigger);
    }
    // Starts the repetition of a trigger that repeats for an application already in front
    // (WhileActive) or running (WhileRunning), and of every repeating trigger for any
    // application.
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    // From then on the broadcasts are ignored.
    void Terminate() override { mTerminated = true; }

    static TApplicationTriggerManager* GetManager();

    // Starts the trigger repeating: at once when its macro never ran by such a trigger or its
    // last run is more than one interval ago, else one interval after that run.
    virtual void DoTriggerEngageRepeating(TApplicationTrigger* trigger);
    // The triggers for the concrete application `application` (specific ones in map order,
    // then, with `includeAny`, those for any application), each set in serial order. Returns
    // whether there are any.
    bool GetApplicationTriggers(const XApplicationIdentifier& application, bool includeAny,
                                std::vector<TApplicationTrigger*>& triggers) const;

    // Whether the trigger of `serial` is registered, for one application or for any.
    bool IsRegistered(uint32_t serial) const;

    void HandleFrontAppChanged(const QVRRunningApplication& current,
                               const QVRRunningApplication& previous) override;
    QString ReceiverClassName() const override { return QStringLiteral("TApplicationTriggerManager"); }
    void HandleAppLaunched(const QVRRunningApplication& application) override;
    void HandleAppQuit(const QVRRunningApplication& application) override;

private:
    bool mTerminated = false;
    std::map<XApplicationIdentifier, XSerialSet<uint32_t>, ApplicationTriggerSetMapStrictComparator>
        mSpecificAppTriggerMap;
    XSerialSet<uint32_t> mAnyAppTriggerMap;
};
