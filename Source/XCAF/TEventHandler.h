// A handler installed on an event target (hot keys, keyboard and mouse monitors). Subclasses
// choose the target and override HandleEvent.
#pragma once

#include <cstddef>

#include "Platform/EventTarget.h"

using Platform::EventHandlerRef;
using Platform::EventRef;
using Platform::EventTarget;
using Platform::EventTypeSpec;
using Platform::OSStatus;

// The event a handler receives, kept alive while the wrapper lives.
class TCarbonEvent
{
public:
    explicit TCarbonEvent(EventRef event) : mEvent(std::move(event)) {}
    virtual ~TCarbonEvent() = default;

    OSStatus GetParameter(uint32_t name, uint32_t type, size_t size, void* buffer) const;
    const EventRef& GetEventRef() const { return mEvent; }

private:
    EventRef mEvent;
};

class TEventHandler
{
public:
    TEventHandler() = default;
    virtual ~TEventHandler();

    TEventHandler(const TEventHandler&) = delete;
    TEventHandler& operator=(const TEventHandler&) = delete;

    virtual OSStatus HandleEvent(TCarbonEvent& event);
    virtual EventTarget* GetEventTarget();

    // Installs the handler on first use; null when there is no target.
    EventHandlerRef GetEventHandler();
    OSStatus RegisterForEvents(size_t count, const EventTypeSpec* types);
    OSStatus UnregisterForEvents(size_t count, const EventTypeSpec* types);

private:
    static OSStatus EventHandler(TEventHandler* handler, const EventRef& event);

    EventHandlerRef mHandler;
};
