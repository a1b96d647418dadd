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
#include <set>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include "Platform/HotKeyRegistrar.h"

namespace Platform
{

class XcbConnection;

class X11HotKeyRegistrar final : public HotKeyRegistrar, public std::enable_shared_from_this<X11HotKeyRegistrar>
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

    // An active grab of the whole keyboard on this connection. The connection already holds
    // the passive grab of the hot key being pressed, so the server turns that into this active
    // grab at once, before any other client can take the keyboard; while the hot key is up,
    // another client's grab refuses ours (AlreadyGrabbed). Keys read their characters from this
    // connection's own keyboard state, which XKB state events keep current.
    QVResult<std::unique_ptr<KeyboardGrab>> GrabKeyboard(GrabbedKeyHandler handler) override;
    bool CanGrabKeyboard() const override { return true; }

    // The Carbon mask of an X modifier state (the one mapping).
    static uint32_t CarbonForXModifiers(uint16_t state);
    // A keysym as the switchers read it: function keys as their private-use characters; 0
    // for keys that have none.
    static char16_t SpecialCharacterForKeysym(uint32_t keysym);

private:
    class ActiveGrab;
    bool SetUpKeyboardState();
    void HandleGrabbedEvent(const xcb_generic_event_t& event);
    void EndGrab(const std::shared_ptr<GrabbedKeyHandler>& handler);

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

    std::shared_ptr<GrabbedKeyHandler> mGrabHandler;
    std::shared_ptr<xkb_keymap> mKeymap;
    std::shared_ptr<xkb_state> mKeyState;
    int32_t mDeviceID = -1;
    uint8_t mXkbEventBase = 0;
    std::set<uint8_t> mKeysDown;
    uint32_t mGrabModifiers = 0;
    bool mKeymapStale = false;
};

} // namespace Platform
