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
#include <optional>
#include <vector>

#include <QString>

#include "Platform/QVResult.h"

struct xkb_context;
struct xkb_keymap;

namespace Platform
{

// The keyboard's own stream (Platform/X11) adds this bit to the Carbon modifier mask of a key
// typed with the third-level shift (AltGr) held, which no modifier of the macro file stands for:
// Option is Alt. Only the key tables read it, to find the character such a key types; it is
// never stored.
constexpr uint32_t kCarbonThirdLevel = 0x4000;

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

// One layout the user has set up: its name for menus and the identifier that selects it
// ("us", "de(nodeadkeys)").
struct KeyboardLayoutEntry
{
    QString name;
    QString layoutID;

    static KeyboardLayoutEntry keyboardLayoutEntryWithName(const QString& name, const QString& layoutID)
    {
        return {name, layoutID};
    }
    bool operator==(const KeyboardLayoutEntry& other) const = default;
};

class KeyboardLayout
{
public:
    // Status codes of selecting a layout.
    static constexpr int32_t kNoSuchLayout = -43;
    static constexpr int32_t kSelectFailed = -50;

    virtual ~KeyboardLayout() = default;

    // Names the selected layout; it changes whenever the keymap or the selected group does.
    // Empty: there is no layout.
    virtual QString Identifier() = 0;
    // The keymap, or null when there is no layout.
    virtual std::shared_ptr<xkb_keymap> Keymap() = 0;
    // The selected group (layout index) within the keymap.
    virtual uint32_t Group() { return 0; }
    // How many changes of keymap or group the layout has heard of so far. It moves as soon as a
    // change is heard of, before the new keymap is fetched, so that what was derived from the
    // layout can tell cheaply that it is out of date and ask the identifier again. A layout that
    // hears of nothing stays at 0: its users look again from time to time instead.
    virtual uint64_t ChangeCount() { return 0; }

    // The layouts of the keymap (its groups) in order; none without a layout.
    virtual std::vector<KeyboardLayoutEntry> Layouts() { return {}; }
    // Makes the layout at `index` of Layouts() the one keys type with: 0, or kSelectFailed.
    virtual int32_t SelectLayoutAt(uint32_t) { return kSelectFailed; }

    // Selects the installed layout whose identifier is `layoutID`: 0 on success, kNoSuchLayout
    // when none has it, else the failure's code (logged). A missing identifier is an assertion.
    static int32_t Set(const std::optional<QString>& layoutID);
    // Set, with the set-keyboard-layout action's failure texts.
    static QVResult<void> SetForAction(const std::optional<QString>& layoutID);

    // The selected layout's name for menus and its identifier (either may be null). Without a
    // layout the name is "Unknown" and the identifier empty, which is logged under "display".
    static void Get(QString* name, QString* identifier);
    // The layouts the user can pick: without `includeAllInstalled` those of the live keymap
    // (its groups), with it every layout and variant the keyboard data installs (the rules
    // file below). Entries without a name or an identifier are left out.
    static std::vector<KeyboardLayoutEntry> List(bool includeAllInstalled);
    // The layouts and variants that an xkb rules file (XML) lists, in its order; none when the
    // file is missing, larger than kMaximumRulesFileSize or not well formed.
    static std::vector<KeyboardLayoutEntry> InstalledLayouts(const QString& rulesFile = kInstalledRulesFile);
    // The same from the file's bytes.
    static std::vector<KeyboardLayoutEntry> LayoutsInRules(const QByteArray& rulesXML);
    static inline const QString kInstalledRulesFile = QStringLiteral("/usr/share/X11/xkb/rules/evdev.xml");
    static constexpr qint64 kMaximumRulesFileSize = 16 * 1024 * 1024;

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

    QString Identifier() override;
    std::shared_ptr<xkb_keymap> Keymap() override { return mKeymap; }
    uint32_t Group() override { return mGroup; }
    // Each Select and SelectLayoutAt counts.
    uint64_t ChangeCount() override { return mChanges; }
    // The layouts named in the layout list ("us,de"), with the variants at their places.
    std::vector<KeyboardLayoutEntry> Layouts() override;
    int32_t SelectLayoutAt(uint32_t index) override;

private:
    FixedKeyboardLayout() = default;
    QString mIdentifier;
    QString mLayouts;
    QString mVariants;
    uint32_t mGroup = 0;
    uint64_t mChanges = 0;
    std::shared_ptr<xkb_keymap> mKeymap;
};

// The entries of a keymap's groups, identified by the rule names it was made from: a layout list
// ("us,de") and a variant list (",nodeadkeys").
std::vector<KeyboardLayoutEntry> LayoutEntries(xkb_keymap* keymap, const QString& layouts, const QString& variants);

// Takes ownership of a keymap reference.
std::shared_ptr<xkb_keymap> AdoptKeymap(xkb_keymap* keymap);

} // namespace Platform
