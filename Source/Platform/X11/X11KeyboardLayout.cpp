#include "Platform/X11/X11KeyboardLayout.h"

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

QVResult<std::shared_ptr<X11KeyboardLayout>> X11KeyboardLayout::Open(const QString& displayName)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    std::shared_ptr<X11KeyboardLayout> layout(new X11KeyboardLayout());
    layout->mConnection = *connection;
    xcb_connection_t* raw = layout->mConnection->Raw();
    if (!xkb_x11_setup_xkb_extension(raw, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                     &layout->mXkbEventBase, nullptr))
        return QVFailure(QStringLiteral("The X server has no keyboard extension"));
    layout->mDeviceID = xkb_x11_get_core_keyboard_device_id(raw);
    if (layout->mDeviceID < 0)
        return QVFailure(QStringLiteral("The X server has no core keyboard"));
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                            XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const uint16_t maps =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(raw, uint16_t(layout->mDeviceID), events, 0, events, maps, maps, nullptr);
    layout->mConnection->Flush();
    std::weak_ptr<X11KeyboardLayout> weak = layout;
    layout->mHandlerToken = layout->mConnection->AddEventHandler(
        [weak](const xcb_generic_event_t& event)
        {
            if (auto self = weak.lock())
                self->HandleEvent(event);
        });
    layout->ReloadIfStale();
    return layout;
}

X11KeyboardLayout::~X11KeyboardLayout()
{
    if (mConnection)
        mConnection->RemoveEventHandler(mHandlerToken);
}

void X11KeyboardLayout::HandleEvent(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7F) != mXkbEventBase)
        return;
    // Every XKB event starts with the same header: type, xkbType (pad0 in xcb), sequence, time.
    const uint8_t xkbType = event.pad0;
    if (xkbType == XCB_XKB_STATE_NOTIFY)
    {
        const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        if (state.group != mGroup)
        {
            mGroup = state.group;
            ++mGeneration;
            ++mChanges;
        }
        return;
    }
    if (xkbType == XCB_XKB_MAP_NOTIFY)
    {
        // Typing lends characters to keys that no virtual key code names, and gives them back:
        // the key tables hold only named keys, so that changes nothing here, and rebuilding them
        // for each lent character would cost a keymap fetch and compile every time.
        const auto& map = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event);
        bool lentKeysOnly = map.nKeySyms > 0 && map.nTypes == 0 && map.nModMapKeys == 0;
        for (int key = map.firstKeySym; lentKeysOnly && key < map.firstKeySym + map.nKeySyms; ++key)
            lentKeysOnly = key < 8 || EvdevToVirtualKey(uint32_t(key - 8)) == 0x7FFF;
        if (!lentKeysOnly)
            MarkStale();
        return;
    }
    if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY)
        MarkStale();
}

void X11KeyboardLayout::MarkStale()
{
    mStale = true;
    ++mChanges;
}

void X11KeyboardLayout::ReloadIfStale()
{
    if (!mStale || mConnection->IsLost())
        return;
    mStale = false;
    auto keymap = AdoptKeymap(xkb_x11_keymap_new_from_device(SharedXkbContext(), mConnection->Raw(),
                                                             mDeviceID, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return;
    mKeymap = std::move(keymap);
    if (xkb_state* state = xkb_x11_state_new_from_device(mKeymap.get(), mConnection->Raw(), mDeviceID))
    {
        mGroup = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    ++mGeneration;
}

QString X11KeyboardLayout::Identifier()
{
    // Events read while waiting for other replies are handled before the identifier is given.
    mConnection->Drain(true);
    ReloadIfStale();
    if (!mKeymap)
        return QString();
    return QStringLiteral("x11:%1:%2").arg(mGeneration).arg(mGroup);
}

std::shared_ptr<xkb_keymap> X11KeyboardLayout::Keymap()
{
    // A key read on another connection may come right after a layout switch whose notice is
    // already waiting on this one: read it first, so the key translates on the new layout.
    mConnection->Drain(true);
    ReloadIfStale();
    return mKeymap;
}

uint32_t X11KeyboardLayout::Group()
{
    return mGroup;
}

std::vector<KeyboardLayoutEntry> X11KeyboardLayout::Layouts()
{
    auto keymap = Keymap();
    if (!keymap || mConnection->IsLost())
        return {};
    xcb_connection_t* raw = mConnection->Raw();
    QString layouts;
    QString variants;
    const xcb_atom_t names = mConnection->Atom("_XKB_RULES_NAMES");
    if (auto property = mConnection->Reply(xcb_get_property_reply,
                                           xcb_get_property(raw, 0, mConnection->Root(), names, XCB_ATOM_STRING, 0, 1024),
                                           "GetProperty"))
    {
        // rules, model, layouts, variants, options, each ended by a NUL.
        const QList<QByteArray> parts =
            QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())),
                       xcb_get_property_value_length(property.get()))
                .split('\0');
        if (parts.size() > 2)
            layouts = QString::fromUtf8(parts.at(2));
        if (parts.size() > 3)
            variants = QString::fromUtf8(parts.at(3));
    }
    return LayoutEntries(keymap.get(), layouts, variants);
}

int32_t X11KeyboardLayout::SelectLayoutAt(uint32_t index)
{
    if (mConnection->IsLost() || index > 3)
        return kSelectFailed;
    const bool locked = mConnection->Check(
        xcb_xkb_latch_lock_state_checked(mConnection->Raw(), uint16_t(mDeviceID), 0, 0, 1, uint8_t(index), 0, 0, 0),
        "XkbLatchLockState");
    if (!locked)
        return kSelectFailed;
    mGroup = index;
    ++mGeneration;
    ++mChanges;
    return 0;
}

} // namespace Platform
