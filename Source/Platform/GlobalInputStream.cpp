#include "Platform/GlobalInputStream.h"

#include <algorithm>
#include <vector>

#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11InputStream.h"

namespace Platform
{

namespace
{

class NoInputStream final : public GlobalInputStream
{
protected:
    void StartWatching() override {}
    void StopWatching() override {}
};

std::shared_ptr<GlobalInputStream>& InstalledGlobalInputStream()
{
    static std::shared_ptr<GlobalInputStream> stream = std::make_shared<NoInputStream>();
    return stream;
}

int gRetainCount = 0;

std::vector<std::pair<int, GlobalInputStream::Listener>>& Listeners()
{
    static std::vector<std::pair<int, GlobalInputStream::Listener>> listeners;
    return listeners;
}
int gNextListenerToken = 1;

// The tokens of listeners that asked for exact locations.
std::vector<int>& ExactListeners()
{
    static std::vector<int> tokens;
    return tokens;
}

bool HasMonitorShape(GlobalInputEvent::Kind kind)
{
    switch (kind)
    {
    case GlobalInputEvent::Kind::KeyDown:
    case GlobalInputEvent::Kind::KeyRepeat:
    case GlobalInputEvent::Kind::KeyUp:
    case GlobalInputEvent::Kind::ModifiersChanged:
    case GlobalInputEvent::Kind::MouseDown:
        return true;
    default:
        return false;
    }
}

QByteArray UInt32Bytes(uint32_t value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

EventRef GlobalInputEvent::MakeEvent() const
{
    std::shared_ptr<Event> event;
    if (kind == Kind::MouseDown)
    {
        event = std::make_shared<Event>(kEventClassMouse, kEventMouseDown);
        event->SetParameter(kEventParamMouseButton, typeUInt32, UInt32Bytes(button));
        event->SetParameter(kEventParamKeyModifiers, typeUInt32, UInt32Bytes(modifiers));
        return event;
    }
    uint32_t eventKind = kEventRawKeyDown;
    switch (kind)
    {
    case Kind::KeyDown:
        eventKind = kEventRawKeyDown;
        break;
    case Kind::KeyRepeat:
        eventKind = kEventRawKeyRepeat;
        break;
    case Kind::KeyUp:
        eventKind = kEventRawKeyUp;
        break;
    case Kind::ModifiersChanged:
        eventKind = kEventRawKeyModifiersChanged;
        break;
    default:
        break;
    }
    event = std::make_shared<Event>(kEventClassKeyboard, eventKind);
    event->SetParameter(kEventParamKeyModifiers, typeUInt32, UInt32Bytes(modifiers));
    if (kind != Kind::ModifiersChanged)
    {
        event->SetParameter(kEventParamKeyCode, typeUInt32, UInt32Bytes(keyCode));
        event->SetParameter(kEventParamKeyUnicodes, typeUnicodeText,
                            QByteArray(reinterpret_cast<const char*>(characters.utf16()),
                                       characters.size() * qsizetype(sizeof(char16_t))));
    }
    return event;
}

void GlobalInputStream::Retain()
{
    QV_PLATFORM_EXPECT(IsMainThread());
    if (gRetainCount++ == 0)
        InstalledGlobalInputStream()->StartWatching();
}

void GlobalInputStream::Release()
{
    QV_PLATFORM_EXPECT(IsMainThread());
    QV_PLATFORM_EXPECT(gRetainCount > 0);
    if (gRetainCount > 0 && --gRetainCount == 0)
        InstalledGlobalInputStream()->StopWatching();
}

bool GlobalInputStream::IsWatching()
{
    return gRetainCount > 0;
}

GlobalInputStream& GlobalInputStream::Current()
{
    return *InstalledGlobalInputStream();
}

void GlobalInputStream::Install(std::shared_ptr<GlobalInputStream> stream)
{
    if (gRetainCount > 0)
        InstalledGlobalInputStream()->StopWatching();
    InstalledGlobalInputStream() = stream ? std::move(stream) : std::make_shared<NoInputStream>();
    if (gRetainCount > 0)
        InstalledGlobalInputStream()->StartWatching();
}

std::shared_ptr<GlobalInputStream> GlobalInputStream::CreateFor(XDesktop& desktop)
{
    if (auto* x11 = dynamic_cast<X11Desktop*>(&desktop))
    {
        auto opened = X11InputStream::Open(x11->DisplayName());
        if (opened)
            return *opened;
        Log("always", opened.error());
    }
    else if (desktop.Name() == QLatin1String("simulated"))
        return std::make_shared<ScriptedInputStream>();
    return nullptr;
}

int GlobalInputStream::AddListener(Listener listener, bool exactLocations)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    const bool first = Listeners().empty();
    const int token = gNextListenerToken++;
    Listeners().emplace_back(token, std::move(listener));
    if (exactLocations)
        ExactListeners().push_back(token);
    if (first)
    {
        if (gRetainCount > 0)
            InstalledGlobalInputStream()->PointerInterestChanged();
        Retain();
    }
    return token;
}

void GlobalInputStream::RemoveListener(int token)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    auto& listeners = Listeners();
    const auto found =
        std::find_if(listeners.begin(), listeners.end(), [token](const auto& entry) { return entry.first == token; });
    if (found == listeners.end())
        return;
    listeners.erase(found);
    std::erase(ExactListeners(), token);
    if (listeners.empty())
    {
        Release();
        if (gRetainCount > 0)
            InstalledGlobalInputStream()->PointerInterestChanged();
    }
}

bool GlobalInputStream::WantsPointer()
{
    return !Listeners().empty();
}

bool GlobalInputStream::WantsExactLocations()
{
    return !ExactListeners().empty();
}

void GlobalInputStream::Deliver(const GlobalInputEvent& event)
{
    // By token, not by position: a listener may add or remove listeners (itself included). No
    // copy of the list: this runs for every pointer movement.
    auto& listeners = Listeners();
    if (!listeners.empty())
    {
        const int last = gNextListenerToken;
        for (size_t i = 0; i < listeners.size();)
        {
            const int token = listeners[i].first;
            if (token >= last)
                break;
            Listener listener = listeners[i].second;
            listener(event);
            // Move past this token wherever it now is.
            while (i < listeners.size() && listeners[i].first <= token)
                ++i;
        }
    }
    if (HasMonitorShape(event.kind))
        EventTarget::EventMonitorTarget()->Post(event.MakeEvent());
}

bool ScriptedInputStream::Post(const GlobalInputEvent& event)
{
    if (!mWatching)
        return false;
    Deliver(event);
    return true;
}

bool ScriptedInputStream::KeyDown(uint32_t keyCode, uint32_t modifiers, const QString& characters)
{
    return Post({GlobalInputEvent::Kind::KeyDown, keyCode, modifiers, characters, 0});
}

bool ScriptedInputStream::KeyRepeat(uint32_t keyCode, uint32_t modifiers)
{
    return Post({GlobalInputEvent::Kind::KeyRepeat, keyCode, modifiers, QString(), 0});
}

bool ScriptedInputStream::ModifiersChanged(uint32_t modifiers)
{
    return Post({GlobalInputEvent::Kind::ModifiersChanged, 0x7FFF, modifiers, QString(), 0});
}

bool ScriptedInputStream::MouseDown(uint32_t button, double x, double y)
{
    return Post({GlobalInputEvent::Kind::MouseDown, 0x7FFF, 0, QString(), button, x, y});
}

bool ScriptedInputStream::KeyUp(uint32_t keyCode, uint32_t modifiers)
{
    return Post({GlobalInputEvent::Kind::KeyUp, keyCode, modifiers, QString(), 0});
}

bool ScriptedInputStream::MouseUp(uint32_t button, double x, double y)
{
    return WantsPointer() && Post({GlobalInputEvent::Kind::MouseUp, 0x7FFF, 0, QString(), button, x, y});
}

bool ScriptedInputStream::MouseMoved(double x, double y, uint32_t modifiers)
{
    return WantsPointer() && Post({GlobalInputEvent::Kind::MouseMoved, 0x7FFF, modifiers, QString(), 0, x, y});
}

bool ScriptedInputStream::MouseDragged(uint32_t button, double x, double y, uint32_t modifiers)
{
    return WantsPointer() &&
           Post({GlobalInputEvent::Kind::MouseDragged, 0x7FFF, modifiers, QString(), button, x, y});
}

bool ScriptedInputStream::ScrollWheel(uint32_t axis, int32_t delta)
{
    GlobalInputEvent event;
    event.kind = GlobalInputEvent::Kind::ScrollWheel;
    event.wheelAxis = axis;
    event.wheelDelta = delta;
    return WantsPointer() && Post(event);
}

} // namespace Platform
