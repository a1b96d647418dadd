#include "Platform/X11/X11HotKeyRegistrar.h"

// The XKB protocol header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "Platform/KeyboardLayout.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

namespace
{

constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t kIgnoredLocks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
constexpr uint8_t kBadAccess = 10;

} // namespace

QVResult<std::shared_ptr<X11HotKeyRegistrar>> X11HotKeyRegistrar::Open(const QString& displayName)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    std::shared_ptr<X11HotKeyRegistrar> registrar(new X11HotKeyRegistrar());
    registrar->mConnection = *connection;
    xcb_connection_t* raw = registrar->mConnection->Raw();
    // Without detectable auto-repeat a held key sends release-press pairs that look like taps.
    auto extension = registrar->mConnection->Reply(
        xcb_xkb_use_extension_reply, xcb_xkb_use_extension(raw, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        "XkbUseExtension");
    if (extension && extension->supported)
    {
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        registrar->mConnection->Reply(
            xcb_xkb_per_client_flags_reply,
            xcb_xkb_per_client_flags(raw, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), "XkbPerClientFlags");
    }
    std::weak_ptr<X11HotKeyRegistrar> weak = registrar;
    registrar->mHandlerToken = registrar->mConnection->AddEventHandler(
        [weak](const xcb_generic_event_t& event)
        {
            if (auto self = weak.lock())
                self->HandleEvent(event);
        });
    return registrar;
}

X11HotKeyRegistrar::~X11HotKeyRegistrar()
{
    if (!mConnection)
        return;
    mConnection->RemoveEventHandler(mHandlerToken);
    if (!mConnection->IsLost())
    {
        for (const auto& [identifier, grab] : mGrabs)
            Ungrab(grab.keycode, grab.modifiers);
        mConnection->Flush();
    }
}

uint16_t X11HotKeyRegistrar::XModifiersForCarbon(uint32_t modifiers)
{
    uint16_t mask = 0;
    if (modifiers & 0x100)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 0x200)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 0x800)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & 0x1000)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

bool X11HotKeyRegistrar::IsGrabbed(uint8_t keycode, uint16_t state, uint32_t time) const
{
    if (mLastPressKeycode != 0 && keycode == mLastPressKeycode && time == mLastPressTime)
        return true;
    const uint16_t mask = state & uint16_t(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    for (const auto& [identifier, grab] : mGrabs)
        if (grab.keycode == keycode && grab.modifiers == mask)
            return true;
    return false;
}

QVResult<void> X11HotKeyRegistrar::Register(uint32_t identifier, uint32_t modifiers, uint32_t keyCode)
{
    const uint32_t xkbKey = VirtualKeyToXkb(keyCode);
    if (!xkbKey || xkbKey > 255)
        return QVFailure(QStringLiteral("The key %1 has no counterpart on this keyboard").arg(keyCode));
    if (mConnection->IsLost())
        return QVFailure(QStringLiteral("The X server has gone"));
    Unregister(identifier);
    const auto keycode = xcb_keycode_t(xkbKey);
    const uint16_t mask = XModifiersForCarbon(modifiers);
    xcb_connection_t* raw = mConnection->Raw();
    xcb_void_cookie_t cookies[std::size(kLockVariants)];
    for (size_t i = 0; i < std::size(kLockVariants); ++i)
        cookies[i] = xcb_grab_key_checked(raw, 1, mConnection->Root(), uint16_t(mask | kLockVariants[i]),
                                          keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    uint8_t otherError = 0;
    for (xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(raw, cookie))
        {
            if (error->error_code == kBadAccess)
                refused = true;
            else
                otherError = error->error_code;
            std::free(error);
        }
    if (refused || otherError)
    {
        // Release the variants that did succeed: a half-grabbed key would fire only sometimes.
        Ungrab(keycode, mask);
        mConnection->Flush();
        if (otherError)
            return QVFailure(QStringLiteral("The hot key could not be grabbed (X error %1)").arg(otherError));
        return QVFailure(QStringLiteral("The hot key is already taken by another program"));
    }
    mGrabs[identifier] = Grab{keycode, mask, false};
    return {};
}

void X11HotKeyRegistrar::Unregister(uint32_t identifier)
{
    const auto it = mGrabs.find(identifier);
    if (it == mGrabs.end())
        return;
    const Grab grab = it->second;
    mGrabs.erase(it);
    // Another identifier may hold the same keystroke (it never does through the hot-key
    // manager, which keeps one identifier per keystroke); keep its grab then.
    for (const auto& [other, kept] : mGrabs)
        if (kept.keycode == grab.keycode && kept.modifiers == grab.modifiers)
            return;
    if (!mConnection->IsLost())
    {
        Ungrab(grab.keycode, grab.modifiers);
        mConnection->Flush();
    }
}

void X11HotKeyRegistrar::Ungrab(xcb_keycode_t keycode, uint16_t modifiers)
{
    for (const uint16_t variant : kLockVariants)
        xcb_ungrab_key(mConnection->Raw(), keycode, mConnection->Root(), uint16_t(modifiers | variant));
}

void X11HotKeyRegistrar::HandleEvent(const xcb_generic_event_t& event)
{
    const uint8_t type = event.response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    const bool pressed = type == XCB_KEY_PRESS;
    const uint16_t state = key.state & ~kIgnoredLocks & 0xFF;
    for (auto& [identifier, grab] : mGrabs)
    {
        if (grab.keycode != key.detail)
            continue;
        if (pressed && grab.modifiers == state)
        {
            // Detectable auto-repeat sends further presses without releases.
            if (grab.down)
                return;
            grab.down = true;
            mLastPressKeycode = key.detail;
            mLastPressTime = key.time;
            ReportHotKey(identifier, true);
            return;
        }
        // A release counts whatever modifiers are still held: the user may let go of them first.
        if (!pressed && grab.down)
        {
            grab.down = false;
            ReportHotKey(identifier, false);
            return;
        }
    }
    // While a hot key holds the keyboard, other keys come here too.
    if (pressed)
        ReportOtherInput();
}

} // namespace Platform
