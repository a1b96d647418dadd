#include "Platform/X11/X11InputStream.h"

#include <cmath>

#include <xcb/xcbext.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon.h>

#include "Platform/Clock.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11HotKeyRegistrar.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

namespace
{

// 250 questions a second at most.
constexpr double kMinimumQueryInterval = 0.004;

constexpr uint32_t kCarbonCommand = 0x100;
constexpr uint32_t kCarbonShift = 0x200;
constexpr uint32_t kCarbonCapsLock = 0x400;
constexpr uint32_t kCarbonOption = 0x800;
constexpr uint32_t kCarbonControl = 0x1000;

// Keys that change modifiers rather than type: reported as modifier changes only.
bool IsModifierKeysym(xkb_keysym_t sym)
{
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) || sym == XKB_KEY_ISO_Level3_Shift ||
           sym == XKB_KEY_ISO_Level3_Latch || sym == XKB_KEY_ISO_Level3_Lock ||
           sym == XKB_KEY_ISO_Level5_Shift || sym == XKB_KEY_ISO_Level5_Lock || sym == XKB_KEY_Mode_switch ||
           sym == XKB_KEY_Num_Lock || sym == XKB_KEY_ISO_Next_Group || sym == XKB_KEY_ISO_Prev_Group;
}

} // namespace

QVResult<std::shared_ptr<X11InputStream>> X11InputStream::Open(const QString& displayName)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    xcb_connection_t* raw = (*connection)->Raw();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(raw, &xcb_input_id);
    if (!extension || !extension->present)
        return QVFailure(
            QStringLiteral("The X server has no XInput extension: typed strings cannot be watched"));
    // 2.2, not 2.0: older raw events stop while another client grabs the keyboard.
    auto version = (*connection)
                       ->Reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(raw, 2, 2),
                               "XIQueryVersion");
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return QVFailure(
            QStringLiteral("The X server's XInput is older than 2.2: typed strings cannot be watched"));
    std::shared_ptr<X11InputStream> stream(new X11InputStream());
    stream->mConnection = *connection;
    stream->mInputOpcode = extension->major_opcode;
    std::weak_ptr<X11InputStream> weak = stream;
    stream->mHandlerToken = stream->mConnection->AddEventHandler(
        [weak](const xcb_generic_event_t& event)
        {
            if (auto self = weak.lock())
                self->HandleEvent(event);
        });
    stream->mBatchToken = stream->mConnection->AddBatchEndHandler(
        [weak]
        {
            if (auto self = weak.lock())
                self->FlushMotion(false);
        });
    return stream;
}

X11InputStream::~X11InputStream()
{
    if (mConnection)
    {
        ResumeReading();
        mConnection->RemoveEventHandler(mHandlerToken);
        mConnection->RemoveBatchEndHandler(mBatchToken);
        if (mWatching && !mConnection->IsLost())
            Select(false);
    }
    if (mState)
        xkb_state_unref(mState);
}

void X11InputStream::Select(bool watch)
{
    struct
    {
        xcb_input_event_mask_t header;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           watch ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                            (WantsPointer() ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                                                  XCB_INPUT_XI_EVENT_MASK_RAW_MOTION
                                            : 0))
                 : 0u};
    mConnection->Check(
        xcb_input_xi_select_events_checked(mConnection->Raw(), mConnection->Root(), 1, &mask.header),
        "XISelectEvents");
}

void X11InputStream::StartWatching()
{
    if (mWatching || mConnection->IsLost())
        return;
    mWatching = true;
    Select(true);
}

void X11InputStream::PointerInterestChanged()
{
    if (!mWatching || mConnection->IsLost())
        return;
    // Buttons held now are not seen going up once releases are no longer selected.
    mHeldButtons = 0;
    DiscardQuery();
    Select(true);
}

void X11InputStream::StopWatching()
{
    if (!mWatching)
        return;
    mWatching = false;
    mHeldButtons = 0;
    DiscardQuery();
    if (!mConnection->IsLost())
        Select(false);
    // Keys held now are not seen going up: start afresh next time.
    if (mState)
        xkb_state_unref(mState);
    mState = nullptr;
    mKeymap.reset();
    mModifiers = 0;
}

bool X11InputStream::EnsureState()
{
    std::shared_ptr<xkb_keymap> keymap = KeyboardLayout::Current().Keymap();
    if (!keymap)
        return false;
    if (keymap != mKeymap || !mState)
    {
        // A new keymap: the modifiers held are carried over by their names' masks.
        xkb_mod_mask_t depressed = 0, locked = 0;
        if (mState)
        {
            depressed = xkb_state_serialize_mods(mState, XKB_STATE_MODS_DEPRESSED);
            locked = xkb_state_serialize_mods(mState, XKB_STATE_MODS_LOCKED);
            xkb_state_unref(mState);
        }
        mKeymap = keymap;
        mState = xkb_state_new(mKeymap.get());
        if (mState)
            xkb_state_update_mask(mState, depressed, 0, locked, 0, 0, KeyboardLayout::Current().Group());
        mModifiers = ComputeModifiers();
    }
    return mState != nullptr;
}

uint32_t X11InputStream::ComputeModifiers() const
{
    if (!mState)
        return 0;
    auto active = [this](const char* name)
    { return xkb_state_mod_name_is_active(mState, name, XKB_STATE_MODS_EFFECTIVE) > 0; };
    // The one modifier mapping: Control is Command, Super is Control, Alt is Option.
    uint32_t modifiers = 0;
    if (active(XKB_MOD_NAME_CTRL))
        modifiers |= kCarbonCommand;
    if (active(XKB_MOD_NAME_SHIFT))
        modifiers |= kCarbonShift;
    if (active(XKB_MOD_NAME_CAPS))
        modifiers |= kCarbonCapsLock;
    if (active(XKB_MOD_NAME_ALT))
        modifiers |= kCarbonOption;
    if (active(XKB_MOD_NAME_LOGO))
        modifiers |= kCarbonControl;
    // AltGr is no modifier of macros, but the key tables need it to tell what a key typed.
    if (active("Mod5"))
        modifiers |= kCarbonThirdLevel;
    return modifiers;
}

void X11InputStream::HandleEvent(const xcb_generic_event_t& event)
{
    if (!mWatching || (event.response_type & 0x7F) != XCB_GE_GENERIC)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != mInputOpcode)
        return;
    switch (generic.event_type)
    {
    case XCB_INPUT_RAW_MOTION:
        mMotionPending = true;
        break;
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE:
    {
        FlushMotion(true);
        const auto& key = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        HandleKey(key.detail, generic.event_type == XCB_INPUT_RAW_KEY_PRESS,
                  (key.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0, key.time);
        break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
    {
        FlushMotion(true);
        const auto& button = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        HandleButton(button.detail, generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS);
        break;
    }
    default:
        break;
    }
}

uint32_t X11InputStream::ButtonNumber(uint32_t xButton)
{
    switch (xButton)
    {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    case 4:
    case 5:
    case 6:
    case 7:
        return 0;
    default:
        // 8 and 9 (back, forward) are the fourth and fifth buttons, and so on.
        return xButton >= 8 ? xButton - 4 : 0;
    }
}

bool X11InputStream::QueryLocation(double& x, double& y)
{
    auto pointer = mConnection->Reply(xcb_query_pointer_reply,
                                      xcb_query_pointer(mConnection->Raw(), mConnection->Root()), "QueryPointer");
    if (!pointer)
        return false;
    x = pointer->root_x;
    y = pointer->root_y;
    return true;
}

void X11InputStream::HandleButton(uint32_t xButton, bool press)
{
    GlobalInputEvent out;
    if (xButton >= 4 && xButton <= 7)
    {
        // The wheel: one step per press; its releases say nothing.
        if (!press)
            return;
        out.kind = GlobalInputEvent::Kind::ScrollWheel;
        out.wheelAxis = xButton <= 5 ? 1 : 0;
        out.wheelDelta = (xButton == 4 || xButton == 6) ? 1 : -1;
        out.modifiers = mModifiers;
        Deliver(out);
        return;
    }
    const uint32_t number = ButtonNumber(xButton);
    if (number == 0)
        return;
    if (xButton < 64)
    {
        if (press)
            mHeldButtons |= uint64_t(1) << xButton;
        else
            mHeldButtons &= ~(uint64_t(1) << xButton);
    }
    // Only the pointer's listeners want releases and locations.
    if (!press && !WantsPointer())
        return;
    out.kind = press ? GlobalInputEvent::Kind::MouseDown : GlobalInputEvent::Kind::MouseUp;
    out.button = number;
    out.modifiers = mModifiers;
    if (WantsPointer())
        QueryLocation(out.x, out.y);
    Deliver(out);
}

void X11InputStream::FlushMotion(bool wait)
{
    xcb_connection_t* raw = mConnection->Raw();
    if (mQueryOutstanding)
    {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (wait)
            reply = xcb_query_pointer_reply(raw, xcb_query_pointer_cookie_t{mQuerySequence}, &error);
        else if (!xcb_poll_for_reply(raw, mQuerySequence, &reply, &error))
            return;
        mQueryOutstanding = false;
        std::free(error);
        if (reply)
        {
            const auto* pointer = static_cast<const xcb_query_pointer_reply_t*>(reply);
            DeliverMotion(pointer->root_x, pointer->root_y);
            std::free(reply);
        }
    }
    if (!mMotionPending)
        return;
    mMotionPending = false;
    if (!mWatching || !WantsPointer())
        return;
    if (wait)
    {
        double x = 0, y = 0;
        if (QueryLocation(x, y))
            DeliverMotion(x, y);
        return;
    }
    // A mouse reports up to a thousand times a second, and each question costs a round of
    // system calls on both sides: the location is asked at most every few milliseconds, and the
    // motions between share the next answer.
    Clock& clock = Clock::Get();
    const double now = clock.EventTime();
    const double rest = mLastQuery + kMinimumQueryInterval - now;
    if (rest > 0)
    {
        mMotionPending = true;
        if (!mQueryTimer)
            mQueryTimer = clock.CreateMainTimer([this] { EndPause(); });
        // In whole milliseconds, as the timer counts, rounded up: a timer of 0 ms would come
        // round again and again until the time is up.
        if (!mQueryTimer->IsArmed())
            mQueryTimer->Arm(std::ceil(rest * 1000) / 1000, -1);
        // Nothing is reported before then anyway, so the socket is left alone meanwhile and read
        // once when the time is up: one wake-up for all the motions of those few milliseconds
        // rather than one each. Keys and buttons among them keep their order and come at most
        // that much later. A virtual clock may never get there: its reads go on; nor do
        // listeners that record where clicks happen want them late.
        if (!clock.IsVirtual() && !mReadingPaused && !WantsExactLocations())
        {
            mReadingPaused = true;
            mConnection->PauseReading();
        }
        return;
    }
    mLastQuery = now;
    // Asked now, answered with a later read of the socket: the thread never waits for the
    // server while the pointer moves. Motions meanwhile wait for the answer and ask again.
    mQuerySequence = xcb_query_pointer(raw, mConnection->Root()).sequence;
    mQueryOutstanding = true;
    mConnection->Flush();
}

void X11InputStream::EndPause()
{
    if (!mReadingPaused)
    {
        FlushMotion(false);
        return;
    }
    ResumeReading();
    // Everything that came meanwhile, however much: the motion is reported at the end.
    mConnection->Drain(true);
}

void X11InputStream::ResumeReading()
{
    if (!mReadingPaused)
        return;
    mReadingPaused = false;
    mConnection->ResumeReading();
}

void X11InputStream::DiscardQuery()
{
    ResumeReading();
    if (mQueryOutstanding && !mConnection->IsLost())
        xcb_discard_reply(mConnection->Raw(), mQuerySequence);
    mQueryOutstanding = false;
    mMotionPending = false;
    // Made again on the clock in force when the pointer is next wanted.
    mQueryTimer.reset();
}

void X11InputStream::DeliverMotion(double x, double y)
{
    GlobalInputEvent out;
    out.x = x;
    out.y = y;
    // The left or right button makes a drag of that button, as on other systems; otherwise the
    // lowest other button held.
    out.kind = GlobalInputEvent::Kind::MouseMoved;
    uint32_t button = 0;
    if (mHeldButtons & (uint64_t(1) << 1))
        button = 1;
    else if (mHeldButtons & (uint64_t(1) << 3))
        button = 2;
    else
        for (uint32_t xButton = 2; xButton < 64 && button == 0; ++xButton)
            if (mHeldButtons & (uint64_t(1) << xButton))
                button = ButtonNumber(xButton);
    if (button != 0)
    {
        out.kind = GlobalInputEvent::Kind::MouseDragged;
        out.button = button;
    }
    // The modifiers as the last key left them: asking the keymap here would cost a look-up (and
    // a read of the layout's connection) per movement, and only keys change the state.
    out.modifiers = mModifiers;
    Deliver(out);
}

void X11InputStream::HandleKey(uint32_t xKeyCode, bool press, bool repeat, uint32_t serverTime)
{
    GlobalInputEvent out;
    out.keyCode = xKeyCode >= 8 ? EvdevToVirtualKey(xKeyCode - 8) : 0x7FFF;
    if (!EnsureState())
    {
        // No keymap: keys still count as typing activity, without modifiers or characters.
        out.kind = repeat ? GlobalInputEvent::Kind::KeyRepeat
                          : (press ? GlobalInputEvent::Kind::KeyDown : GlobalInputEvent::Kind::KeyUp);
        Deliver(out);
        return;
    }
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(mState, xKeyCode);
    if (IsModifierKeysym(sym))
    {
        if (repeat)
            return;
        const uint32_t before = mModifiers;
        xkb_state_update_key(mState, xKeyCode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
        mModifiers = ComputeModifiers();
        out.kind = GlobalInputEvent::Kind::ModifiersChanged;
        out.modifiers = mModifiers;
        if (out.modifiers != before)
            Deliver(out);
        return;
    }
    out.modifiers = mModifiers;
    if (press || repeat)
        if (auto* hotKeys = dynamic_cast<X11HotKeyRegistrar*>(&HotKeyRegistrar::Current()))
            if (hotKeys->IsGrabbed(uint8_t(xKeyCode),
                                   uint16_t(xkb_state_serialize_mods(mState, XKB_STATE_MODS_EFFECTIVE) & 0xFF),
                                   serverTime))
                return;
    if (press)
    {
        char utf8[32];
        const int length = xkb_state_key_get_utf8(mState, xKeyCode, utf8, sizeof utf8);
        if (length > 0)
            out.characters = QString::fromUtf8(utf8, std::min<int>(length, int(sizeof utf8) - 1));
    }
    if (!repeat)
    {
        xkb_state_update_key(mState, xKeyCode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
        // A key that is no modifier can still end a latch.
        mModifiers = ComputeModifiers();
    }
    out.kind = repeat ? GlobalInputEvent::Kind::KeyRepeat
                      : (press ? GlobalInputEvent::Kind::KeyDown : GlobalInputEvent::Kind::KeyUp);
    Deliver(out);
}

} // namespace Platform
