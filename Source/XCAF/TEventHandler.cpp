#include "XCAF/TEventHandler.h"

#include "XCAF/XErrorHandler.h"

OSStatus TCarbonEvent::GetParameter(uint32_t name, uint32_t type, size_t size, void* buffer) const
{
    return mEvent ? mEvent->GetParameter(name, type, size, buffer) : Platform::paramErr;
}

TEventHandler::~TEventHandler()
{
    if (mHandler)
        mHandler->target->RemoveHandler(mHandler);
}

OSStatus TEventHandler::HandleEvent(TCarbonEvent&)
{
    return Platform::eventNotHandledErr;
}

EventTarget* TEventHandler::GetEventTarget()
{
    return nullptr;
}

EventHandlerRef TEventHandler::GetEventHandler()
{
    if (!mHandler)
    {
        EventTarget* target = GetEventTarget();
        QVAssert(target != nullptr);
        if (target)
        {
            mHandler = target->InstallHandler([this](const EventRef& event) { return EventHandler(this, event); });
            QVAssert(mHandler != nullptr);
        }
    }
    return mHandler;
}

OSStatus TEventHandler::RegisterForEvents(size_t count, const EventTypeSpec* types)
{
    EventHandlerRef handler = GetEventHandler();
    if (!handler)
        return Platform::paramErr;
    return handler->target->AddEventTypes(handler, count, types);
}

OSStatus TEventHandler::UnregisterForEvents(size_t count, const EventTypeSpec* types)
{
    if (!mHandler)
        return Platform::paramErr;
    return mHandler->target->RemoveEventTypes(mHandler, count, types);
}

OSStatus TEventHandler::EventHandler(TEventHandler* handler, const EventRef& event)
{
    TCarbonEvent wrapped(event);
    return handler->HandleEvent(wrapped);
}
