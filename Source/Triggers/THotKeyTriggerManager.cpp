#include "Triggers/THotKeyTriggerManager.h"

#include <algorithm>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

constexpr uint32_t kLastHotKeyID = 999999999;
constexpr uint32_t kFirstHotKeyID = 3;
// The usual double-click interval of desktops here; X has no setting of its own.
constexpr double kDoubleClickInterval = 0.5;

int64_t gTriggerReenableKey = 1;

bool IsPressedLike(const THotKeyTrigger& trigger)
{
    switch (trigger.GetFireType())
    {
    case kHotKeyTriggerFirePressed:
        return true;
    case kHotKeyTriggerFireTapped:
    case kHotKeyTriggerFireTappedOnly:
        return trigger.GetTapCount() <= 1;
    default:
        return false;
    }
}

} // namespace

int THotKeyTriggerManager::MaxTapsShowInEditor()
{
    static const int taps = MaxTapsShowInEditor(QVPreferences::Get(QVPreferences::kMaxTapsShowInEditorID));
    return taps;
}

int THotKeyTriggerManager::MaxTapsShowInEditor(int64_t preference)
{
    return int(std::clamp<int64_t>(preference, 3, 10));
}

THotKeyTriggerManager::THotKeyTriggerManager() : mRegistrar(Platform::HotKeyRegistrar::CurrentShared())
{
    mRegistrar->SetHandlers([this](uint32_t identifier, bool pressed) { HandleHotKey(identifier, pressed); },
                            [this] { HandleOtherInput(); });
}

THotKeyTriggerManager::~THotKeyTriggerManager()
{
    Terminate();
    mRegistrar->SetHandlers(nullptr, nullptr);
}

void THotKeyTriggerManager::Terminate()
{
    for (const uint64_t check : mPendingChecks)
        Platform::Clock::Get().Cancel(check);
    mPendingChecks.clear();
    for (auto& [identifier, hotKey] : mHotKeys)
        if (hotKey.registered)
            mRegistrar->Unregister(identifier);
    mHotKeys.clear();
    mKeystrokeToID.clear();
}

THotKeyTrigger* THotKeyTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger ? trigger->GetAsHotKeyTrigger() : nullptr;
}

const THotKeyTrigger* THotKeyTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger ? const_cast<TBaseTrigger*>(trigger)->GetAsHotKeyTrigger() : nullptr;
}

THotKeyTriggerManager* THotKeyTriggerManager::GetManager()
{
    return dynamic_cast<THotKeyTriggerManager*>(
        TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeHotKey));
}

double THotKeyTriggerManager::MaxTapDownTime()
{
    static const double time = []
    {
        const double value =
            QVPreferences::Get(QVPreferences::kMaxTapDownTimeID).value_or(kDoubleClickInterval);
        QVLog("Tap", "MaxTapDownTime is %f", value);
        return value;
    }();
    return time;
}

double THotKeyTriggerManager::MaxTapUpTime()
{
    static const double time = []
    {
        const double value =
            QVPreferences::Get(QVPreferences::kMaxTapUpTimeID).value_or(2 * kDoubleClickInterval);
        QVLog("Tap", "MaxTapUpTime is %f", value);
        return value;
    }();
    return time;
}

// ---- Registration

void THotKeyTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    THotKeyTrigger* hotKey = CastTrigger(trigger);
    if (!hotKey)
        return;
    QVLog("Triggers", "RegisterTrigger hot key %@", hotKey->GetDescription());
    RegisterHotKey(hotKey->GetModifiers(), hotKey->GetKeyCode(), hotKey->GetSerialNumber());
}

void THotKeyTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    THotKeyTrigger* hotKey = CastTrigger(trigger);
    if (!hotKey)
        return;
    QVLog("Triggers", "UnregisterTrigger hot key %@", hotKey->GetDescription());
    UnregisterHotKey(hotKey->GetModifiers(), hotKey->GetKeyCode(), hotKey->GetSerialNumber());
}

uint32_t THotKeyTriggerManager::NextFreeHotKeyID()
{
    while (mHotKeys.count(mNextHotKeyID))
        mNextHotKeyID = mNextHotKeyID >= kLastHotKeyID ? kFirstHotKeyID : mNextHotKeyID + 1;
    const uint32_t identifier = mNextHotKeyID;
    mNextHotKeyID = mNextHotKeyID >= kLastHotKeyID ? kFirstHotKeyID : mNextHotKeyID + 1;
    return identifier;
}

void THotKeyTriggerManager::RegisterHotKey(uint32_t modifiers, uint32_t keyCode, uint32_t serialNumber)
{
    // The editor compiles the triggers in but never takes the keys from the engine.
    if (Platform::GetProcessRole() == Platform::ProcessRole::Editor)
        return;
    const KeyCodeModifiers keystroke{modifiers, uint16_t(keyCode)};
    auto found = mKeystrokeToID.find(keystroke);
    if (found == mKeystrokeToID.end())
    {
        const uint32_t identifier = NextFreeHotKeyID();
        HotKey hotKey{keystroke, false, {}};
        const QVResult<void> registered = mRegistrar->Register(identifier, modifiers, keyCode);
        if (registered)
            hotKey.registered = true;
        else if (mRegistrar->IsAvailable())
            // Its triggers stay in the tables but never fire.
            QVAssertFailed(qPrintable(QStringLiteral("RegisterEventHotKey %1 %2: %3")
                                          .arg(modifiers, 4, 16, QLatin1Char('0'))
                                          .arg(keyCode)
                                          .arg(registered.error())));
        mHotKeys.emplace(identifier, std::move(hotKey));
        found = mKeystrokeToID.emplace(keystroke, identifier).first;
    }
    mHotKeys[found->second].serials.Insert(serialNumber);
}

void THotKeyTriggerManager::UnregisterHotKey(uint32_t modifiers, uint32_t keyCode, uint32_t serialNumber)
{
    if (Platform::GetProcessRole() == Platform::ProcessRole::Editor)
        return;
    const auto found = mKeystrokeToID.find({modifiers, uint16_t(keyCode)});
    if (found == mKeystrokeToID.end())
    {
        QVAssertFailed("UnregisterHotKey of a keystroke without a hot key");
        return;
    }
    const uint32_t identifier = found->second;
    HotKey& hotKey = mHotKeys[identifier];
    hotKey.serials.Remove(serialNumber);
    if (!hotKey.serials.IsEmpty())
        return;
    if (hotKey.registered)
        mRegistrar->Unregister(identifier);
    mHotKeys.erase(identifier);
    mKeystrokeToID.erase(found);
}

bool THotKeyTriggerManager::IsHotKeyRegistered(uint32_t modifiers, uint32_t keyCode) const
{
    const auto found = mKeystrokeToID.find({modifiers, uint16_t(keyCode)});
    return found != mKeystrokeToID.end() && mHotKeys.at(found->second).registered;
}

XSerialSet<uint32_t> THotKeyTriggerManager::GetHotKeyTriggerSerialSet(uint32_t modifiers,
                                                                      uint32_t keyCode) const
{
    const auto found = mKeystrokeToID.find({modifiers, uint16_t(keyCode)});
    return found == mKeystrokeToID.end() ? XSerialSet<uint32_t>() : mHotKeys.at(found->second).serials;
}

THotKeyTrigger* THotKeyTriggerManager::LookUp(uint32_t serialNumber) const
{
    TBaseTrigger* trigger = GetTriggerBySerialNumber(serialNumber);
    THotKeyTrigger* hotKey = trigger ? trigger->GetAsHotKeyTrigger() : nullptr;
    if (!hotKey)
        QVAssertFailedValue("hot-key trigger by serial number", serialNumber);
    return hotKey;
}

// ---- Presses and releases

void THotKeyTriggerManager::HandleHotKey(uint32_t identifier, bool pressed)
{
    const auto found = mHotKeys.find(identifier);
    if (found == mHotKeys.end())
        return;
    QVLog("HotKey", pressed ? "Hot Key Pressed" : "Hot Key Released");
    if (pressed)
        XNotificationCenter::PostNotification(QStringLiteral("QV_HotKeyTriggerPressed"));
    DoHotKeyPressedReleased(pressed, found->second.keystroke, identifier);
}

void THotKeyTriggerManager::DoHotKeyPressedReleased(bool pressed, KeyCodeModifiers keystroke,
                                                    uint32_t identifier)
{
    // Copied: firing may unregister triggers of this very hot key.
    const auto found = mHotKeys.find(identifier);
    const std::vector<uint32_t> serials =
        found == mHotKeys.end() ? std::vector<uint32_t>() : found->second.serials.GetValues();
    ++mEventCode;

    const double now = Platform::Clock::Get().EventTime();
    bool longPress = false;
    if (pressed)
    {
        if (mTapElementGood && mTapElement != keystroke)
            mTapElementGood = false;
        if (now > mLastTapTime + MaxTapUpTime())
        {
            QVLog("Tap", "Too Long Up");
            mTapElement = keystroke;
            mTapElementGood = true;
            mTapElementCount = 1;
        }
        else if (mTapElementGood)
            ++mTapElementCount;
        else
        {
            mTapElement = keystroke;
            mTapElementGood = true;
            mTapElementCount = 1;
        }
        QVLog("Tap", "Count now %d", mTapElementCount);
    }
    else if (mTapElementGood)
    {
        if (mTapElement != keystroke)
            mTapElementGood = false;
        else if (now > mLastTapTime + MaxTapDownTime())
        {
            QVLog("Tap", "Too Long Down");
            longPress = true;
            mTapElementGood = false;
        }
    }
    mLastTapTime = now;

    std::vector<THotKeyTrigger*> fireList;
    std::vector<uint32_t> tappedOnly;
    for (const uint32_t serialNumber : serials)
    {
        THotKeyTrigger* trigger = LookUp(serialNumber);
        if (!trigger)
            continue;
        QVLog("HotKey", "DoHotKeyPressedReleasedForTriggers pressed %d %@ (fire type %d)", int(pressed),
              trigger->GetDescription(), int(trigger->GetFireType()));
        switch (trigger->GetFireType())
        {
        case kHotKeyTriggerFirePressed:
            if (pressed)
                fireList.push_back(trigger);
            break;
        case kHotKeyTriggerFireWhileDown:
            if (pressed)
                trigger->DoTriggerEngageRepeating(true, kKeyRepeatThreshold, kKeyRepeatInterval,
                                                  kKeyRepeatDefaultTimeOut);
            else
                trigger->DoTriggerReleaseRepeating();
            break;
        case kHotKeyTriggerFireReleased:
            if (!pressed)
                fireList.push_back(trigger);
            break;
        case kHotKeyTriggerFireTapped:
            if (!pressed && mTapElementGood &&
                (trigger->GetTapCount() == 0 || trigger->GetTapCount() == uint32_t(mTapElementCount)))
                fireList.push_back(trigger);
            break;
        case kHotKeyTriggerFireTappedOnly:
            if (mTapElementCount >= 1 && mTapElementCount <= 10 &&
                trigger->GetTapCount() == uint32_t(mTapElementCount))
                tappedOnly.push_back(serialNumber);
            break;
        case kHotKeyTriggerFireLongPressed:
            if (!pressed && longPress)
                fireList.push_back(trigger);
            break;
        }
    }

    if (!pressed && mTapElementGood && mTapElementCount >= 1 && mTapElementCount <= 10 && !tappedOnly.empty())
    {
        QVLog("HotKey", "DoHotKeyPressedReleasedForTriggers possible tapped only");
        const int64_t eventCode = mEventCode;
        auto check = std::make_shared<uint64_t>(0);
        *check = Platform::Clock::Get().After(MaxTapUpTime(),
                                              [this, eventCode, tappedOnly, check]
                                              {
                                                  std::erase(mPendingChecks, *check);
                                                  if (eventCode != mEventCode)
                                                      return;
                                                  std::vector<THotKeyTrigger*> candidates;
                                                  for (const uint32_t serialNumber : tappedOnly)
                                                      if (THotKeyTrigger* trigger = LookUp(serialNumber))
                                                          candidates.push_back(trigger);
                                                  FireList(candidates);
                                              });
        mPendingChecks.push_back(*check);
    }
    FireList(fireList);
}

void THotKeyTriggerManager::FireList(const std::vector<THotKeyTrigger*>& triggers)
{
    if (triggers.empty())
        return;
    if (triggers.size() == 1)
    {
        triggers.front()->DoTriggerFire(triggers.front()->GetShortDescription());
        return;
    }
    ++mEventCode;
    ShowConflictPalette(triggers);
}

void THotKeyTriggerManager::ShowConflictPalette(const std::vector<THotKeyTrigger*>& triggers)
{
    mTapElementGood = false;
    std::vector<MMacro*> macros;
    macros.reserve(triggers.size());
    for (THotKeyTrigger* trigger : triggers)
        if (TTriggerOwner* macro = trigger->GetMacro())
            macros.push_back(macro->GetAsMacro());
    DisplayDuplicateMacroPalette(macros, triggers.front()->GetKeystrokeText(KeyTextFormatLong));
}

int THotKeyTriggerManager::TriggerByHotKey(uint32_t modifiers, uint32_t keyCode)
{
    std::vector<THotKeyTrigger*> kept;
    for (const uint32_t serialNumber : GetHotKeyTriggerSerialSet(modifiers, keyCode))
    {
        THotKeyTrigger* trigger = LookUp(serialNumber);
        if (!trigger)
            continue;
        QVLog("HotKey", "TriggerByHotKey %@ (fire type %d)", trigger->GetDescription(),
              int(trigger->GetFireType()));
        if (IsPressedLike(*trigger))
            kept.push_back(trigger);
    }
    if (kept.size() == 1)
    {
        const QString name = QStringLiteral("Trigger Macros by Hot Key");
        if (TTriggerOwner* macro = kept.front()->GetMacro())
            macro->DoActionList(kDisplayInList, name, name,
                                kept.front()->GetKeystrokeText(KeyTextFormatShort));
    }
    else if (kept.size() > 1)
        ShowConflictPalette(kept);
    return int(kept.size());
}

// ---- Switching hot keys off for a moment

int64_t THotKeyTriggerManager::TempDisableMatchingHotKeys(uint32_t modifiers, uint32_t keyCode)
{
    gTriggerReenableKey = gTriggerReenableKey >= 999999998 ? 1 : gTriggerReenableKey + 1;
    const int64_t key = gTriggerReenableKey;
    QVLog("Triggers", "THotKeyTriggerManager::TempDisableMatchingHotKeys disable %08X %d -> %ld", modifiers,
          int(keyCode), long(key));
    const uint32_t wanted =
        Modifiers::ClearCarbonModifiers(modifiers, ModifiersWithoutAlpha, ModifiersWithoutExtras);
    ForEachTrigger(
        [&](uint32_t, TBaseTrigger* trigger)
        {
            THotKeyTrigger* hotKey = trigger->GetAsHotKeyTrigger();
            if (!hotKey)
            {
                QVAssertFailed("TempDisableMatchingHotKeys of a trigger that is not a hot key");
                return;
            }
            if (hotKey->GetKeyCode() != keyCode || !hotKey->IsTriggerRegistered() ||
                Modifiers::ClearCarbonModifiers(hotKey->GetModifiers(), ModifiersWithoutAlpha,
                                                ModifiersWithoutExtras) != wanted)
                return;
            QVLog("Triggers", "TempDisableMatchingHotKeysApplier disable %@", hotKey->GetDescription());
            hotKey->UnRegister();
            hotKey->SetReenableKey(key);
        });
    return key;
}

void THotKeyTriggerManager::ThreadSafeTempReenableMatchingHotKeysAfter(int64_t key, int64_t delayNanoseconds)
{
    if (key == 0)
    {
        QVAssertFailed("ThreadSafeTempReenableMatchingHotKeysAfter with key 0");
        return;
    }
    if (delayNanoseconds <= 0)
    {
        TempReenableMatchingHotKeys(key);
        return;
    }
    auto check = std::make_shared<uint64_t>(0);
    *check = Platform::Clock::Get().After(double(delayNanoseconds) / 1e9,
                                          [this, key, check]
                                          {
                                              std::erase(mPendingChecks, *check);
                                              TempReenableMatchingHotKeys(key);
                                          });
    mPendingChecks.push_back(*check);
}

void THotKeyTriggerManager::TempReenableMatchingHotKeys(int64_t key)
{
    QVLog("Triggers", "THotKeyTriggerManager::ThreadSafeTempReenableMatchingHotKeysAfter reenable %ld",
          long(key));
    std::vector<THotKeyTrigger*> matching;
    ForEachTrigger(
        [&](uint32_t, TBaseTrigger* trigger)
        {
            THotKeyTrigger* hotKey = trigger->GetAsHotKeyTrigger();
            if (hotKey && hotKey->GetReenableKey() == key)
                matching.push_back(hotKey);
        });
    for (THotKeyTrigger* hotKey : matching)
    {
        QVLog("Triggers", "THotKeyTriggerManager::TempReenableMatchingHotKeys reenable %@",
              hotKey->GetDescription());
        hotKey->SetReenableKey(0);
        hotKey->Register();
    }
}
