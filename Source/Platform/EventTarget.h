// Event targets for system events (hot keys, keyboard and mouse monitors). Event sources post
// events into a target; the handlers installed on it see them newest first until one handles
// the event.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>

namespace Platform
{

using OSStatus = int32_t;
constexpr OSStatus noErr = 0;
constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventParameterNotFoundErr = -9870;
constexpr OSStatus paramErr = -50;

struct EventTypeSpec
{
    uint32_t eventClass = 0;
    uint32_t eventKind = 0;
};

// One event: its class and kind and its typed parameters.
class Event
{
public:
    Event(uint32_t eventClass, uint32_t eventKind) : mClass(eventClass), mKind(eventKind) {}
    uint32_t EventClass() const { return mClass; }
    uint32_t EventKind() const { return mKind; }
    void SetParameter(uint32_t name, uint32_t type, const QByteArray& bytes) { mParameters[name] = {type, bytes}; }
    // Copies the parameter into `buffer` (at most `size` bytes).
    OSStatus GetParameter(uint32_t name, uint32_t type, size_t size, void* buffer) const;

private:
    uint32_t mClass;
    uint32_t mKind;
    std::map<uint32_t, std::pair<uint32_t, QByteArray>> mParameters;
};
using EventRef = std::shared_ptr<const Event>;

class EventTarget;
using EventHandlerFunction = std::function<OSStatus(const EventRef&)>;

// An installed handler; removing it is the owner's job.
struct EventHandlerRecord
{
    EventTarget* target = nullptr;
    EventHandlerFunction function;
    std::vector<EventTypeSpec> types;
};
using EventHandlerRef = std::shared_ptr<EventHandlerRecord>;

class EventTarget
{
public:
    // Main thread only.
    EventHandlerRef InstallHandler(EventHandlerFunction function);
    void RemoveHandler(const EventHandlerRef& handler);
    OSStatus AddEventTypes(const EventHandlerRef& handler, size_t count, const EventTypeSpec* types);
    OSStatus RemoveEventTypes(const EventHandlerRef& handler, size_t count, const EventTypeSpec* types);
    // Delivers `event` to the handlers that registered its class and kind, newest first, until
    // one returns something other than eventNotHandledErr.
    OSStatus Post(const EventRef& event);

    static EventTarget* EventDispatcherTarget();
    static EventTarget* EventMonitorTarget();

private:
    std::vector<EventHandlerRef> mHandlers;
};

} // namespace Platform
