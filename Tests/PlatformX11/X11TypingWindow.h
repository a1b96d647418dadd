// A window of another client of the private X server that takes keyboard focus and writes down
// what it receives, as an editor would: key presses turned into text through the live keymap
// (with dead keys composed), and button presses with their positions. The keymap is fetched
// again whenever the server says it changed, in order with the key events, so keys that the
// simulation lends characters to read right. Control-V pastes: the window asks the CLIPBOARD
// owner for UTF-8 text and keeps what it gets. Every key press is also kept with the modifiers
// it arrived with, as shortcuts are read.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

class X11TypingWindow
{
public:
    X11TypingWindow(const QString& display, QRect rect)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        xkb_x11_setup_xkb_extension(mConnection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &mXkbBase,
                                    nullptr);
        mDevice = xkb_x11_get_core_keyboard_device_id(mConnection);
        const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t maps =
            XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
        xcb_xkb_select_events(mConnection, uint16_t(mDevice), events, 0, events, maps, maps, nullptr);
        mContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        mComposeTable =
            xkb_compose_table_new_from_locale(mContext, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (mComposeTable)
            mCompose = xkb_compose_state_new(mComposeTable, XKB_COMPOSE_STATE_NO_FLAGS);
        LoadKeymap();

        mWindow = xcb_generate_id(mConnection);
        const uint32_t values[] = {mScreen->white_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                             XCB_EVENT_MASK_BUTTON_PRESS |
                                                             XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, mScreen->root, int16_t(rect.x()),
                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(mConnection, mWindow);
        xcb_flush(mConnection);
        // Focus needs a viewable window.
        while (!mMapped)
        {
            xcb_generic_event_t* event = xcb_wait_for_event(mConnection);
            if (!event)
                return;
            Handle(event);
            std::free(event);
        }
        xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_POINTER_ROOT, mWindow, XCB_CURRENT_TIME);
        Sync();
    }

    ~X11TypingWindow()
    {
        if (mCompose)
            xkb_compose_state_unref(mCompose);
        if (mComposeTable)
            xkb_compose_table_unref(mComposeTable);
        if (mKeymap)
            xkb_keymap_unref(mKeymap);
        if (mContext)
            xkb_context_unref(mContext);
        xcb_disconnect(mConnection);
    }

    bool Ok() const { return mMapped && xcb_connection_has_error(mConnection) == 0; }
    xcb_connection_t* Raw() const { return mConnection; }

    void Sync()
    {
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    }

    // Reads every event that has arrived. Call it often (from the test's loop predicate).
    void Poll()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
        {
            Handle(event);
            std::free(event);
        }
    }

    struct KeyPress
    {
        uint16_t modifiers; // Shift, Control, Mod1 (Alt) and Mod4 (Super) of the X state
        xkb_keysym_t keysym;
    };
    static constexpr uint16_t kShortcutModifiers =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    const std::vector<KeyPress>& KeyPresses() const { return mKeyPresses; }

    const QString& Text() const { return mText; }
    const QString& Pasted() const { return mPasted; }
    int Pastes() const { return mPastes; }
    void ClearText() { mText.clear(); }
    int Clicks() const { return mClicks; }
    QPoint LastClick() const { return mLastClick; }
    uint8_t LastButton() const { return mLastButton; }
    xcb_window_t Window() const { return mWindow; }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void RequestPaste(xcb_timestamp_t time)
    {
        xcb_convert_selection(mConnection, mWindow, Atom("CLIPBOARD"), Atom("UTF8_STRING"),
                              Atom("QV_TEST_PASTE"), time);
        xcb_flush(mConnection);
    }

    void ReadPaste(const xcb_selection_notify_event_t& notify)
    {
        if (notify.property == XCB_ATOM_NONE)
            return;
        auto* reply = xcb_get_property_reply(
            mConnection,
            xcb_get_property(mConnection, 1, mWindow, notify.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr);
        if (!reply)
            return;
        mPasted = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                    xcb_get_property_value_length(reply));
        ++mPastes;
        std::free(reply);
    }

    void LoadKeymap()
    {
        if (mKeymap)
            xkb_keymap_unref(mKeymap);
        mKeymap = xkb_x11_keymap_new_from_device(mContext, mConnection, mDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }

    void Handle(xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7F;
        if (type == mXkbBase)
        {
            if (event->pad0 == XCB_XKB_MAP_NOTIFY || event->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY)
                LoadKeymap();
            return;
        }
        if (type == XCB_MAP_NOTIFY)
            mMapped = true;
        else if (type == XCB_SELECTION_NOTIFY)
            ReadPaste(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
        else if (type == XCB_BUTTON_PRESS)
        {
            const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            if (press->detail >= 4 && press->detail <= 7)
                return;
            ++mClicks;
            mLastClick = QPoint(press->event_x, press->event_y);
            mLastButton = press->detail;
        }
        else if (type == XCB_KEY_PRESS && mKeymap)
        {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            xkb_state* state = xkb_state_new(mKeymap);
            xkb_state_update_mask(state, press->state & 0xFF, 0, 0, 0, 0, (press->state >> 13) & 3);
            const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, press->detail);
            xkb_state_unref(state);
            mKeyPresses.push_back({uint16_t(press->state & kShortcutModifiers), sym});
            if ((press->state & XCB_MOD_MASK_CONTROL) && (sym == XKB_KEY_v || sym == XKB_KEY_V))
            {
                RequestPaste(press->time);
                return;
            }
            Feed(sym);
        }
    }

    void Feed(xkb_keysym_t sym)
    {
        if (mCompose)
        {
            xkb_compose_state_feed(mCompose, sym);
            switch (xkb_compose_state_get_status(mCompose))
            {
            case XKB_COMPOSE_COMPOSING:
                return;
            case XKB_COMPOSE_COMPOSED:
            {
                char utf8[64];
                xkb_compose_state_get_utf8(mCompose, utf8, sizeof utf8);
                mText += QString::fromUtf8(utf8);
                xkb_compose_state_reset(mCompose);
                return;
            }
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(mCompose);
                return;
            default:
                break;
            }
        }
        if (sym == XKB_KEY_Return)
        {
            mText += QLatin1Char('\r');
            return;
        }
        const uint32_t unit = xkb_keysym_to_utf32(sym);
        if (unit >= 0x20)
            mText += QString::fromUcs4(reinterpret_cast<const char32_t*>(&unit), 1);
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_screen_t* mScreen = nullptr;
    xcb_window_t mWindow = 0;
    uint8_t mXkbBase = 0;
    int32_t mDevice = -1;
    xkb_context* mContext = nullptr;
    xkb_keymap* mKeymap = nullptr;
    xkb_compose_table* mComposeTable = nullptr;
    xkb_compose_state* mCompose = nullptr;
    bool mMapped = false;
    QString mText;
    std::vector<KeyPress> mKeyPresses;
    QString mPasted;
    int mPastes = 0;
    int mClicks = 0;
    QPoint mLastClick;
    uint8_t mLastButton = 0;
};
