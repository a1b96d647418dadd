// The manager of mouse gesture triggers. It keeps every registered gesture in one multimap from
// gesture text to trigger (a trigger that allows the reverse under both texts), has the gesture
// monitor listen while the map holds anything, and is asked by the monitor after each direction
// it notes whether the gesture drawn so far fires a trigger: one match fires, several show the
// conflict palette titled "Gesture". A macro starting to run, and any change of the front
// application, abandon the gesture being drawn. Main thread; the map is process-wide.
#pragma once

#include <cstdint>

#include <QString>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TGestureTrigger.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XNotificationCenter.h"

class TGestureTriggerManager final : public TBaseTriggerTypeManager,
                                     public XNotificationCenter,
                                     public HandleFrontAppChangedReceiver
{
public:
    TGestureTriggerManager();
    ~TGestureTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeGesture; }
    TGestureTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TGestureTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) override;
    QString ReceiverClassName() const override { return QStringLiteral("TGestureTriggerManager"); }
    virtual void RegisterTrigger(TGestureTrigger* trigger, const QString& gesture);
    virtual void UnregisterTrigger(TGestureTrigger* trigger, const QString& gesture);
    // The gesture drawn so far, with what was held: whether a trigger fired or the palette
    // opened.
    virtual bool Trigger(uint32_t modifiers, int32_t button, const QString& gesture);

    static TGestureTriggerManager* GetManager();

    // Diagnostics and tests: whether the trigger is in the map under its gesture, the entries
    // under `gesture`, and all entries.
    static bool IsRegistered(const TGestureTrigger& trigger);
    static size_t RegisteredCount(const QString& gesture);
    static size_t RegisteredGestureCount();
};
