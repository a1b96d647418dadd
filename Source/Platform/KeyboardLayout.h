// The keyboard layout that keys type with: an xkbcommon keymap and the group selected in it.
// The engine installs the X server's live keymap (Platform/X11/X11KeyboardLayout); tests and
// machines without a server compile one from layout names, which needs no server at all.
//
// The key codes that the rest of the system stores are the virtual key codes of the macro file
// (0 = A, 18 = 1, 122 = F1, …); VirtualKeyToEvdev maps them to the Linux input codes that
// keymaps are written in (an X key code is the evdev code + 8).
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "Platform/QVResult.h"

struct xkb_context;
struct xkb_keymap;

namespace Platform
{

// The evdev code of a virtual key code; 0 for a key with no counterpart on PC keyboards.
uint32_t VirtualKeyToEvdev(uint32_t virtualKeyCode);
// The virtual key code of an evdev code; 0x7FFF for none.
uint32_t EvdevToVirtualKey(uint32_t evdevCode);
// The xkb (and X) key code of a virtual key code; 0 for none.
inline uint32_t VirtualKeyToXkb(uint32_t virtualKeyCode)
{
    const uint32_t evdev = VirtualKeyToEvdev(virtualKeyCode);
    return evdev ? evdev + 8 : 0;
}

// The process's xkbcommon context (include paths of the installed keyboard data).
xkb_context* SharedXkbContext();

class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;

    // Names the selected layout; it changes whenever the keymap or the selected group does.
    // Empty: there is no layout.
    virtual QString Identifier() = 0;
    // The keymap, or null when there is no layout.
    virtual std::shared_ptr<xkb_keymap> Keymap() = 0;
    // The selected group (layout index) within the keymap.
    virtual uint32_t Group() { return 0; }

    // Main thread. Until one is installed there is no layout.
    static KeyboardLayout& Current();
    static void Install(std::shared_ptr<KeyboardLayout> layout);
};

// A keymap compiled from rule names ("evdev" rules, "pc105" model), such as layout "de" or
// layout "us" with variant "intl". Tests switch it with Select to see the change noticed.
class FixedKeyboardLayout final : public KeyboardLayout
{
public:
    static QVResult<std::shared_ptr<FixedKeyboardLayout>> Compile(const QString& layout,
                                                                  const QString& variant = QString());
    QVResult<void> Select(const QString& layout, const QString& variant = QString());

    QString Identifier() override { return mIdentifier; }
    std::shared_ptr<xkb_keymap> Keymap() override { return mKeymap; }

private:
    FixedKeyboardLayout() = default;
    QString mIdentifier;
    std::shared_ptr<xkb_keymap> mKeymap;
};

// Takes ownership of a keymap reference.
std::shared_ptr<xkb_keymap> AdoptKeymap(xkb_keymap* keymap);

} // namespace Platform
