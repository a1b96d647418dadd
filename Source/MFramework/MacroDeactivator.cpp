#include "MFramework/MacroDeactivator.h"

#include <algorithm>
#include <vector>

#include "Platform/GlobalInputStream.h"
#include "Platform/Platform.h"
#include "XCAF/TEventHandler.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kMacroWillExecute = QStringLiteral("QV_MacroWillExecute");
const QString kEveryReceiverNames[] = {QStringLiteral("QV_DuplicatePaletteDisplayed"),
                                       QStringLiteral("QV_AdjustedMacrosForApp"),
                                       QStringLiteral("QV_LoadMacroFiles")};
const Platform::EventTypeSpec kKeyEvents[] = {
    {Platform::kEventClassKeyboard, Platform::kEventRawKeyDown},
    {Platform::kEventClassKeyboard, Platform::kEventRawKeyRepeat},
};

struct Entry
{
    MacroDeactivatorReceiver* receiver = nullptr;
    std::weak_ptr<MacroDeactivatorProtocol> object;
};

std::vector<Entry>& Entries()
{
    static auto* entries = new std::vector<Entry>;
    return *entries;
}

void StartStopListening();

std::function<bool()>& OwnKeyWindowHook()
{
    static auto* hook = new std::function<bool()>;
    return *hook;
}
void CallEntries();
void DeactivateGroup(const QString& groupUID);

class MacroDeactivatorListener final : public XNotificationCenter, public TEventHandler
{
public:
    MacroDeactivatorListener()
    {
        RegisterForEvents(std::size(kKeyEvents), kKeyEvents);
        Platform::GlobalInputStream::Retain();
        AddObserver(kMacroWillExecute);
        for (const QString& name : kEveryReceiverNames)
            AddObserver(name);
    }
    ~MacroDeactivatorListener() override { Stop(); }

    void Stop()
    {
        if (mStopped)
            return;
        mStopped = true;
        RemoveEveryObserver();
        UnregisterForEvents(std::size(kKeyEvents), kKeyEvents);
        Platform::GlobalInputStream::Release();
    }

    EventTarget* GetEventTarget() override { return EventTarget::EventMonitorTarget(); }

    OSStatus HandleEvent(TCarbonEvent&) override
    {
        if (const auto& ownKeyWindow = OwnKeyWindowHook(); ownKeyWindow && ownKeyWindow())
            return Platform::eventNotHandledErr;
        QVLog("MacroGroupToggle", "kEventRawKey Call Deactivator Entries");
        CallEntries();
        return Platform::eventNotHandledErr;
    }

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override
    {
        QVLog("MacroGroupToggle", "MacroDeactivatorListener::NotificationCallback %@", name);
        if (name == kMacroWillExecute)
        {
            const std::optional<QString> uid =
                userInfo ? PlistString(userInfo->value(QStringLiteral("GroupUID"))) : std::nullopt;
            QVAssertText(uid.has_value(), "uid");
            if (uid)
                DeactivateGroup(*uid);
        }
        else if (std::find(std::begin(kEveryReceiverNames), std::end(kEveryReceiverNames), name) !=
                 std::end(kEveryReceiverNames))
            CallEntries();
        else
            QVAssertFailed("false");
    }

private:
    bool mStopped = false;
};

std::unique_ptr<MacroDeactivatorListener>& Listener()
{
    static auto* listener = new std::unique_ptr<MacroDeactivatorListener>;
    return *listener;
}

// Removes the entries of `receiver` or `object` (either may be null), and always the entries
// whose weakly held object has gone.
void RemoveMatching(const MacroDeactivatorReceiver* receiver, const MacroDeactivatorProtocol* object)
{
    std::erase_if(Entries(),
                  [&](const Entry& entry)
                  {
                      if (receiver && entry.receiver == receiver)
                          return true;
                      if (entry.receiver)
                          return false;
                      const std::shared_ptr<MacroDeactivatorProtocol> held = entry.object.lock();
                      return !held || (object && held.get() == object);
                  });
}

void StartStopListening()
{
    QVLog("MacroGroupToggle", "MacroDeactivator::StartStopListening %lu",
          static_cast<unsigned long>(Entries().size()));
    if (!Entries().empty() && !Listener())
    {
        QVLog("MacroGroupToggle", "MacroDeactivator::StartListening");
        Listener() = std::make_unique<MacroDeactivatorListener>();
    }
    else if (Entries().empty() && Listener())
    {
        QVLog("MacroGroupToggle", "MacroDeactivator::StopListening");
        // Usually called from inside the listener's own key handler or notification callback:
        // it stops listening now and is deleted once that call has returned.
        MacroDeactivatorListener* stopped = Listener().release();
        stopped->Stop();
        Platform::RunOnMainThread([stopped] { delete stopped; });
    }
}

void CallEntries()
{
    const std::vector<Entry> copy = Entries();
    bool called = false;
    for (const Entry& entry : copy)
    {
        if (entry.receiver)
        {
            called = true;
            entry.receiver->HandleMacroDeactivator();
        }
        else if (const std::shared_ptr<MacroDeactivatorProtocol> object = entry.object.lock())
        {
            called = true;
            object->handleMacroDeactivator();
        }
    }
    if (!called)
    {
        RemoveMatching(nullptr, nullptr);
        StartStopListening();
    }
}

void DeactivateGroup(const QString& groupUID)
{
    if (groupUID.isEmpty())
        return;
    const auto found =
        std::find_if(Entries().begin(), Entries().end(),
                     [&](const Entry& entry)
                     { return entry.receiver && entry.receiver->MacroDeactivatorGroupUID() == groupUID; });
    if (found == Entries().end())
        return;
    MacroDeactivatorReceiver* group = found->receiver;
    QVLog("MacroGroupToggle", "MacroDeactivator::Deactivate deactivate macro group");
    group->HandleMacroDeactivator();
    RemoveMatching(group, nullptr);
    StartStopListening();
}

} // namespace

MacroDeactivatorReceiver::~MacroDeactivatorReceiver()
{
    if (std::any_of(Entries().begin(), Entries().end(),
                    [this](const Entry& entry) { return entry.receiver == this; }))
        MacroDeactivator::Unlisten(this);
}

void MacroDeactivator::SetOwnKeyWindowHook(std::function<bool()> hook)
{
    OwnKeyWindowHook() = std::move(hook);
}

void MacroDeactivator::Listen(MacroDeactivatorReceiver* receiver)
{
    if (!receiver)
        return;
    Entries().push_back(Entry{receiver, {}});
    StartStopListening();
}

void MacroDeactivator::Listen(const std::shared_ptr<MacroDeactivatorProtocol>& object)
{
    if (!object)
        return;
    Entries().push_back(Entry{nullptr, object});
    StartStopListening();
}

void MacroDeactivator::Unlisten(MacroDeactivatorReceiver* receiver)
{
    RemoveMatching(receiver, nullptr);
    StartStopListening();
}

void MacroDeactivator::Unlisten(const MacroDeactivatorProtocol* object)
{
    RemoveMatching(nullptr, object);
    StartStopListening();
}

bool MacroDeactivator::IsListening(const MacroDeactivatorReceiver* receiver)
{
    return std::any_of(Entries().begin(), Entries().end(),
                       [receiver](const Entry& entry) { return entry.receiver == receiver; });
}

size_t MacroDeactivator::EntryCountForTesting()
{
    return Entries().size();
}

bool MacroDeactivator::HasListenerForTesting()
{
    return Listener() != nullptr;
}
