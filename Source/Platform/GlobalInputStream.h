// Every key and click of the whole session, whichever application has the focus: what the
// typed-string triggers and the one-use deactivation watch. The stream posts each event into
// EventTarget::EventMonitorTarget() in the raw-key shape the handlers there expect (class,
// kind, key code, Carbon modifier mask, the characters the key types on its own).
//
// Watching costs the system something (and sees passwords typed anywhere), so the stream runs
// only while at least one user holds it: Retain starts it, the last Release stops it. Installed
// with the desktop: X11 reads XInput raw events (Platform/X11), tests install the scripted
// stream, and without a desktop nothing is ever seen.
#pragma once

#include <cstdint>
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
    };
    Kind kind = Kind::KeyDown;
    // The virtual key code (0x7FFF for none) and the Carbon modifiers held with it (after the
    // change, for ModifiersChanged).
    uint32_t keyCode = 0x7FFF;
    uint32_t modifiers = 0;
    // What the key types by itself, without dead-key composition; may be empty.
    QString characters;
    uint32_t button = 0;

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

protected:
    virtual void StartWatching() = 0;
    virtual void StopWatching() = 0;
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
    bool MouseDown(uint32_t button = 1);
    bool Watching() const { return mWatching; }

protected:
    void StartWatching() override { mWatching = true; }
    void StopWatching() override { mWatching = false; }

private:
    bool mWatching = false;
};

} // namespace Platform
