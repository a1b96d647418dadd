// Hot keys of an X11 display: each keystroke is a passive key grab on the root window, on a
// connection of its own on the main thread. Modifiers follow the one mapping: Command is
// Control, Control is Super (Mod4), Option is Alt (Mod1). The key is grabbed four times, with
// and without Caps Lock and Num Lock, so that a locked key does not hide the hot key. A grab
// that another client already holds fails with BadAccess, which is reported as a refusal.
// Auto-repeat is made detectable (XKB), so a held key gives one press and one release.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <xcb/xcb.h>

#include "Platform/HotKeyRegistrar.h"

namespace Platform
{

class XcbConnection;

class X11HotKeyRegistrar final : public HotKeyRegistrar
{
public:
    // `displayName` empty: the process's DISPLAY. Main thread, with its event loop.
    static QVResult<std::shared_ptr<X11HotKeyRegistrar>> Open(const QString& displayName);
    ~X11HotKeyRegistrar() override;

    QVResult<void> Register(uint32_t identifier, uint32_t modifiers, uint32_t keyCode) override;
    void Unregister(uint32_t identifier) override;

    // The X modifier state of a Carbon mask (without the lock variants).
    static uint16_t XModifiersForCarbon(uint32_t modifiers);
    // Whether a key pressed with the X modifier `state` at the server's `time` is one of our hot
    // keys (the server then hands it to us, not to the focused application: it is not typing).
    // A press already reported counts although its handler may have let the grab go since.
    bool IsGrabbed(uint8_t keycode, uint16_t state, uint32_t time) const;

private:
    X11HotKeyRegistrar() = default;
    void HandleEvent(const xcb_generic_event_t& event);
    void Ungrab(xcb_keycode_t keycode, uint16_t modifiers);

    struct Grab
    {
        xcb_keycode_t keycode = 0;
        uint16_t modifiers = 0;
        bool down = false;
    };
    std::shared_ptr<XcbConnection> mConnection;
    std::map<uint32_t, Grab> mGrabs;
    int mHandlerToken = 0;
    // The last press reported, by key code and server time.
    xcb_keycode_t mLastPressKeycode = 0;
    xcb_timestamp_t mLastPressTime = 0;
};

} // namespace Platform
