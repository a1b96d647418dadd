// Every key and click of the whole session, whichever application has the focus: what the
// typed-string triggers and the one-use deactivation watch. The stream posts each key event and
// each button press into EventTarget::EventMonitorTarget() in the raw-key shape the handlers
// there expect (class, kind, key code, Carbon modifier mask, the characters the key types on its
// own).
//
// Pointer events (movement, drags, button releases, the wheel) are too frequent for that shape:
// they go only to listeners (AddListener), which see every event as it is, keys included. The
// pointer is watched only while a listener exists. Nothing is ever held back or changed: the
// stream only listens.
//
// Watching costs the system something (and sees passwords typed anywhere), so the stream runs
// only while at least one user holds it: Retain starts it, the last Release stops it. Installed
// with the desktop: X11 reads XInput raw events (Platform/X11), tests install the scripted
// stream, and without a desktop nothing is ever seen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "Platform/EventTarget.h"

namespace Platform
{

class XDesktop;

constexpr uint32_t kEventClassKeyboard = 0x6B657962; // 'keyb'
constexpr uint32_t kEventClassMouse = 0x6D6F7573;    // 'mous'
constexpr uint32_t kEventRawKeyDown = 1;
constexpr uint32_t kEventRawKeyRepeat = 2;
constexpr uint32_t kEventRawKeyUp = 3;
constexpr uint32_t kEventRawKeyModifiersChanged = 4;
constexpr uint32_t kEventMouseDown = 1;
constexpr uint32_t kEventParamKeyCode = 0x6B636F64;      // 'kcod'
constexpr uint32_t kEventParamKeyModifiers = 0x6B6D6F64; // 'kmod'
constexpr uint32_t kEventParamKeyUnicodes = 0x6B756E69;  // 'kuni'
constexpr uint32_t kEventParamMouseButton = 0x6D62746E;  // 'mbtn'
constexpr uint32_t typeUInt32 = 0x6D61676E;              // 'magn'
constexpr uint32_t typeUnicodeText = 0x75747874;         // 'utxt'

struct GlobalInputEvent
{
    enum class Kind
    {
        KeyDown,
        KeyRepeat,
        KeyUp,
        ModifiersChanged,
        MouseDown,
        MouseUp,
        // No button held.
        MouseMoved,
        // A button held: left, else right, else the lowest other one.
        MouseDragged,
        ScrollWheel,
    };
    Kind kind = Kind::KeyDown;
    // The virtual key code (0x7FFF for none) and the Carbon modifiers held with it (after the
    // change, for ModifiersChanged).
    uint32_t keyCode = 0x7FFF;
    uint32_t modifiers = 0;
    // What the key types by itself, without dead-key composition; may be empty.
    QString characters;
    // 1 left, 2 right, 3 middle, 4 and up the further buttons; 0 none.
    uint32_t button = 0;
    // Global, in points, origin at the top-left of the main screen, y downwards.
    double x = 0;
    double y = 0;
    // ScrollWheel: axis 1 vertical, 0 horizontal; delta positive up or left.
    uint32_t wheelAxis = 0;
    int32_t wheelDelta = 0;

    // The event in the shape that handlers on the monitor target read.
    EventRef MakeEvent() const;
};

class GlobalInputStream
{
public:
    virtual ~GlobalInputStream() = default;

    // Main thread. Counted across whichever stream is installed.
    static void Retain();
    static void Release();
    static bool IsWatching();

    static GlobalInputStream& Current();
    // nullptr installs the stream that sees nothing. A watching stream hands the watch on.
    static void Install(std::shared_ptr<GlobalInputStream> stream);
    static std::shared_ptr<GlobalInputStream> CreateFor(XDesktop& desktop);

    // Main thread. Listeners see every event, the pointer's included; the first one retains the
    // stream and has it watch the pointer, the last one removed releases it. A listener may add
    // or remove listeners while it runs.
    // A stream may gather a moving pointer's events for a few milliseconds before reading them,
    // so a button's location can be that late; a listener that records where clicks happen asks
    // for `exactLocations`, which stops the gathering while it listens.
    using Listener = std::function<void(const GlobalInputEvent&)>;
    static int AddListener(Listener listener, bool exactLocations = false);
    static void RemoveListener(int token);
    static bool WantsPointer();
    static bool WantsExactLocations();

    // Whether this stream reports pointer movement at all.
    virtual bool SupportsPointer() const { return false; }

protected:
    virtual void StartWatching() = 0;
    virtual void StopWatching() = 0;
    // The pointer became wanted or unwanted while watching.
    virtual void PointerInterestChanged() {}
    // Posts the event to the monitor target (main thread).
    static void Deliver(const GlobalInputEvent& event);
};

// The stream tests drive: what they post reaches the handlers only while the stream is watched,
// as with a real keyboard.
class ScriptedInputStream final : public GlobalInputStream
{
public:
    // False (nothing delivered) while nobody watches.
    bool Post(const GlobalInputEvent& event);
    bool KeyDown(uint32_t keyCode, uint32_t modifiers = 0, const QString& characters = QString());
    bool KeyRepeat(uint32_t keyCode, uint32_t modifiers = 0);
    bool ModifiersChanged(uint32_t modifiers);
    bool MouseDown(uint32_t button = 1, double x = 0, double y = 0);
    bool KeyUp(uint32_t keyCode, uint32_t modifiers = 0);
    // Pointer events reach listeners only while the pointer is wanted.
    bool MouseUp(uint32_t button, double x, double y);
    bool MouseMoved(double x, double y, uint32_t modifiers = 0);
    bool MouseDragged(uint32_t button, double x, double y, uint32_t modifiers = 0);
    bool ScrollWheel(uint32_t axis, int32_t delta);
    bool Watching() const { return mWatching; }
    bool SupportsPointer() const override { return true; }

protected:
    void StartWatching() override { mWatching = true; }
    void StopWatching() override { mWatching = false; }

private:
    bool mWatching = false;
};

} // namespace Platform
