#include "Platform/X11/X11InputEventSink.h"

#include <algorithm>

// The XKB protocol header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xcbext.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "Platform/Clock.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Platform.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

namespace
{

constexpr uint64_t kFlagShift = 0x20000;
constexpr uint64_t kFlagControl = 0x40000;
constexpr uint64_t kFlagOption = 0x80000;
constexpr uint64_t kFlagCommand = 0x100000;
// By the sink's Modifier order; the third-level shift has no flag.
constexpr uint64_t kModifierFlags[] = {kFlagShift, kFlagControl, kFlagOption, kFlagCommand};
constexpr int kFlaggedModifierCount = int(std::size(kModifierFlags));

// The hardware keys by their system-defined code, as the special keys of PC keyboards. The
// contrast keys (11, 12) have no keysym: posting them is logged and does nothing.
constexpr std::pair<uint32_t, xkb_keysym_t> kSystemDefinedKeys[] = {
    {0, XKB_KEY_XF86AudioRaiseVolume},  {1, XKB_KEY_XF86AudioLowerVolume},   {2, XKB_KEY_XF86MonBrightnessUp},
    {3, XKB_KEY_XF86MonBrightnessDown}, {4, XKB_KEY_Caps_Lock},              {5, XKB_KEY_Help},
    {6, XKB_KEY_XF86PowerOff},          {7, XKB_KEY_XF86AudioMute},          {10, XKB_KEY_Num_Lock},
    {13, XKB_KEY_XF86LaunchA},          {14, XKB_KEY_XF86Eject},             {15, XKB_KEY_XF86Display},
    {16, XKB_KEY_XF86AudioPlay},        {17, XKB_KEY_XF86AudioNext},         {18, XKB_KEY_XF86AudioPrev},
    {19, XKB_KEY_XF86AudioForward},     {20, XKB_KEY_XF86AudioRewind},       {21, XKB_KEY_XF86KbdBrightnessUp},
    {22, XKB_KEY_XF86KbdBrightnessDown}, {23, XKB_KEY_XF86KbdLightOnOff},
};

bool IsDown(const std::array<uint8_t, 32>& keys, uint8_t keyCode)
{
    return keys[keyCode / 8] & (1u << (keyCode % 8));
}

int ModifierOfVirtualKey(uint16_t keyCode)
{
    switch (keyCode)
    {
    case 56:
    case 60:
        return 0;
    case 59:
    case 62:
        return 1;
    case 58:
    case 61:
        return 2;
    case 55:
    case 54:
        return 3;
    default:
        return -1;
    }
}

} // namespace

QVResult<std::shared_ptr<X11InputEventSink>> X11InputEventSink::Open(const QString& displayName,
                                                                     std::function<X11RootMapping()> mapping)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    xcb_connection_t* raw = (*connection)->Raw();
    auto xtest =
        (*connection)->Reply(xcb_test_get_version_reply, xcb_test_get_version(raw, 2, 2), "XTestGetVersion");
    if (!xtest)
        return QVFailure(QStringLiteral("The X server has no XTest extension; input cannot be simulated"));
    std::shared_ptr<X11InputEventSink> sink(new X11InputEventSink());
    sink->mConnection = *connection;
    sink->mMapping = std::move(mapping);
    if (!xkb_x11_setup_xkb_extension(raw, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                     &sink->mXkbEventBase, nullptr))
        return QVFailure(QStringLiteral("The X server has no keyboard extension"));
    sink->mDeviceID = xkb_x11_get_core_keyboard_device_id(raw);
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                            XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const uint16_t maps =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(raw, uint16_t(sink->mDeviceID), events, 0, events, maps, maps, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(raw);
    sink->mMinKeyCode = setup->min_keycode;
    sink->mMaxKeyCode = setup->max_keycode;
    // From here on the state events keep it.
    if (auto state = sink->mConnection->Reply(xcb_xkb_get_state_reply,
                                              xcb_xkb_get_state(raw, uint16_t(sink->mDeviceID)), "XkbGetState"))
        sink->mServerMods = sink->mForeignMods = state->baseMods;
    sink->SelectRawKeys();
    sink->mConnection->Flush();
    std::weak_ptr<X11InputEventSink> weak = sink;
    sink->mHandlerToken = sink->mConnection->AddEventHandler(
        [weak](const xcb_generic_event_t& event)
        {
            if (auto self = weak.lock())
                self->HandleEvent(event);
        });
    return sink;
}

X11InputEventSink::~X11InputEventSink()
{
    if (!mConnection)
        return;
    if (mRestoreID && Platform::IsMainThread())
        Clock::Get().Cancel(mRestoreID);
    mConnection->RemoveEventHandler(mHandlerToken);
    // Lent key codes go back now; nothing would restore them later.
    if (mConnection->IsLost())
        return;
    std::vector<xcb_keysym_t> none(mKeysymsPerKeyCode, 0);
    for (const Spare& spare : mSpares)
        if (spare.keysym)
            xcb_change_keyboard_mapping(mConnection->Raw(), 1, spare.keyCode, mKeysymsPerKeyCode,
                                        none.data());
    mConnection->Flush();
}

void X11InputEventSink::SelectRawKeys()
{
    xcb_connection_t* raw = mConnection->Raw();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(raw, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    // 2.2: older raw events stop while another client grabs the keyboard.
    auto version = mConnection->Reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(raw, 2, 2),
                                      "XIQueryVersion");
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return;
    struct
    {
        xcb_input_event_mask_t header;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE)};
    if (!mConnection->Check(xcb_input_xi_select_events_checked(raw, mConnection->Root(), 1, &mask.header),
                            "XISelectEvents"))
        return;
    // The keys down now; the raw events from here on keep it.
    const xcb_query_keymap_cookie_t query = xcb_query_keymap(raw);
    auto reply = mConnection->Reply(xcb_query_keymap_reply, query, "QueryKeymap");
    if (!reply)
        return;
    for (int code = 0; code < 256; ++code)
        mReportedPresses[size_t(code)] = (reply->keys[code / 8] >> (code % 8)) & 1;
    mReportedFrom = query.sequence;
    mInputOpcode = extension->major_opcode;
}

void X11InputEventSink::HandleRawKey(const xcb_generic_event_t& event)
{
    const auto& key = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    // Made before the server answered, so counted in its answer.
    if (int32_t(key.full_sequence - mReportedFrom) < 0 || key.detail > 255)
        return;
    const bool press = key.event_type == XCB_INPUT_RAW_KEY_PRESS;
    if (press && (key.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT))
        return;
    const size_t code = key.detail;
    uint8_t& presses = mReportedPresses[code];
    if (press)
        presses = uint8_t(std::min(presses + 1, 255));
    else if (presses > 0)
        --presses;
    // Any report of the key made after our request has seen what the request did.
    if (uint32_t& own = mOwnUnreported[code]; own && int32_t(key.full_sequence - own) >= 0)
        own = 0;
}

std::array<uint8_t, 32> X11InputEventSink::TrackedKeysDown()
{
    if (!mInputOpcode)
        return ServerKeysDown();
    std::array<uint8_t, 32> keys{};
    for (size_t code = 0; code < 256; ++code)
        if (mOwnUnreported[code] ? IsDown(mOwnDown, uint8_t(code)) : mReportedPresses[code] > 0)
            keys[code / 8] |= uint8_t(1u << (code % 8));
    return keys;
}

void X11InputEventSink::HandleEvent(const xcb_generic_event_t& event)
{
    if (mInputOpcode && (event.response_type & 0x7F) == XCB_GE_GENERIC)
    {
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (generic.extension == mInputOpcode &&
            (generic.event_type == XCB_INPUT_RAW_KEY_PRESS || generic.event_type == XCB_INPUT_RAW_KEY_RELEASE))
            HandleRawKey(event);
        return;
    }
    if ((event.response_type & 0x7F) != mXkbEventBase)
        return;
    const uint8_t xkbType = event.pad0;
    if (xkbType == XCB_XKB_MAP_NOTIFY)
    {
        // Our own lending of spare key codes changes nothing we look up.
        const auto& map = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event);
        const bool ownSpare = map.nKeySyms == 1 && std::any_of(mSpares.begin(), mSpares.end(),
                                                               [&](const Spare& spare)
                                                               { return spare.keyCode == map.firstKeySym; });
        if (!ownSpare)
            mStale = true;
        return;
    }
    if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY)
        mStale = true;
    else if (xkbType == XCB_XKB_STATE_NOTIFY)
    {
        const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        mServerMods = state.baseMods;
        // Events come in the order the server made them, so what they saw can be dropped.
        while (!mOwnRowChanges.empty() &&
               int16_t(uint16_t(state.sequence - mOwnRowChanges.front().sequence)) >= 0)
        {
            mOwnRowsSeen = mOwnRowChanges.front().rows;
            mOwnRowChanges.pop_front();
        }
        // A key has one state for every client: a row our keys hold that an event made after
        // all our changes shows up was let go by someone else (the user's Shift we pressed again
        // after a character), and our keys of it are up. Kept down, the next keystroke would let
        // it go and press it again for nobody.
        if (const uint8_t letGo = mOwnRowChanges.empty() ? uint8_t(mOwnRowsSeen & ~state.baseMods) : 0)
        {
            for (int row = 0; row < 8; ++row)
                if (letGo & (1u << row))
                    for (const uint8_t keyCode : mRows[row])
                        mOwnDown[keyCode / 8] &= uint8_t(~(1u << (keyCode % 8)));
            mOwnRowsSeen &= uint8_t(~letGo);
        }
        mForeignMods = state.baseMods & ~mOwnRowsSeen;
        if (state.changed & XCB_XKB_STATE_PART_GROUP_STATE)
            mStale = true;
    }
}

void X11InputEventSink::ReloadIfStale()
{
    mConnection->Drain(true);
    if (!mStale || mConnection->IsLost())
        return;
    mStale = false;
    xcb_connection_t* raw = mConnection->Raw();
    std::shared_ptr<xkb_keymap> keymap = AdoptKeymap(
        xkb_x11_keymap_new_from_device(SharedXkbContext(), raw, mDeviceID, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return;
    xkb_layout_index_t group = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap.get(), raw, mDeviceID))
    {
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    xkb_keymap* map = keymap.get();
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(map, XKB_MOD_NAME_SHIFT);
    xkb_mod_mask_t level3Mask = 0;
    for (const char* name : {"Mod5", "LevelThree"})
        if (const xkb_mod_index_t index = xkb_keymap_mod_get_index(map, name); index != XKB_MOD_INVALID)
            level3Mask |= xkb_mod_mask_t(1) << index;
    const xkb_mod_mask_t shiftMask = shiftIndex == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << shiftIndex;

    mKeysyms.clear();
    // Fewer modifiers first, then lower key codes: the plainest way to type each symbol.
    std::unordered_map<uint32_t, int> cost;
    const bool findSpares = !mSparesFound;
    for (xkb_keycode_t key = std::max<xkb_keycode_t>(mMinKeyCode, xkb_keymap_min_keycode(map));
         key <= std::min<xkb_keycode_t>(mMaxKeyCode, xkb_keymap_max_keycode(map)); ++key)
    {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map, key);
        const auto spare = std::find_if(mSpares.begin(), mSpares.end(),
                                        [&](const Spare& candidate) { return candidate.keyCode == key; });
        if (spare != mSpares.end())
        {
            // A keymap another client set (a layout switch) replaces what we lent: a key code
            // it left empty is free again, one it gave a use of its own is no longer spare.
            if (layouts == 0)
            {
                spare->keysym = 0;
                continue;
            }
            const xkb_keysym_t* lentSyms = nullptr;
            if (spare->keysym && xkb_keymap_key_get_syms_by_level(map, key, 0, 0, &lentSyms) == 1 &&
                lentSyms[0] == spare->keysym)
                continue;
            mSpares.erase(spare);
        }
        if (layouts == 0)
        {
            // Keys that virtual key codes name stay out: the key tables would take a lent
            // character for that key's own and type it there after it was given back.
            if (findSpares && EvdevToVirtualKey(key - 8) == 0x7FFF)
                mSpares.push_back({uint8_t(key), 0, 0, 0});
            continue;
        }
        const xkb_layout_index_t layout = group % layouts;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(map, key, layout);
        for (xkb_level_index_t level = 0; level < levels; ++level)
        {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(map, key, layout, level, &syms) != 1)
                continue;
            xkb_mod_mask_t masks[8];
            const size_t count = xkb_keymap_key_get_mods_for_level(map, key, layout, level, masks, 8);
            for (size_t i = 0; i < count; ++i)
            {
                if (masks[i] & ~(shiftMask | level3Mask))
                    continue;
                const Binding binding{uint8_t(key), (masks[i] & shiftMask) != 0,
                                      (masks[i] & level3Mask) != 0};
                const int bindingCost = (binding.shift ? 1 : 0) + (binding.level3 ? 2 : 0);
                auto found = cost.find(syms[0]);
                if (found == cost.end() || bindingCost < found->second)
                {
                    cost[syms[0]] = bindingCost;
                    mKeysyms[syms[0]] = binding;
                }
            }
            if (count == 0 && level == 0)
                if (!cost.count(syms[0]))
                {
                    cost[syms[0]] = 0;
                    mKeysyms[syms[0]] = {uint8_t(key), false, false};
                }
        }
    }
    mSparesFound = true;

    // The keys that stand for each modifier, and the modifier-map rows that count as it.
    auto keyFor = [&](std::initializer_list<xkb_keysym_t> keysyms) -> uint8_t
    {
        for (xkb_keysym_t keysym : keysyms)
            if (auto found = mKeysyms.find(keysym);
                found != mKeysyms.end() && !found->second.shift && !found->second.level3)
                return found->second.keyCode;
        return 0;
    };
    mModifierKey[kShift] = keyFor({XKB_KEY_Shift_L, XKB_KEY_Shift_R});
    mModifierKey[kControl] = keyFor({XKB_KEY_Super_L, XKB_KEY_Super_R});
    mModifierKey[kOption] = keyFor({XKB_KEY_Alt_L, XKB_KEY_Alt_R});
    mModifierKey[kCommand] = keyFor({XKB_KEY_Control_L, XKB_KEY_Control_R});
    mModifierKey[kLevel3] = keyFor({XKB_KEY_ISO_Level3_Shift});

    for (auto& row : mRows)
        row.clear();
    if (auto mapping = mConnection->Reply(xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(raw),
                                          "GetModifierMapping"))
    {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perRow = mapping->keycodes_per_modifier;
        for (int row = 0; row < 8; ++row)
            for (int i = 0; i < perRow; ++i)
                if (codes[row * perRow + i])
                    mRows[row].push_back(codes[row * perRow + i]);
    }
    auto rowOf = [&](uint8_t keyCode) -> uint8_t
    {
        for (int row = 0; row < 8; ++row)
            if (keyCode && std::find(mRows[row].begin(), mRows[row].end(), keyCode) != mRows[row].end())
                return uint8_t(1u << row);
        return 0;
    };
    mModifierRows[kShift] = 1u << 0;
    mModifierRows[kControl] = rowOf(mModifierKey[kControl]);
    mModifierRows[kOption] = rowOf(mModifierKey[kOption]);
    mModifierRows[kCommand] = 1u << 2;
    mModifierRows[kLevel3] = rowOf(mModifierKey[kLevel3]);
    mWatchedRows = 0;
    for (uint8_t rows : mModifierRows)
        mWatchedRows |= rows;

    if (auto mapping = mConnection->Reply(
            xcb_get_keyboard_mapping_reply,
            xcb_get_keyboard_mapping(raw, mMinKeyCode, uint8_t(mMaxKeyCode - mMinKeyCode + 1)),
            "GetKeyboardMapping"))
        mKeysymsPerKeyCode = std::max<uint8_t>(1, mapping->keysyms_per_keycode);
}

void X11InputEventSink::FakeKey(uint8_t keyCode, bool press)
{
    if (!keyCode)
        return;
    const xcb_void_cookie_t request =
        xcb_test_fake_input(mConnection->Raw(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (press)
        mOwnDown[keyCode / 8] |= uint8_t(1u << (keyCode % 8));
    else
        mOwnDown[keyCode / 8] &= uint8_t(~(1u << (keyCode % 8)));
    if (mInputOpcode)
        mOwnUnreported[keyCode] = request.sequence ? request.sequence : 1;
    bool modifierKey = false;
    uint8_t ownRows = 0;
    for (int row = 0; row < 8; ++row)
        for (const uint8_t rowKey : mRows[row])
        {
            modifierKey = modifierKey || rowKey == keyCode;
            if (IsDown(mOwnDown, rowKey))
                ownRows |= uint8_t(1u << row);
        }
    if (!modifierKey)
        return;
    mOwnRowChanges.push_back({request.sequence, ownRows});
    // The events carry only the low 16 bits of a sequence number, so what they are compared with
    // must be recent; a request this far back has been handled anyway: the socket holds far fewer.
    while (request.sequence - mOwnRowChanges.front().sequence > 0x4000)
    {
        mOwnRowsSeen = mOwnRowChanges.front().rows;
        mOwnRowChanges.pop_front();
    }
}

void X11InputEventSink::FakeButton(uint8_t button, bool press)
{
    xcb_test_fake_input(mConnection->Raw(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void X11InputEventSink::MoveTo(const QPointF& point)
{
    const QPoint root = (mMapping ? mMapping() : X11RootMapping{}).ToRoot(point);
    xcb_test_fake_input(mConnection->Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, mConnection->Root(),
                        int16_t(root.x()), int16_t(root.y()), 0);
}

std::array<uint8_t, 32> X11InputEventSink::ServerKeysDown()
{
    std::array<uint8_t, 32> keys{};
    if (auto reply =
            mConnection->Reply(xcb_query_keymap_reply, xcb_query_keymap(mConnection->Raw()), "QueryKeymap"))
        std::copy(std::begin(reply->keys), std::end(reply->keys), keys.begin());
    return keys;
}

std::array<uint8_t, 32> X11InputEventSink::ModifierKeysDown()
{
    // The state events lag behind our own requests, so a modifier they show may be one of ours,
    // released since: asking then would wait for the server to work through all we sent, and
    // leave it idle while we make the next keys. Only a modifier our keys did not hold when the
    // event was made is someone else's. One the events do not show yet, pressed by another client
    // just now, is missed as the server's answer could have missed it a moment earlier; so is one
    // pressed while ours held the same modifier, until the state next changes.
    if (mForeignMods & mWatchedRows)
    {
        const auto keys = ServerKeysDown();
        // The state events that came before the answer are read with it: the last of them is the
        // state the answer saw, so the next key need not ask again when nobody holds a modifier.
        mConnection->Drain(false);
        return keys;
    }
    return mOwnDown;
}

bool X11InputEventSink::RowHeld(const std::array<uint8_t, 32>& keys, Modifier modifier) const
{
    for (int row = 0; row < 8; ++row)
        if (mModifierRows[modifier] & (1u << row))
            for (uint8_t keyCode : mRows[row])
                if (IsDown(keys, keyCode))
                    return true;
    return false;
}

std::vector<std::pair<uint8_t, bool>> X11InputEventSink::ArrangeModifiers(uint32_t wanted)
{
    std::vector<std::pair<uint8_t, bool>> changes;
    const auto keys = ModifierKeysDown();
    for (int modifier = 0; modifier < kModifierCount; ++modifier)
    {
        const bool want = wanted & (1u << modifier);
        const bool held = RowHeld(keys, Modifier(modifier));
        if (held && !want)
        {
            for (int row = 0; row < 8; ++row)
                if (mModifierRows[modifier] & (1u << row))
                    for (uint8_t keyCode : mRows[row])
                        if (IsDown(keys, keyCode))
                        {
                            FakeKey(keyCode, false);
                            changes.emplace_back(keyCode, false);
                        }
        }
        else if (want && !held && mModifierKey[modifier])
        {
            FakeKey(mModifierKey[modifier], true);
            changes.emplace_back(mModifierKey[modifier], true);
        }
    }
    return changes;
}

void X11InputEventSink::Undo(const std::vector<std::pair<uint8_t, bool>>& changes)
{
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        FakeKey(change->first, !change->second);
}

uint8_t X11InputEventSink::KeyCodeForVirtual(uint16_t keyCode) const
{
    return uint8_t(VirtualKeyToXkb(keyCode));
}

void X11InputEventSink::PostKey(const InputEvent& event)
{
    const int modifier = ModifierOfVirtualKey(event.keyCode);
    const uint8_t keyCode = KeyCodeForVirtual(event.keyCode);
    if (!keyCode)
    {
        Log("MyCGEventPost", QStringLiteral("No X key for key code %1").arg(event.keyCode));
        return;
    }
    if (modifier >= 0)
    {
        if (event.type == InputEvent::KeyDown)
            FakeKey(keyCode, true);
        else
        {
            // Letting go of a modifier lets go of every key that holds it.
            const auto keys = ModifierKeysDown();
            FakeKey(keyCode, false);
            for (int row = 0; row < 8; ++row)
                if (mModifierRows[modifier] & (1u << row))
                    for (uint8_t held : mRows[row])
                        if (held != keyCode && IsDown(keys, held))
                            FakeKey(held, false);
        }
        return;
    }
    if (event.type == InputEvent::KeyUp)
    {
        FakeKey(keyCode, false);
        return;
    }
    uint32_t wanted = 0;
    for (int i = 0; i < kFlaggedModifierCount; ++i)
        if (event.flags & kModifierFlags[i])
            wanted |= 1u << i;
    const auto changes = ArrangeModifiers(wanted);
    FakeKey(keyCode, true);
    Undo(changes);
}

X11InputEventSink::Binding X11InputEventSink::BindSpare(uint32_t keysym)
{
    Spare* chosen = nullptr;
    for (Spare& spare : mSpares)
        if (spare.keysym == keysym)
        {
            chosen = &spare;
            break;
        }
    // A free key code that had this character before gets it again: a client still reading
    // that key's earlier presses then reads them right.
    if (!chosen)
        for (Spare& spare : mSpares)
            if (!spare.keysym && spare.lastKeysym == keysym)
            {
                chosen = &spare;
                break;
            }
    if (!chosen)
    {
        for (Spare& spare : mSpares)
            if (!spare.keysym && (!chosen || spare.lastUse < chosen->lastUse))
                chosen = &spare;
    }
    if (!chosen)
    {
        // Every spare is lent: take back the one used longest ago (PostAll has waited until a
        // client still reading its last key could have read it).
        for (Spare& spare : mSpares)
            if (!chosen || spare.use < chosen->use)
                chosen = &spare;
    }
    if (!chosen)
        return {};
    if (chosen->keysym != keysym)
    {
        std::vector<xcb_keysym_t> syms(mKeysymsPerKeyCode, keysym);
        xcb_change_keyboard_mapping(mConnection->Raw(), 1, chosen->keyCode, mKeysymsPerKeyCode, syms.data());
        chosen->keysym = keysym;
        chosen->lastKeysym = keysym;
    }
    chosen->use = ++mUses;
    chosen->lastUse = Clock::Get().EventTime();
    ScheduleRestore();
    return {chosen->keyCode, false, false};
}

void X11InputEventSink::ScheduleRestore()
{
    if (mRestoreSync)
    {
        xcb_discard_reply(mConnection->Raw(), mRestoreSync);
        mRestoreSync = 0;
    }
    // One restore for all lent key codes, once typing has paused: while characters keep coming
    // their keys stay bound, so clients are not made to fetch the keymap again for each one.
    if (mRestoreID)
        Clock::Get().Cancel(mRestoreID);
    std::weak_ptr<X11InputEventSink> weak = weak_from_this();
    mRestoreID = Clock::Get().After(kSpareRestoreDelay,
                                    [weak]
                                    {
                                        if (auto self = weak.lock())
                                        {
                                            self->mRestoreID = 0;
                                            self->RestoreSpares();
                                        }
                                    });
}

void X11InputEventSink::ScheduleRestoreCheck()
{
    std::weak_ptr<X11InputEventSink> weak = weak_from_this();
    mRestoreID = Clock::Get().After(kSpareRestoreDelay,
                                    [weak]
                                    {
                                        if (auto self = weak.lock())
                                        {
                                            self->mRestoreID = 0;
                                            self->RestoreSpares();
                                        }
                                    });
}

void X11InputEventSink::RestoreSpares()
{
    if (mConnection->IsLost())
        return;
    // A run's events may still wait for the server, and its clients read them later still: the
    // key codes go back once the server has handled everything sent before and the delay has
    // passed once more, which a round trip asked for now and looked at later tells without
    // waiting for it here.
    xcb_connection_t* raw = mConnection->Raw();
    if (!mWaiting.empty())
    {
        ScheduleRestore();
        return;
    }
    if (!mRestoreSync)
    {
        mRestoreSync = xcb_get_input_focus(raw).sequence;
        mConnection->Flush();
        ScheduleRestoreCheck();
        return;
    }
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(raw, mRestoreSync, &reply, &error))
    {
        ScheduleRestoreCheck();
        return;
    }
    std::free(reply);
    std::free(error);
    mRestoreSync = 0;
    std::vector<xcb_keysym_t> none(mKeysymsPerKeyCode, 0);
    for (Spare& spare : mSpares)
    {
        if (!spare.keysym)
            continue;
        if (spare.keyCode == mCharacterKeyDown)
        {
            ScheduleRestore();
            continue;
        }
        xcb_change_keyboard_mapping(mConnection->Raw(), 1, spare.keyCode, mKeysymsPerKeyCode, none.data());
        spare.keysym = 0;
    }
    mConnection->Flush();
}

void X11InputEventSink::TypeCharacter(uint32_t codePoint, bool down)
{
    if (!down)
    {
        if (mCharacterKeyDown)
        {
            FakeKey(mCharacterKeyDown, false);
            Undo(mCharacterUndo);
        }
        mCharacterKeyDown = 0;
        mCharacterUndo.clear();
        return;
    }
    if (mCharacterKeyDown)
        TypeCharacter(0, false);
    xkb_keysym_t keysym =
        codePoint == '\n' || codePoint == '\r' ? XKB_KEY_Return : xkb_utf32_to_keysym(codePoint);
    if (keysym == XKB_KEY_NoSymbol)
        return;
    Binding binding;
    if (auto found = mKeysyms.find(keysym); found != mKeysyms.end())
        binding = found->second;
    else if (auto unicode = mKeysyms.find(0x1000000 | codePoint);
             codePoint >= 0x100 && unicode != mKeysyms.end())
        binding = unicode->second;
    else
        binding = BindSpare(keysym);
    if (!binding.keyCode)
    {
        Log("always",
            QStringLiteral("No spare key code to type U+%1").arg(codePoint, 4, 16, QLatin1Char('0')));
        return;
    }
    mCharacterUndo =
        ArrangeModifiers((binding.shift ? 1u << kShift : 0) | (binding.level3 ? 1u << kLevel3 : 0));
    FakeKey(binding.keyCode, true);
    mCharacterKeyDown = binding.keyCode;
}

void X11InputEventSink::PostSystemDefined(const InputEvent& event)
{
    const uint32_t code = event.data1 >> 16;
    const bool down = (event.data1 & 0xFF00) == 0x0A00;
    for (const auto& [systemCode, keysym] : kSystemDefinedKeys)
        if (systemCode == code)
        {
            auto found = mKeysyms.find(keysym);
            if (found == mKeysyms.end())
            {
                Log("MyCGEventPost", QStringLiteral("The keymap has no key for hardware key %1").arg(code));
                return;
            }
            if (!down)
            {
                FakeKey(found->second.keyCode, false);
                return;
            }
            // The modifiers are held for the press alone, as for any other key: the desktop reads
            // Shift+Alt with a volume key as a finer step.
            uint32_t wanted = 0;
            for (int i = 0; i < kFlaggedModifierCount; ++i)
                if (event.flags & kModifierFlags[i])
                    wanted |= 1u << i;
            const auto changes = ArrangeModifiers(wanted);
            FakeKey(found->second.keyCode, true);
            Undo(changes);
            return;
        }
    Log("MyCGEventPost", QStringLiteral("No key stands for hardware key %1").arg(code));
}

void X11InputEventSink::Post(const InputEvent& event, qint64 process)
{
    PostAll(std::span<const InputEvent>(&event, 1), process);
}

void X11InputEventSink::PostAll(std::span<const InputEvent> events, qint64)
{
    if (mConnection->IsLost())
        return;
    // Events wait behind those already waiting, so they all keep their order.
    if (!mWaiting.empty())
    {
        mWaiting.insert(mWaiting.end(), events.begin(), events.end());
        return;
    }
    ReloadIfStale();
    SendInOrder(events);
}

void X11InputEventSink::SendInOrder(std::span<const InputEvent> events)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (const double wait = WaitBeforeLending(events[i]); wait > 0)
        {
            mWaiting.assign(events.begin() + qsizetype(i), events.end());
            std::weak_ptr<X11InputEventSink> weak = weak_from_this();
            Clock::Get().After(wait,
                               [weak]
                               {
                                   if (auto self = weak.lock())
                                       self->SendWaiting();
                               });
            break;
        }
        PostOne(events[i]);
    }
    mConnection->Flush();
}

void X11InputEventSink::SendWaiting()
{
    if (mConnection->IsLost())
    {
        mWaiting.clear();
        return;
    }
    ReloadIfStale();
    const std::vector<InputEvent> waiting = std::move(mWaiting);
    mWaiting.clear();
    SendInOrder(waiting);
}

double X11InputEventSink::WaitBeforeLending(const InputEvent& event) const
{
    // Only a character the keymap lacks, when every spare key code is lent, takes one back; a
    // client still reading that key's last press would read it with the new character. Typed one
    // by one, characters leave time between them; a run sends its events at once.
    if (event.type != InputEvent::KeyDown || !event.character || QChar::isHighSurrogate(event.character))
        return 0;
    const uint32_t codePoint = QChar::isLowSurrogate(event.character)
                                   ? (mPendingHighSurrogate
                                          ? QChar::surrogateToUcs4(mPendingHighSurrogate, event.character)
                                          : 0)
                                   : event.character;
    const xkb_keysym_t keysym =
        codePoint == '\n' || codePoint == '\r' ? XKB_KEY_Return : xkb_utf32_to_keysym(codePoint);
    if (keysym == XKB_KEY_NoSymbol || mKeysyms.count(keysym) ||
        (codePoint >= 0x100 && mKeysyms.count(0x1000000 | codePoint)))
        return 0;
    const Spare* oldest = nullptr;
    for (const Spare& spare : mSpares)
    {
        if (spare.keysym == keysym || !spare.keysym)
            return 0;
        if (!oldest || spare.use < oldest->use)
            oldest = &spare;
    }
    return oldest ? oldest->lastUse + kSpareRestoreDelay - Clock::Get().EventTime() : 0;
}

void X11InputEventSink::PostOne(const InputEvent& event)
{
    switch (event.type)
    {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp:
        if (event.character)
        {
            const char16_t unit = event.character;
            const bool down = event.type == InputEvent::KeyDown;
            if (QChar::isHighSurrogate(unit))
            {
                if (down)
                    mPendingHighSurrogate = unit;
            }
            else if (QChar::isLowSurrogate(unit))
            {
                if (mPendingHighSurrogate)
                    TypeCharacter(QChar::surrogateToUcs4(mPendingHighSurrogate, unit), down);
                if (!down)
                    mPendingHighSurrogate = 0;
            }
            else
                TypeCharacter(unit, down);
        }
        else
            PostKey(event);
        break;
    case InputEvent::MouseMoved:
    case InputEvent::MouseDragged:
        MoveTo(event.point);
        break;
    case InputEvent::MouseDown:
    case InputEvent::MouseUp:
    {
        // Button numbers: 1 left, 2 middle, 3 right, then 8, 9, … after the wheel buttons.
        const uint8_t button = event.button == 0   ? 1
                               : event.button == 1 ? 3
                               : event.button == 2 ? 2
                                                   : uint8_t(event.button + 5);
        MoveTo(event.point);
        FakeButton(button, event.type == InputEvent::MouseDown);
        break;
    }
    case InputEvent::ScrollWheel:
    {
        // One wheel click per piece: X11 wheels have no pixel steps.
        const int32_t value = event.wheelCount == 1 ? event.wheel1 : event.wheel2;
        const bool vertical = event.wheelCount == 1;
        if (value == 0)
            break;
        const uint8_t button = vertical ? (value > 0 ? 4 : 5) : (value > 0 ? 6 : 7);
        FakeButton(button, true);
        FakeButton(button, false);
        break;
    }
    case InputEvent::SystemDefined:
        PostSystemDefined(event);
        break;
    }
}

bool X11InputEventSink::IsKeyDown(uint16_t keyCode)
{
    if (mConnection->IsLost())
        return false;
    ReloadIfStale();
    const uint8_t xKey = KeyCodeForVirtual(keyCode);
    return xKey && IsDown(TrackedKeysDown(), xKey);
}

std::bitset<256> X11InputEventSink::KeysDown()
{
    std::bitset<256> down;
    if (mConnection->IsLost())
        return down;
    ReloadIfStale();
    const auto keys = TrackedKeysDown();
    for (uint16_t keyCode = 0; keyCode < 256; ++keyCode)
        if (const uint8_t xKey = KeyCodeForVirtual(keyCode))
            down[keyCode] = IsDown(keys, xKey);
    return down;
}

uint64_t X11InputEventSink::ModifierFlags()
{
    if (mConnection->IsLost())
        return 0;
    ReloadIfStale();
    const auto keys = ModifierKeysDown();
    uint64_t flags = 0;
    for (int modifier = 0; modifier < kFlaggedModifierCount; ++modifier)
        if (RowHeld(keys, Modifier(modifier)))
            flags |= kModifierFlags[modifier];
    return flags;
}

QPointF X11InputEventSink::PointerLocation()
{
    if (mConnection->IsLost())
        return {};
    auto pointer = mConnection->Reply(
        xcb_query_pointer_reply, xcb_query_pointer(mConnection->Raw(), mConnection->Root()), "QueryPointer");
    if (!pointer)
        return {};
    return (mMapping ? mMapping() : X11RootMapping{}).FromRoot(QPoint(pointer->root_x, pointer->root_y));
}

uint32_t X11InputEventSink::MouseButtonsDown()
{
    if (mConnection->IsLost())
        return 0;
    auto pointer = mConnection->Reply(
        xcb_query_pointer_reply, xcb_query_pointer(mConnection->Raw(), mConnection->Root()), "QueryPointer");
    if (!pointer)
        return 0;
    // The server's state changes as it processes an event, not as it receives one: an event
    // held back behind a frozen pointer is not in it yet.
    uint32_t down = 0;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1)
        down |= 1u << 0;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_3)
        down |= 1u << 1;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_2)
        down |= 1u << 2;
    return down;
}

size_t X11InputEventSink::BoundSpareKeyCount() const
{
    return size_t(
        std::count_if(mSpares.begin(), mSpares.end(), [](const Spare& spare) { return spare.keysym != 0; }));
}

} // namespace Platform
