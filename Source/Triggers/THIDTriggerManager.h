// The manager of device-key triggers. It opens the input devices while a device-key trigger is
// registered or the editor records an element, turns every key and button value into presses and
// releases per value bit, counts taps, and fires the matching triggers as pressed, held,
// released, tapped, tapped only or long pressed; several matches show the conflict palette.
// Stream Deck keys arrive as the notification "Quavrel Stream Deck Key" and take the same path.
// In watch mode nothing fires: the one element pressed and released is reported to the editor.
// Main thread only; the state is process-wide (one engine, one manager).
#pragma once

#include <cstdint>

#include "Triggers/HIDTriggerElement.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/THIDTrigger.h"
#include "XCAF/XEventLoopTimer.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSerialSet.h"

class THIDTriggerManager final : public TBaseTriggerTypeManager, public XNotificationCenter, public XEventLoopTimer
{
public:
    enum class PressedReleasedTapped
    {
        kPress,
        kRelease,
        kTap,
        kLongPress,
    };

    THIDTriggerManager();
    ~THIDTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeHID; }
    THIDTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const THIDTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void Terminate() override;

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    void HandleTimerEvent() override;

    static THIDTriggerManager* GetManager();

    // One element with its full value, from a device or a Stream Deck key.
    void Handle_CheckHIDTrigger(const HIDTriggerElement& element);
    void Handle_WatchForHIDTrigger(const QString& name, const QString& shortName, const HIDTriggerElement& element);
    void WatchForHIDTriggers();
    void StopWatchingForHIDTriggers();
    void CheckIfHIDListenerCanStop();

    // Whether the trigger is registered under its element.
    static bool IsRegistered(const THIDTrigger& trigger);
    static bool IsListening();
    static bool IsWatching();
    static uint64_t EventCode();

private:
    void StartHIDListening();
    void StopHIDListening();
    void DoPressedReleasedTappedForTriggers(PressedReleasedTapped kind, uint32_t count, const XSerialSet<uint32_t>& serials);
    void FireThese(const std::vector<uint32_t>& serials, uint32_t modifiers);
    void PostStopCheckLater();
};
