// The input sink of the simulated desktop and of tests: it keeps every posted event in order
// and plays the session's part, so posted key-downs are down until their key-up and held
// modifier keys show in the modifier flags. Tests can hold keys "physically" as well.
#pragma once

#include <bitset>
#include <vector>

#include <QStringList>

#include "Platform/InputEventSink.h"

namespace Platform
{

class RecordingInputEventSink final : public InputEventSink
{
public:
    struct Posted
    {
        InputEvent event;
        qint64 process = 0;
    };

    void Post(const InputEvent& event, qint64 process) override;
    bool IsKeyDown(uint16_t keyCode) override { return keyCode < 256 && mDown[keyCode]; }
    std::bitset<256> KeysDown() override { return mDown; }
    uint64_t ModifierFlags() override;
    QPointF PointerLocation() override { return mPointer; }
    uint32_t MouseButtonsDown() override { return mButtonsDown; }

    const std::vector<Posted>& Events() const { return mEvents; }
    // The descriptions of the events since the last Clear, with " -> N" for a target process.
    QStringList Descriptions() const;
    void Clear() { mEvents.clear(); }

    // A key the user holds (or lets go of) without anything being posted.
    void SetKeyDown(uint16_t keyCode, bool down);
    void SetPointerLocation(QPointF point) { mPointer = point; }
    // Buttons the session shows down whatever was posted: a held button, or a release it has
    // not taken in yet.
    void SetMouseButtonsDown(uint32_t buttons) { mButtonsDown = buttons; }

private:
    std::vector<Posted> mEvents;
    std::bitset<256> mDown;
    QPointF mPointer;
    uint32_t mButtonsDown = 0;
};

} // namespace Platform
