#include "Platform/RecordingInputEventSink.h"

namespace Platform
{

namespace
{

// The left and right keys of Shift, Control, Option and Command, with their flags.
constexpr std::pair<uint16_t, uint64_t> kModifierKeys[] = {
    {56, 0x20000}, {60, 0x20000}, {59, 0x40000},  {62, 0x40000},
    {58, 0x80000}, {61, 0x80000}, {55, 0x100000}, {54, 0x100000},
};

} // namespace

void RecordingInputEventSink::Post(const InputEvent& event, qint64 process)
{
    mEvents.push_back({event, process});
    switch (event.type)
    {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp:
        if (!event.character && event.keyCode < 256)
            mDown[event.keyCode] = event.type == InputEvent::KeyDown;
        break;
    case InputEvent::MouseMoved:
    case InputEvent::MouseDown:
    case InputEvent::MouseUp:
    case InputEvent::MouseDragged:
        mPointer = event.point;
        break;
    default:
        break;
    }
}

uint64_t RecordingInputEventSink::ModifierFlags()
{
    uint64_t flags = 0;
    for (const auto& [keyCode, flag] : kModifierKeys)
        if (mDown[keyCode])
            flags |= flag;
    return flags;
}

QStringList RecordingInputEventSink::Descriptions() const
{
    QStringList descriptions;
    for (const Posted& posted : mEvents)
        descriptions.append(posted.process
                                ? posted.event.Describe() + QStringLiteral(" -> %1").arg(posted.process)
                                : posted.event.Describe());
    return descriptions;
}

void RecordingInputEventSink::SetKeyDown(uint16_t keyCode, bool down)
{
    if (keyCode < 256)
        mDown[keyCode] = down;
}

} // namespace Platform
