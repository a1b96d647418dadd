// The manager of unlock triggers. The session is taken as locked while one of the lock
// applications (LockApplicationsList) is in front, and as unlocked again when an application
// comes to the front that is not one of those shown while locked (NotUnlockedApplicationsList,
// which adds the screen saver); that moment fires every registered unlock trigger once, with an
// empty value. The running-applications list tells it every new front application, the engine
// included. Here the lock applications never come to the front, so the session's own locking
// feeds the same steps: locking counts as a lock application coming to the front, the screen
// saver starting as one that does not unlock, and unlocking as an ordinary application. The lock
// state lasts for the engine's run, across macro reloads. Main thread.
#pragma once

#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XSerialSet.h"

class TUnlockTriggerManager final : public TBaseTriggerTypeManager
{
public:
    TriggerType GetTriggerType() const override { return kTriggerTypeUnlock; }
    TBaseTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TBaseTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;

    static TUnlockTriggerManager* GetManager();

    // The bundle identifier of the new front application.
    void LowLevelFrontApplicationChanged(const QString& bundleIdentifier);
    // 0 the session locked, 1 the screen saver started, 2 the session unlocked.
    void LowLevelSessionChanged(int event);
    void TriggerUnlockMacros();

    const XSerialSet<uint32_t>& GetRegisteredTriggers() const { return mRegistered; }
    // Unlocked, and the two lists read again at the next change (tests).
    static void ResetForTesting();

private:
    XSerialSet<uint32_t> mRegistered;
};
