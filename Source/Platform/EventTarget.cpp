#include "Platform/EventTarget.h"

#include "Platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace Platform
{

OSStatus Event::GetParameter(uint32_t name, uint32_t type, size_t size, void* buffer) const
{
    auto it = mParameters.find(name);
    if (it == mParameters.end())
        return eventParameterNotFoundErr;
    if (it->second.first != type || !buffer)
        return paramErr;
    std::memcpy(buffer, it->second.second.constData(), std::min(size, size_t(it->second.second.size())));
    return noErr;
}

EventHandlerRef EventTarget::InstallHandler(EventHandlerFunction function)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    auto handler = std::make_shared<EventHandlerRecord>();
    handler->target = this;
    handler->function = std::move(function);
    mHandlers.push_back(handler);
    return handler;
}

void EventTarget::RemoveHandler(const EventHandlerRef& handler)
{
    mHandlers.erase(std::remove(mHandlers.begin(), mHandlers.end(), handler), mHandlers.end());
}

OSStatus EventTarget::AddEventTypes(const EventHandlerRef& handler, size_t count, const EventTypeSpec* types)
{
    if (!handler || handler->target != this)
        return paramErr;
    handler->types.insert(handler->types.end(), types, types + count);
    return noErr;
}

OSStatus EventTarget::RemoveEventTypes(const EventHandlerRef& handler, size_t count, const EventTypeSpec* types)
{
    if (!handler || handler->target != this)
        return paramErr;
    for (size_t i = 0; i < count; ++i)
    {
        auto& list = handler->types;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const EventTypeSpec& spec) {
                                      return spec.eventClass == types[i].eventClass &&
                                             spec.eventKind == types[i].eventKind;
                                  }),
                   list.end());
    }
    return noErr;
}

OSStatus EventTarget::Post(const EventRef& event)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    const auto handlers = mHandlers; // a handler may remove itself
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    {
        const auto& types = (*it)->types;
        const bool wanted = std::any_of(types.begin(), types.end(), [&](const EventTypeSpec& spec) {
            return spec.eventClass == event->EventClass() && spec.eventKind == event->EventKind();
        });
        if (!wanted)
            continue;
        const OSStatus status = (*it)->function(event);
        if (status != eventNotHandledErr)
            return status;
    }
    return eventNotHandledErr;
}

EventTarget* EventTarget::EventDispatcherTarget()
{
    static auto* target = new EventTarget;
    return target;
}

EventTarget* EventTarget::EventMonitorTarget()
{
    static auto* target = new EventTarget;
    return target;
}

} // namespace Platform
