#include "Platform/X11/X11HotKeyRegistrar.h"

// The XKB protocol header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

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
    if (mXkbEventBase && type == mXkbEventBase)
    {
        if (event.pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || event.pad0 == XCB_XKB_MAP_NOTIFY)
            mKeymapStale = true;
        else if (mGrabHandler)
            HandleGrabbedEvent(event);
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    const bool pressed = type == XCB_KEY_PRESS;
    const uint16_t state = key.state & ~kIgnoredLocks & 0xFF;
    if (mGrabHandler && !pressed)
        mKeysDown.erase(key.detail);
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
    if (mGrabHandler)
    {
        HandleGrabbedEvent(event);
        return;
    }
    // While a hot key holds the keyboard, other keys come here too.
    if (pressed)
        ReportOtherInput();
}

uint32_t X11HotKeyRegistrar::CarbonForXModifiers(uint16_t state)
{
    uint32_t mask = 0;
    if (state & XCB_MOD_MASK_CONTROL)
        mask |= 0x100;
    if (state & XCB_MOD_MASK_SHIFT)
        mask |= 0x200;
    if (state & XCB_MOD_MASK_1)
        mask |= 0x800;
    if (state & XCB_MOD_MASK_4)
        mask |= 0x1000;
    return mask;
}

char16_t X11HotKeyRegistrar::SpecialCharacterForKeysym(uint32_t keysym)
{
    switch (keysym)
    {
    case XKB_KEY_Return:
        return 13;
    case XKB_KEY_KP_Enter:
        return 3;
    case XKB_KEY_Tab:
        return 9;
    case XKB_KEY_ISO_Left_Tab:
        return 25;
    case XKB_KEY_Escape:
        return 27;
    case XKB_KEY_BackSpace:
        return 8;
    case XKB_KEY_Delete:
        return 0x7F;
    case XKB_KEY_Up:
        return 0xF700;
    case XKB_KEY_Down:
        return 0xF701;
    case XKB_KEY_Left:
        return 0xF702;
    case XKB_KEY_Right:
        return 0xF703;
    default:
        return 0;
    }
}

// Ungrabs when destroyed, unless a newer grab has replaced it.
class X11HotKeyRegistrar::ActiveGrab final : public KeyboardGrab
{
public:
    ActiveGrab(std::weak_ptr<X11HotKeyRegistrar> owner, std::shared_ptr<GrabbedKeyHandler> handler)
        : mOwner(std::move(owner)), mHandler(std::move(handler))
    {
    }
    ~ActiveGrab() override
    {
        if (auto owner = mOwner.lock())
            owner->EndGrab(mHandler);
    }

private:
    std::weak_ptr<X11HotKeyRegistrar> mOwner;
    std::shared_ptr<GrabbedKeyHandler> mHandler;
};

bool X11HotKeyRegistrar::SetUpKeyboardState()
{
    xcb_connection_t* raw = mConnection->Raw();
    if (!mXkbEventBase)
    {
        if (!xkb_x11_setup_xkb_extension(raw, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &mXkbEventBase,
                                         nullptr))
            return false;
        mDeviceID = xkb_x11_get_core_keyboard_device_id(raw);
        const uint16_t events = XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t maps =
            XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
        const uint16_t details = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                 XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                 XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
        xcb_xkb_select_events_details_t detail{};
        detail.affectState = details;
        detail.stateDetails = details;
        detail.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
        detail.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        xcb_xkb_select_events_aux(raw, uint16_t(mDeviceID), events, 0, 0, maps, maps, &detail);
    }
    // Reading and compiling the keymap takes several round trips: it is read again only after
    // the server announced a new keyboard or a changed map.
    if (!mKeymap || mKeymapStale)
    {
        mKeymap = AdoptKeymap(xkb_x11_keymap_new_from_device(SharedXkbContext(), raw, mDeviceID,
                                                             XKB_KEYMAP_COMPILE_NO_FLAGS));
        mKeymapStale = false;
    }
    if (!mKeymap)
        return false;
    xkb_state* state = xkb_x11_state_new_from_device(mKeymap.get(), raw, mDeviceID);
    if (!state)
        return false;
    mKeyState = std::shared_ptr<xkb_state>(state, xkb_state_unref);
    return true;
}

QVResult<std::unique_ptr<KeyboardGrab>> X11HotKeyRegistrar::GrabKeyboard(GrabbedKeyHandler handler)
{
    if (mConnection->IsLost())
        return QVFailure(QStringLiteral("The X server has gone"));
    if (!SetUpKeyboardState())
        return QVFailure(QStringLiteral("The X server's keyboard cannot be read"));
    xcb_connection_t* raw = mConnection->Raw();
    auto reply = mConnection->Reply(xcb_grab_keyboard_reply,
                                    xcb_grab_keyboard(raw, 0, mConnection->Root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    "GrabKeyboard");
    if (!reply)
        return QVFailure(QStringLiteral("The keyboard could not be grabbed"));
    if (reply->status != XCB_GRAB_STATUS_SUCCESS)
        return QVFailure(QStringLiteral("The keyboard is held by another program (status %1)").arg(reply->status));
    mGrabHandler = std::make_shared<GrabbedKeyHandler>(std::move(handler));
    mKeysDown.clear();
    // Keys already down when the grab began (the trigger's) are not presses of its own.
    if (auto keys = mConnection->Reply(xcb_query_keymap_reply, xcb_query_keymap(raw), "QueryKeymap"))
        for (int byte = 0; byte < 32; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                if (keys->keys[byte] & (1 << bit))
                    mKeysDown.insert(uint8_t(byte * 8 + bit));
    mGrabModifiers = 0;
    if (auto state = mConnection->Reply(xcb_xkb_get_state_reply, xcb_xkb_get_state(raw, uint16_t(mDeviceID)),
                                        "XkbGetState"))
    {
        xkb_state_update_mask(mKeyState.get(), state->baseMods, state->latchedMods, state->lockedMods,
                              uint32_t(state->baseGroup), uint32_t(state->latchedGroup), state->lockedGroup);
        mGrabModifiers = CarbonForXModifiers(state->mods);
    }
    return std::unique_ptr<KeyboardGrab>(std::make_unique<ActiveGrab>(weak_from_this(), mGrabHandler));
}

void X11HotKeyRegistrar::EndGrab(const std::shared_ptr<GrabbedKeyHandler>& handler)
{
    if (mGrabHandler != handler)
        return;
    mGrabHandler.reset();
    mKeysDown.clear();
    if (!mConnection->IsLost())
    {
        xcb_ungrab_keyboard(mConnection->Raw(), XCB_CURRENT_TIME);
        mConnection->Flush();
    }
}

void X11HotKeyRegistrar::HandleGrabbedEvent(const xcb_generic_event_t& event)
{
    // The handler may end the grab: keep it alive through the call.
    const std::shared_ptr<GrabbedKeyHandler> handler = mGrabHandler;
    if (!handler)
        return;
    const uint8_t type = event.response_type & 0x7F;
    if (type == mXkbEventBase)
    {
        if (event.pad0 != XCB_XKB_STATE_NOTIFY)
            return;
        const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        if (mKeyState)
            xkb_state_update_mask(mKeyState.get(), state.baseMods, state.latchedMods, state.lockedMods,
                                  uint32_t(state.baseGroup), uint32_t(state.latchedGroup), state.lockedGroup);
        const uint32_t modifiers = CarbonForXModifiers(state.mods);
        if (modifiers == mGrabModifiers)
            return;
        mGrabModifiers = modifiers;
        GrabbedKey key;
        key.kind = GrabbedKey::ModifiersChanged;
        key.modifiers = modifiers;
        (*handler)(key);
        return;
    }
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
    GrabbedKey key;
    key.modifiers = CarbonForXModifiers(press.state);
    if (type == XCB_KEY_RELEASE)
    {
        mKeysDown.erase(press.detail);
        key.kind = GrabbedKey::Release;
        (*handler)(key);
        return;
    }
    key.kind = GrabbedKey::Press;
    key.repeat = !mKeysDown.insert(press.detail).second;
    if (mKeyState)
    {
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(mKeyState.get(), press.detail);
        if (const char16_t special = SpecialCharacterForKeysym(keysym))
            key.characters = key.charactersIgnoringModifiers = QString(QChar(special));
        else
        {
            char text[64] = {};
            xkb_state_key_get_utf8(mKeyState.get(), press.detail, text, sizeof text);
            key.characters = QString::fromUtf8(text);
            // Without modifiers: the key's first level in the current group.
            const xkb_layout_index_t layout = xkb_state_key_get_layout(mKeyState.get(), press.detail);
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(mKeymap.get(), press.detail, layout, 0, &syms) > 0)
                if (const uint32_t code = xkb_keysym_to_utf32(syms[0]); code >= 0x20 && code != 0x7F)
                    key.charactersIgnoringModifiers = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            // Control makes control characters; the switcher reads the letter.
            if (key.characters.size() == 1 && key.characters[0].unicode() < 0x20)
                key.characters = key.charactersIgnoringModifiers;
        }
    }
    (*handler)(key);
}

} // namespace Platform
