// The keyboard layout of an X11 display: the server's keymap through xkbcommon-x11, on a
// connection of its own. Keymap and group changes (a new keyboard, a changed map, another group
// selected) only mark the keymap stale and count as a change; it is fetched again at the next
// query, so a burst of changes costs one reload. On X11 a simulated key carries only its key code,
// so the server's keymap at that moment decides what it types: the key tables must follow every
// change, and the change count tells them without a round trip to the server.
#pragma once

#include <cstdint>
#include <memory>

#include <xcb/xcb.h>

#include "Platform/KeyboardLayout.h"

namespace Platform
{

class XcbConnection;

class X11KeyboardLayout final : public KeyboardLayout
{
public:
    static QVResult<std::shared_ptr<X11KeyboardLayout>> Open(const QString& displayName);
    ~X11KeyboardLayout() override;

    QString Identifier() override;
    std::shared_ptr<xkb_keymap> Keymap() override;
    uint32_t Group() override;
    // The changes heard of on the connection so far; the socket is not read for it.
    uint64_t ChangeCount() override { return mChanges; }
    // The server's groups, identified by the layout and variant lists of its rule names
    // (_XKB_RULES_NAMES on the root window).
    std::vector<KeyboardLayoutEntry> Layouts() override;
    // Locks the server's keyboard to that group.
    int32_t SelectLayoutAt(uint32_t index) override;

private:
    X11KeyboardLayout() = default;
    void HandleEvent(const xcb_generic_event_t& event);
    void MarkStale();
    void ReloadIfStale();

    std::shared_ptr<XcbConnection> mConnection;
    int32_t mDeviceID = -1;
    uint8_t mXkbEventBase = 0;
    std::shared_ptr<xkb_keymap> mKeymap;
    uint32_t mGroup = 0;
    uint64_t mGeneration = 0;
    uint64_t mChanges = 0;
    bool mStale = true;
    int mHandlerToken = 0;
};

} // namespace Platform
