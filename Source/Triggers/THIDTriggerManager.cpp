#include "Triggers/THIDTriggerManager.h"

#include <map>
#include <set>

#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/InputDevices.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "MFramework/FakeHIDManager.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

enum class WatchState
{
    Zero,
    GotPowerOf2,
    GotZero,
    Failed,
};

struct WatchTriggerElement
{
    QString name;
    QString shortName;
    HIDTriggerElement element;
    mutable WatchState state = WatchState::Zero;
    bool operator<(const WatchTriggerElement& o) const { return element < o.element; }
};

const QString kStreamDeckNotification = QStringLiteral("Quavrel Stream Deck Key");
const QString kCheckNotification = QStringLiteral("QV_CheckIfHIDListenerCanStop");

std::map<HIDTriggerElement, XSerialSet<uint32_t>> gRegisteredMap;
std::map<HIDTriggerElement, uint32_t> gRegisteredCountMap;
std::map<HIDTriggerElement, XSerialSet<uint32_t>> gPressedMap;
std::map<HIDTriggerElement, uint32_t> gPressedCountMap;
std::set<WatchTriggerElement> gWatchTriggerElementSet;
bool gWatchForHIDTriggers = false;
bool gTerminated = false;
FakeHIDManagerRef gFakeHIDManagerRef = nullptr;
std::map<IOHIDDeviceRef, QString> gDeviceNameMap;
HIDTriggerElement gCurrentTapElement;
bool gCurrentTapElementGood = false;
uint32_t gCurrentTapElementCount = 0;
double gLastTapTime = 0;
uint64_t gEventCode = 0;
// Deferred work still queued on the clock, cancelled at termination.
std::set<uint64_t> gPendingAfters;

bool IsSingleBit(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

uint32_t CurrentCarbonModifiers()
{
    const auto flags = Platform::XDesktop::Current().ModifierFlags();
    return flags ? Modifiers::CocoaToCarbon(*flags, ModifiersWithAlpha, ModifiersWithoutExtras) : 0;
}

void After(double seconds, std::function<void()> work)
{
    auto id = std::make_shared<uint64_t>(0);
    *id = Platform::Clock::Get().After(seconds, [work = std::move(work), id] {
        gPendingAfters.erase(*id);
        if (!gTerminated)
            work();
    });
    gPendingAfters.insert(*id);
}

void InputValueCallback(void*, IOReturn, void*, IOHIDValueRef value)
{
    THIDTriggerManager* manager = THIDTriggerManager::GetManager();
    if (gTerminated || !manager || !value)
        return;
    const IOHIDElement& element = value->element;
    if (element.type != 1 && element.type != 2)
        return;
    const uint32_t page = element.usagePage & 0xFFFF;
    const uint32_t usage = element.usage & 0xFFFF;
    if (usage == 0 || usage == 0xFFFF || (page == 7 && usage <= 3) || (page == 1 && usage >= 0x30 && usage <= 0x39))
        return;
    if (value->bytes.size() > 4)
        return;
    const auto integer = uint32_t(IOHIDValue_SafeGetIntegerValue(value));
    HIDTriggerElement e;
    e.vid = IOHIDDevice_GetVendorID(element.device);
    e.pid = IOHIDDevice_GetProductID(element.device);
    IOHIDDevice_GetPageAndUsage(element.device, e.dpage, e.dusage);
    e.epage = page;
    e.eusage = usage;
    e.cookie = element.cookie;
    e.value = integer;
    if (gWatchForHIDTriggers)
        manager->Handle_WatchForHIDTrigger(IOHID_CopyElementName(element, integer, false),
                                           IOHID_CopyElementName(element, integer, true), e);
    else
        manager->Handle_CheckHIDTrigger(e);
}

void MatchingCallback(void*, IOReturn, void*, IOHIDDeviceRef device)
{
    if (!XErrorHandler::MaybeShouldLog("HID"))
        return;
    const QString name = IOHIDDevice_CopyName(device);
    gDeviceNameMap[device] = name;
    QVLog("HID", "Watch Device %@", name);
}

void RemovalCallback(void*, IOReturn, void*, IOHIDDeviceRef device)
{
    if (!XErrorHandler::MaybeShouldLog("HID"))
        return;
    QVLog("HID", "Handle_RemovalCallback");
    const auto found = gDeviceNameMap.find(device);
    QVLog("HID", "Stop Watching Device %@", found == gDeviceNameMap.end() ? QStringLiteral("NULL") : found->second);
    if (found != gDeviceNameMap.end())
        gDeviceNameMap.erase(found);
}

} // namespace

THIDTriggerManager::THIDTriggerManager() : XEventLoopTimer(-1, -1)
{
    gTerminated = false;
    AddObserver(QStringLiteral("QV_WatchForHIDTriggers"));
    AddObserver(QStringLiteral("QV_StopWatchingForHIDTriggers"));
    AddObserver(kStreamDeckNotification);
    AddObserver(kCheckNotification);
}

THIDTriggerManager::~THIDTriggerManager()
{
    if (!gTerminated)
        Terminate();
}

THIDTrigger* THIDTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeHID ? static_cast<THIDTrigger*>(trigger) : nullptr;
}

const THIDTrigger* THIDTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == kTriggerTypeHID ? static_cast<const THIDTrigger*>(trigger)
                                                                    : nullptr;
}

THIDTriggerManager* THIDTriggerManager::GetManager()
{
    return dynamic_cast<THIDTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeHID));
}

bool THIDTriggerManager::IsRegistered(const THIDTrigger& trigger)
{
    const auto found = gRegisteredMap.find(trigger.GetElement());
    return found != gRegisteredMap.end() && found->second.Contains(trigger.GetSerialNumber());
}

bool THIDTriggerManager::IsListening()
{
    return gFakeHIDManagerRef != nullptr;
}

bool THIDTriggerManager::IsWatching()
{
    return gWatchForHIDTriggers;
}

uint64_t THIDTriggerManager::EventCode()
{
    return gEventCode;
}

static QString MacroName(const TBaseTrigger* trigger)
{
    const TTriggerOwner* owner = trigger->GetMacro();
    return owner ? owner->GetName() : QString();
}

void THIDTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    THIDTrigger* hid = CastTrigger(trigger);
    if (!hid)
        return;
    StartHIDListening();
    const HIDTriggerElement& we = hid->GetElement();
    if (gRegisteredMap[we].Contains(trigger->GetSerialNumber()))
        QVAssertFailed("!gRegisteredMap[we].ContainsValue( theTrigger->GetSerialNumber() )");
    gRegisteredMap[we].Insert(trigger->GetSerialNumber());
    ++gRegisteredCountMap[we.WithValue(0)];
    QVLog("HID", "Register HID key %@, macro name %@", hid->GetDescription(), MacroName(trigger));
}

void THIDTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    THIDTrigger* hid = CastTrigger(trigger);
    if (!hid)
        return;
    QVLog("HID", "Unregister HID key %@, macro name %@", hid->GetDescription(), MacroName(trigger));
    const HIDTriggerElement& we = hid->GetElement();
    const auto wei = gRegisteredMap.find(we);
    if (wei == gRegisteredMap.end())
    {
        QVAssertFailed("wei != gRegisteredMap.end()");
        return;
    }
    if (!wei->second.Remove(trigger->GetSerialNumber()))
        QVAssertFailed("wei->second.ContainsValue( serial )");
    if (wei->second.IsEmpty())
        gRegisteredMap.erase(wei);
    const auto we0i = gRegisteredCountMap.find(we.WithValue(0));
    if (we0i == gRegisteredCountMap.end())
        QVAssertFailed("we0i != gRegisteredCountMap.end()");
    else if (--we0i->second == 0)
        gRegisteredCountMap.erase(we0i);
    if (gRegisteredMap.empty())
        PostStopCheckLater();
}

void THIDTriggerManager::PostStopCheckLater()
{
    After(5.0, [] { XNotificationCenter::PostNotification(kCheckNotification); });
}

void THIDTriggerManager::Terminate()
{
    if (gTerminated)
        return;
    gTerminated = true;
    RemoveEveryObserver();
    for (const uint64_t id : gPendingAfters)
        Platform::Clock::Get().Cancel(id);
    gPendingAfters.clear();
    gWatchForHIDTriggers = false;
    gWatchTriggerElementSet.clear();
    StopHIDListening();
    gRegisteredMap.clear();
    gRegisteredCountMap.clear();
    gPressedMap.clear();
    gPressedCountMap.clear();
    gCurrentTapElementGood = false;
    gDeviceNameMap.clear();
}

// ---- Listening

void THIDTriggerManager::StartHIDListening()
{
    if (gFakeHIDManagerRef || gTerminated)
        return;
    QVLog("display", "Start Watching HID Devices");
    FakeHIDManagerRef manager = FakeHIDManagerCreate();
    FakeHIDManagerSetDeviceMatchingAll(manager);
    FakeHIDManagerRegisterInputValueCallback(manager, InputValueCallback, nullptr);
    FakeHIDManagerScheduleWithRunLoop(manager);
    FakeHIDManagerRegisterDeviceMatchingCallback(manager, MatchingCallback, nullptr);
    FakeHIDManagerRegisterDeviceRemovalCallback(manager, RemovalCallback, nullptr);
    const IOReturn result = FakeHIDManagerOpen(manager);
    if (result != kIOReturnSuccess)
    {
        QVAssertFailedValue("tIOReturn == 0 ", long(result));
        QVLog("always", "StartHIDListening tIOReturn != kIOReturnSuccess");
        Platform::InputDevices::NotAvailable();
        FakeHIDManagerRegisterInputValueCallback(manager, nullptr, nullptr);
        FakeHIDManagerRegisterDeviceMatchingCallback(manager, nullptr, nullptr);
        FakeHIDManagerRegisterDeviceRemovalCallback(manager, nullptr, nullptr);
        FakeHIDManagerUnscheduleFromRunLoop(manager);
        FakeHIDManagerDestroy(manager);
        return;
    }
    gFakeHIDManagerRef = manager;
}

void THIDTriggerManager::StopHIDListening()
{
    if (!gFakeHIDManagerRef)
        return;
    QVLog("display", "Stop Watching HID Devices");
    FakeHIDManagerRegisterInputValueCallback(gFakeHIDManagerRef, nullptr, nullptr);
    FakeHIDManagerUnscheduleFromRunLoop(gFakeHIDManagerRef);
    FakeHIDManagerClose(gFakeHIDManagerRef);
    FakeHIDManagerDestroy(gFakeHIDManagerRef);
    gFakeHIDManagerRef = nullptr;
}

void THIDTriggerManager::CheckIfHIDListenerCanStop()
{
    if (gTerminated || !gFakeHIDManagerRef || gWatchForHIDTriggers || !gRegisteredMap.empty())
        return;
    if (!gRegisteredCountMap.empty())
        QVAssertFailed("gRegisteredCountMap.empty()");
    StopHIDListening();
}

// ---- Notifications

void THIDTriggerManager::NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo)
{
    if (gTerminated)
        return;
    if (name == QLatin1String("QV_WatchForHIDTriggers"))
        WatchForHIDTriggers();
    else if (name == QLatin1String("QV_StopWatchingForHIDTriggers"))
        StopWatchingForHIDTriggers();
    else if (name == kCheckNotification)
        CheckIfHIDListenerCanStop();
    else if (name == kStreamDeckNotification)
    {
        if (!userInfo)
            return;
        const std::optional<qint64> row = PlistInteger(userInfo->value(QStringLiteral("row")));
        const std::optional<qint64> column = PlistInteger(userInfo->value(QStringLiteral("column")));
        const std::optional<bool> pressed = PlistBool(userInfo->value(QStringLiteral("pressed")));
        if (!row || !column || !pressed || *row < 0 || *row > qint64(UINT32_MAX) || *column < 0 ||
            *column > qint64(UINT32_MAX))
            return;
        HIDTriggerElement e;
        e.streamDeck = true;
        e.eusage = uint32_t(*row);
        e.cookie = uint32_t(*column);
        e.value = *pressed ? 1 : 0;
        if (gWatchForHIDTriggers)
            Handle_WatchForHIDTrigger(QVFormat("Stream Deck R%dC%d", int(e.eusage), int(e.cookie)),
                                      QVFormat("R%dC%d", int(e.eusage), int(e.cookie)), e);
        else
            Handle_CheckHIDTrigger(e);
    }
}

// ---- Presses, releases and taps

void THIDTriggerManager::Handle_CheckHIDTrigger(const HIDTriggerElement& element)
{
    if (gTerminated)
        return;
    const HIDTriggerElement k = element.WithValue(0);
    const uint32_t value = element.value;

    if (gPressedCountMap.count(k))
        for (int n = 0; n < 8; ++n)
        {
            if (value & (1u << n))
                continue;
            const auto found = gPressedMap.find(k.WithValue(1u << n));
            if (found == gPressedMap.end())
                continue;
            const XSerialSet<uint32_t> serials = found->second;
            gPressedMap.erase(found);
            if (const auto count = gPressedCountMap.find(k); count != gPressedCountMap.end() && --count->second == 0)
                gPressedCountMap.erase(count);
            DoPressedReleasedTappedForTriggers(PressedReleasedTapped::kRelease, 0, serials);
        }

    if (gRegisteredCountMap.count(k))
        for (int n = 0; n < 8; ++n)
        {
            if (!(value & (1u << n)))
                continue;
            const auto registered = gRegisteredMap.find(k.WithValue(1u << n));
            if (registered == gRegisteredMap.end())
                continue;
            const XSerialSet<uint32_t> serials = registered->second;
            DoPressedReleasedTappedForTriggers(PressedReleasedTapped::kPress, 0, serials);
            auto pressed = gPressedMap.find(k.WithValue(1u << n));
            if (pressed == gPressedMap.end())
            {
                ++gPressedCountMap[k];
                pressed = gPressedMap.emplace(k.WithValue(1u << n), XSerialSet<uint32_t>()).first;
            }
            for (const uint32_t serial : serials)
                pressed->second.Insert(serial);
        }

    const double now = Platform::Clock::Get().EventTime();
    if (IsSingleBit(value))
    {
        if (gCurrentTapElementGood && gCurrentTapElement != element)
            gCurrentTapElementGood = false;
        if (now - gLastTapTime > THotKeyTriggerManager::MaxTapUpTime())
        {
            QVLog("Tap", "Too Long Up");
            gCurrentTapElementGood = false;
        }
        else if (gCurrentTapElementGood)
        {
            ++gCurrentTapElementCount;
            QVLog("Tap", "Count now %d", int(gCurrentTapElementCount));
            gLastTapTime = now;
            return;
        }
        gCurrentTapElement = element;
        gCurrentTapElementGood = true;
        gCurrentTapElementCount = 1;
    }
    else if (value == 0)
    {
        if (gCurrentTapElementGood)
        {
            if (gCurrentTapElement.WithValue(0) != k)
            {
                QVLog("Tap", "Release Different Key, ignore");
                return;
            }
            bool longPress = false;
            if (now - gLastTapTime > THotKeyTriggerManager::MaxTapDownTime())
            {
                QVLog("Tap", "Too Long Down");
                gCurrentTapElementGood = false;
                longPress = true;
            }
            if (gRegisteredCountMap.count(k))
                if (const auto registered = gRegisteredMap.find(gCurrentTapElement);
                    registered != gRegisteredMap.end())
                {
                    const XSerialSet<uint32_t> serials = registered->second;
                    if (longPress)
                        DoPressedReleasedTappedForTriggers(PressedReleasedTapped::kLongPress, 0, serials);
                    else
                        DoPressedReleasedTappedForTriggers(PressedReleasedTapped::kTap, gCurrentTapElementCount,
                                                           serials);
                }
        }
    }
    else
        return;
    gLastTapTime = now;
}

void THIDTriggerManager::DoPressedReleasedTappedForTriggers(PressedReleasedTapped kind, uint32_t count,
                                                            const XSerialSet<uint32_t>& serials)
{
    if (gTerminated)
        return;
    ++gEventCode;
    const uint32_t modifiers = CurrentCarbonModifiers();
    std::vector<uint32_t> fireList;
    std::vector<uint32_t> tappedOnly;
    bool engaged = false;
    for (const uint32_t serial : serials)
    {
        THIDTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial));
        if (!trigger)
            continue;
        QVLog("HID", "HIDPressedReleasedForTriggers pressed %d %@ (fire type %d)", int(kind), trigger->GetDescription(),
              int(trigger->GetFireType()));
        const bool match = trigger->ModifiersMatch(modifiers);
        switch (trigger->GetFireType())
        {
        case HIDTriggerFireType::kPressed:
            if (kind == PressedReleasedTapped::kPress && match)
                fireList.push_back(serial);
            break;
        case HIDTriggerFireType::kWhileDown:
            if (kind == PressedReleasedTapped::kPress && match)
            {
                trigger->DoTriggerEngageRepeating(true, kKeyRepeatThreshold, kKeyRepeatInterval, -1);
                engaged = true;
            }
            else if (kind == PressedReleasedTapped::kRelease && trigger->IsTriggerEngaged())
                trigger->DoTriggerReleaseRepeating();
            break;
        case HIDTriggerFireType::kReleased:
            if (kind == PressedReleasedTapped::kRelease && match)
                fireList.push_back(serial);
            break;
        case HIDTriggerFireType::kTapped:
            if (kind == PressedReleasedTapped::kTap && match &&
                (trigger->GetTapCount() == 0 || trigger->GetTapCount() == count))
                fireList.push_back(serial);
            break;
        case HIDTriggerFireType::kTappedOnly:
            if (kind == PressedReleasedTapped::kTap && match && count >= 1 && count <= 10 &&
                trigger->GetTapCount() == count)
                tappedOnly.push_back(serial);
            break;
        case HIDTriggerFireType::kLongPressed:
            if (kind == PressedReleasedTapped::kLongPress && match)
                fireList.push_back(serial);
            break;
        }
    }
    if (engaged || !fireList.empty())
        TTypedStringTriggerManager::ThreadSafeZapCurrentTypedSequence(QStringLiteral("HID Key pressed"));
    if (!fireList.empty())
    {
        if (fireList.size() > 1)
            ++gEventCode;
        After(0, [this, fireList, modifiers] { FireThese(fireList, modifiers); });
    }
    if (!tappedOnly.empty())
    {
        QVLog("HID", "DoPressedReleasedTappedForTriggers possible tapped only");
        const uint64_t remembered = gEventCode;
        After(THotKeyTriggerManager::MaxTapUpTime(), [this, tappedOnly, modifiers, remembered] {
            QVLog("HID", "DoPressedReleasedTappedForTriggers tapped only %llu %llu", (unsigned long long)remembered,
                  (unsigned long long)gEventCode);
            if (remembered == gEventCode)
                FireThese(tappedOnly, modifiers);
        });
    }
}

void THIDTriggerManager::FireThese(const std::vector<uint32_t>& serials, uint32_t modifiers)
{
    std::vector<THIDTrigger*> triggers;
    for (const uint32_t serial : serials)
        if (THIDTrigger* trigger = CastTrigger(GetTriggerBySerialNumber(serial)))
            triggers.push_back(trigger);
    if (triggers.size() == 1)
    {
        THIDTrigger* trigger = triggers.front();
        trigger->DoTriggerFire(QVFormat(qvr::localized(QStringLiteral("tHIDTriggerShortDescFormat")),
                                        SystemDefinedKeys::GetModifierText(modifiers) + trigger->GetElementShortName()));
    }
    else if (triggers.size() > 1)
    {
        ++gEventCode;
        std::vector<MMacro*> macros;
        for (THIDTrigger* trigger : triggers)
            if (TTriggerOwner* macro = trigger->GetMacro())
                macros.push_back(macro->GetAsMacro());
        DisplayDuplicateMacroPalette(macros, triggers.front()->GetShortDescription());
    }
}

// ---- Watch mode

void THIDTriggerManager::Handle_WatchForHIDTrigger(const QString& name, const QString& shortName,
                                                   const HIDTriggerElement& element)
{
    if (gTerminated)
        return;
    const uint32_t value = element.value;
    if (IsSingleBit(value))
    {
        QVLog("HID", "Possible press %@", name);
        WatchTriggerElement entry{name, shortName, element, WatchState::GotPowerOf2};
        const auto found = gWatchTriggerElementSet.find(entry);
        if (found == gWatchTriggerElementSet.end())
            gWatchTriggerElementSet.insert(entry);
        else
            found->state = WatchState::GotPowerOf2;
    }
    else if (value == 0)
    {
        QVLog("HID", "Possible release %@", name);
        for (int n = 0; n < 8; ++n)
        {
            WatchTriggerElement probe{QString(), QString(), element.WithValue(1u << n)};
            const auto found = gWatchTriggerElementSet.find(probe);
            if (found == gWatchTriggerElementSet.end() || found->state != WatchState::GotPowerOf2)
                continue;
            found->state = WatchState::GotZero;
            QVLog("HID", "Consider possible release %@", found->name);
            SetDelayUntilNextFire(0.1);
        }
    }
}

void THIDTriggerManager::HandleTimerEvent()
{
    if (gTerminated || !gWatchForHIDTriggers)
        return;
    const WatchTriggerElement* got = nullptr;
    int count = 0;
    for (const WatchTriggerElement& entry : gWatchTriggerElementSet)
        if (entry.state == WatchState::GotZero)
            ++count, got = &entry;
    if (count == 1)
    {
        QVLog("HID", "Got trigger press %@", got->name);
        QVariantMap dictionary;
        THIDTrigger::SaveHIDTriggerElementToDictionary(got->name, got->shortName, got->element, dictionary);
        gWatchTriggerElementSet.clear();
        XNotificationCenter::PostNotification(QStringLiteral("QV_GotHIDTriggers"), dictionary);
        return;
    }
    QVLog("HID", "Got trigger failure");
    gWatchTriggerElementSet.clear();
    XNotificationCenter::PostNotification(QStringLiteral("QV_GotHIDTriggerFailure"));
}

void THIDTriggerManager::WatchForHIDTriggers()
{
    QVLog("HID", "Watch For HID Triggers");
    if (gWatchForHIDTriggers || gTerminated)
        return;
    gWatchForHIDTriggers = true;
    StartHIDListening();
    gPressedMap.clear();
    gPressedCountMap.clear();
    gWatchTriggerElementSet.clear();
}

void THIDTriggerManager::StopWatchingForHIDTriggers()
{
    QVLog("HID", "Stop Watching For HID Triggers");
    if (!gWatchForHIDTriggers)
        return;
    gWatchForHIDTriggers = false;
    gWatchTriggerElementSet.clear();
    if (gRegisteredMap.empty())
        PostStopCheckLater();
}
