// Where simulated keyboard, mouse and scroll-wheel input goes. The engine describes each event
// the way the rest of the system thinks of input (virtual key codes, modifier flags in the
// CGEvent layout, points in global top-left coordinates) and the sink of the installed desktop
// turns it into the desktop's own input: XTest under X11 (Platform/X11), a recording for the
// simulated desktop and for tests, nothing at all without a desktop.
//
// The sink also answers what the simulation needs to know about the keyboard and pointer as
// the whole session sees them: which keys are down, which modifiers are held, where the
// pointer is.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>

#include <QPoint>
#include <QPointF>
#include <QString>

namespace Platform
{

class XDesktop;

struct InputEvent
{
    enum Type : uint8_t
    {
        KeyDown,
        KeyUp,
        MouseMoved,
        MouseDown,
        MouseUp,
        MouseDragged,
        ScrollWheel,
        // A hardware key (volume, brightness, media): `data1` is (code << 16) | state.
        SystemDefined,
    };

    Type type = KeyDown;
    // Key events: the virtual key code, unless `character` is set.
    uint16_t keyCode = 0;
    // Key events: one UTF-16 unit typed whatever the layout; the key code is then ignored.
    char16_t character = 0;
    // Modifier flags in the CGEvent layout (Shift 0x20000, Control 0x40000, Option 0x80000,
    // Command 0x100000, number pad 0x200000, function 0x800000).
    uint64_t flags = 0;
    bool autoRepeat = false;
    // Mouse events: 0 left, 1 right, 2 and up the others.
    int button = 0;
    int clickState = 0;
    QPointF point;
    QPoint delta;
    // Scroll events, in pixels: `wheel1` vertical (positive up), `wheel2` horizontal (positive
    // left); `wheelCount` 1 for vertical, 2 for horizontal.
    int32_t wheel1 = 0;
    int32_t wheel2 = 0;
    int wheelCount = 1;
    uint32_t data1 = 0;

    // A compact, stable description ("down 0 [20000]", "mousedown 0 (10,20) click 1 [0]",
    // "scroll 10", "unicode down U+00E9", "system 000A0A00"), for logs and tests.
    QString Describe() const;
};

class InputEventSink
{
public:
    virtual ~InputEventSink() = default;

    // `process` 0 posts into the session's input stream; otherwise it names the process the
    // event is meant for, where the desktop can deliver to one process.
    virtual void Post(const InputEvent& event, qint64 process) = 0;
    // Several events in order, as Post would send them one by one; a desktop that can sends
    // them together, without waiting between them.
    virtual void PostAll(std::span<const InputEvent> events, qint64 process);
    // Whether the key is down as the whole session sees it.
    virtual bool IsKeyDown(uint16_t keyCode) = 0;
    // Every key code 0-255 that is down, as IsKeyDown says, in one question.
    virtual std::bitset<256> KeysDown();
    // The held modifiers as the whole session sees them, in the CGEvent layout.
    virtual uint64_t ModifierFlags() = 0;
    virtual QPointF PointerLocation() = 0;
    // The mouse buttons down as the whole session sees them, bit n for InputEvent::button n
    // (0 left, 1 right, 2 middle). A posted button event shows here only once the session has
    // taken it in, which can be later than it was posted.
    virtual uint32_t MouseButtonsDown() { return 0; }
    virtual bool IsAvailable() const { return true; }

    // Main thread. Without an installed sink events go nowhere.
    static InputEventSink& Current();
    static void Install(std::shared_ptr<InputEventSink> sink);
    // XTest for an X11 desktop, a recording for the simulated one, none otherwise.
    static std::shared_ptr<InputEventSink> CreateFor(XDesktop& desktop);
};

// The sink without a desktop: events are dropped (logged once), nothing is ever down.
class NoInputEventSink final : public InputEventSink
{
public:
    void Post(const InputEvent& event, qint64 process) override;
    bool IsKeyDown(uint16_t) override { return false; }
    uint64_t ModifierFlags() override { return 0; }
    QPointF PointerLocation() override { return {}; }
    bool IsAvailable() const override { return false; }

private:
    bool mLogged = false;
};

} // namespace Platform
