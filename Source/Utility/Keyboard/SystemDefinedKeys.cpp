#include "Utility/Keyboard/SystemDefinedKeys.h"

#include <array>
#include <clocale>
#include <cstring>
#include <vector>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <QHash>

#include "Platform/Clock.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr uint16_t kNone = 0x7FFF;
constexpr double kRecheckSeconds = 5;
constexpr int kMaxDeadKeyLeads = 100;

struct KeystrokeEntry
{
    uint16_t modifiers;
    uint16_t keyCode;
    uint16_t secondModifiers;
    uint16_t secondKeyCode;
};

// The tables. Plain arrays: readers on other threads see whatever is there.
std::array<char16_t, 256> gCommandTable{};
std::array<char16_t, 256> gNormalTable{};
std::array<char16_t, 256> gShiftTable{};
std::array<char16_t, 256> gCapsLockTable{};
std::array<KeystrokeEntry, 65536> gUniCharToKeyCodeTransTable;
std::array<uint16_t, 65536> gDisplayUniCharToKeyCodeTransTable;
std::array<bool, 256> gVisibleKeys{};
QString gLastIdentifier;
bool gHaveIdentifier = false;
bool gInitialised = false;
bool gHaveKeymap = false;
// Key names already made from the current tables, by key code and format.
QHash<quint64, QString> gKeyTexts;
// Whole keystrokes the same way, by key code, the modifiers that show and format: a search writes
// out every hot key of every macro, and most macros share a few dozen keystrokes.
QHash<quint64, QString> gKeystrokeTexts;
double gLastCheckTime = 0;
// The layout whose identifier was last read, and its change count then.
const Platform::KeyboardLayout* gLayoutSeen = nullptr;
uint64_t gChangesSeen = 0;

constexpr uint16_t kFunctionKeyCodes[20] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                            103, 111, 105, 107, 113, 106, 64, 79,  80,  90};

constexpr uint32_t kFillModifiers[8] = {0, 0x200, 0x800, 0xA00, 0x1000, 0x1200, 0x1800, 0x1A00};

const std::array<char16_t, 256>& NumberPadTable()
{
    static const std::array<char16_t, 256> table = []
    {
        std::array<char16_t, 256> chars{};
        const std::pair<uint8_t, char16_t> keys[] = {
            {65, '.'}, {67, '*'}, {69, '+'}, {75, '/'}, {78, '-'}, {81, '='}, {82, '0'}, {83, '1'}, {84, '2'},
            {85, '3'}, {86, '4'}, {87, '5'}, {88, '6'}, {89, '7'}, {91, '8'}, {92, '9'}, {95, ','}};
        for (const auto& [key, c] : keys)
            chars[key] = c;
        return chars;
    }();
    return table;
}

// Keys whose character never depends on the layout (with nothing or Command held).
char16_t FixedKeyCharacter(uint32_t keyCode)
{
    switch (keyCode)
    {
    case 36:
        return 13;
    case 48:
        return 9;
    case 49:
        return 32;
    case 51:
        return 0xF728;
    case 53:
        return 27;
    case 64:
        return 0xF714;
    case 71:
        return 0xF73A;
    case 79:
        return 0xF715;
    case 80:
        return 0xF716;
    case 90:
        return 0xF717;
    case 96:
        return 0xF708;
    case 97:
        return 0xF709;
    case 98:
        return 0xF70A;
    case 99:
        return 0xF706;
    case 100:
        return 0xF70B;
    case 101:
        return 0xF70C;
    case 103:
        return 0xF70E;
    case 105:
        return 0xF710;
    case 106:
        return 0xF713;
    case 107:
        return 0xF711;
    case 109:
        return 0xF70D;
    case 111:
        return 0xF70F;
    case 113:
        return 0xF712;
    case 114:
        return 0xF746;
    case 115:
        return 0xF729;
    case 116:
        return 0xF72C;
    case 118:
        return 0xF707;
    case 119:
        return 0xF72B;
    case 120:
        return 0xF705;
    case 121:
        return 0xF72D;
    case 122:
        return 0xF704;
    case 123:
        return 0xF702;
    case 124:
        return 0xF703;
    case 125:
        return 0xF701;
    case 126:
        return 0xF700;
    default:
        return 0;
    }
}

bool IsDeadKeysym(xkb_keysym_t sym)
{
    return sym >= XKB_KEY_dead_grave && sym <= 0xfe93;
}

xkb_compose_table* ComposeTable()
{
    // Dead keys combine through the locale's compose table (the same one input methods use).
    static xkb_compose_table* table = []
    {
        const char* locale = std::setlocale(LC_CTYPE, nullptr);
        xkb_compose_table* found = nullptr;
        if (locale && std::strcmp(locale, "C") != 0 && std::strcmp(locale, "POSIX") != 0)
            found = xkb_compose_table_new_from_locale(Platform::SharedXkbContext(), locale,
                                                      XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (!found)
            found = xkb_compose_table_new_from_locale(Platform::SharedXkbContext(), "en_US.UTF-8",
                                                      XKB_COMPOSE_COMPILE_NO_FLAGS);
        return found;
    }();
    return table;
}

// Translates keys of one keymap, with the one modifier mapping: Command is Control, Control is
// Super, Option is Alt, Shift and Caps Lock themselves; the keyboard stream's third-level bit is
// AltGr. Number-pad keys translate with Num Lock on, as their caps show digits. Characters come
// from the keysym alone: the Control key makes shortcuts here, never control characters.
class Translator
{
public:
    Translator(std::shared_ptr<xkb_keymap> keymap, uint32_t group) : mKeymap(std::move(keymap)), mGroup(group)
    {
        if (!mKeymap)
            return;
        mShift = Mod(XKB_MOD_NAME_SHIFT);
        mLock = Mod(XKB_MOD_NAME_CAPS);
        mControl = Mod(XKB_MOD_NAME_CTRL);
        mSuper = Mod(XKB_MOD_NAME_LOGO);
        mAlt = Mod(XKB_MOD_NAME_ALT);
        mLevel3 = Mod("Mod5");
        mNumLock = Mod(XKB_MOD_NAME_NUM);
        if (ComposeTable())
            mCompose = xkb_compose_state_new(ComposeTable(), XKB_COMPOSE_STATE_NO_FLAGS);
    }
    ~Translator()
    {
        for (auto& [mask, state] : mStates)
            xkb_state_unref(state);
        if (mCompose)
            xkb_compose_state_unref(mCompose);
    }
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    bool HasLayout() const { return mKeymap != nullptr; }
    const xkb_keymap* Keymap() const { return mKeymap.get(); }
    uint32_t Group() const { return mGroup; }

    // The text a key-down types; empty for none. `deadState` (a dead keysym, 0 for none) is read
    // and updated; false on a translation error.
    bool Translate(uint32_t modifiers, uint32_t keyCode, uint32_t& deadState, QString& text)
    {
        text.clear();
        const uint32_t xkbKey = Platform::VirtualKeyToXkb(keyCode);
        if (!mKeymap || !xkbKey)
        {
            deadState = 0;
            return false;
        }
        xkb_state* state =
            StateFor(modifiers, SystemDefinedKeys::ExtraModifiersForKeyCode(keyCode) & kCarbonNumberPad);
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, xkbKey);
        const uint32_t incoming = deadState;
        if (incoming)
        {
            deadState = 0;
            if (!mCompose || sym == XKB_KEY_NoSymbol)
                return true;
            xkb_compose_state_reset(mCompose);
            xkb_compose_state_feed(mCompose, incoming);
            xkb_compose_state_feed(mCompose, sym);
            if (xkb_compose_state_get_status(mCompose) == XKB_COMPOSE_COMPOSED)
            {
                char utf8[64];
                xkb_compose_state_get_utf8(mCompose, utf8, sizeof utf8);
                text = QString::fromUtf8(utf8);
            }
            return true;
        }
        if (IsDeadKeysym(sym))
        {
            deadState = sym;
            return true;
        }
        const uint32_t unit = xkb_keysym_to_utf32(sym);
        if (unit)
            text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&unit), 1);
        return true;
    }

private:
    xkb_mod_index_t Mod(const char* name) const { return xkb_keymap_mod_get_index(mKeymap.get(), name); }
    static void Add(xkb_mod_mask_t& mask, xkb_mod_index_t index)
    {
        if (index != XKB_MOD_INVALID)
            mask |= xkb_mod_mask_t(1) << index;
    }
    xkb_state* StateFor(uint32_t modifiers, bool numberPad)
    {
        const uint32_t key = (modifiers & 0xFFFF) | (numberPad ? 0x10000 : 0);
        for (auto& [mask, state] : mStates)
            if (mask == key)
                return state;
        xkb_mod_mask_t depressed = 0;
        xkb_mod_mask_t locked = 0;
        if (modifiers & kCarbonShift)
            Add(depressed, mShift);
        if (modifiers & kCarbonCommand)
            Add(depressed, mControl);
        if (modifiers & kCarbonControl)
            Add(depressed, mSuper);
        if (modifiers & kCarbonOption)
            Add(depressed, mAlt);
        if (modifiers & Platform::kCarbonThirdLevel)
            Add(depressed, mLevel3);
        if (modifiers & kCarbonCapsLock)
            Add(locked, mLock);
        if (numberPad)
            Add(locked, mNumLock);
        xkb_state* state = xkb_state_new(mKeymap.get());
        xkb_state_update_mask(state, depressed, 0, locked, 0, 0, mGroup);
        mStates.emplace_back(key, state);
        return state;
    }

    std::shared_ptr<xkb_keymap> mKeymap;
    uint32_t mGroup;
    xkb_mod_index_t mShift = XKB_MOD_INVALID;
    xkb_mod_index_t mLock = XKB_MOD_INVALID;
    xkb_mod_index_t mControl = XKB_MOD_INVALID;
    xkb_mod_index_t mSuper = XKB_MOD_INVALID;
    xkb_mod_index_t mAlt = XKB_MOD_INVALID;
    xkb_mod_index_t mLevel3 = XKB_MOD_INVALID;
    xkb_mod_index_t mNumLock = XKB_MOD_INVALID;
    xkb_compose_state* mCompose = nullptr;
    std::vector<std::pair<uint32_t, xkb_state*>> mStates;
};

// One key as the tables see it: a single UTF-16 unit or 0.
char16_t TranslateOne(Translator& translator, bool display, uint32_t modifiers, uint32_t keyCode,
                      uint32_t& deadState)
{
    if ((modifiers & 0xFEFF) == 0 && deadState == 0)
        if (const char16_t fixed = FixedKeyCharacter(keyCode))
            return fixed;
    if (!translator.HasLayout())
        return 0;
    const uint32_t incoming = deadState;
    QString text;
    if (!translator.Translate(modifiers, keyCode, deadState, text))
    {
        deadState = 0;
        return 0;
    }
    // A lead reached from another lead is not followed.
    if (incoming && deadState > 1000)
        deadState = 0;
    if (deadState != 0 || text.size() != 1)
        return 0;
    char16_t c = text.at(0).unicode();
    if (display && c >= 'a' && c <= 'z')
        c = char16_t(c - 'a' + 'A');
    return c;
}

struct DeadKeyLead
{
    uint32_t state;
    uint32_t modifiers;
    uint32_t keyCode;
};

void FillUniCharToKeyCodeTransTable(Translator& translator, uint32_t incomingDeadState,
                                    uint32_t leadModifiers, uint32_t leadKeyCode, bool withControl)
{
    const bool basePass = incomingDeadState == 0;
    if (basePass)
        gVisibleKeys.fill(false);
    std::vector<DeadKeyLead> leads;
    const int combinations = withControl ? 8 : 4;
    for (int combination = 0; combination < combinations; ++combination)
    {
        const uint32_t modifiers = kFillModifiers[combination];
        for (uint32_t keyCode = 0; keyCode < 256; ++keyCode)
        {
            if (!basePass && !gVisibleKeys[keyCode])
                continue;
            uint32_t deadState = incomingDeadState;
            const char16_t c = TranslateOne(translator, false, modifiers, keyCode, deadState);
            if (c && deadState == 0)
            {
                if (basePass && combination == 0 && c == NumberPadTable()[keyCode])
                    continue;
                KeystrokeEntry& entry = gUniCharToKeyCodeTransTable[c];
                if (entry.keyCode != kNone)
                    continue;
                if (!basePass)
                {
                    entry = {uint16_t(leadModifiers), uint16_t(leadKeyCode), uint16_t(modifiers),
                             uint16_t(keyCode)};
                    continue;
                }
                if (c >= 32 && c < 0xF700)
                {
                    gVisibleKeys[keyCode] = true;
                    QVLog("Keycode", "Visible key %u (%@) for %08X %d", keyCode, QString(QChar(c)), modifiers,
                          combination);
                }
                entry = {uint16_t(modifiers), uint16_t(keyCode), 0, kNone};
            }
            else if (basePass && deadState != 0)
            {
                if (int(leads.size()) < kMaxDeadKeyLeads)
                {
                    QVLog("Keycode", "Dead key lead %d for %08X %d", int(deadState), modifiers, int(keyCode));
                    leads.push_back({deadState, modifiers, keyCode});
                }
                else
                    QVLog("always",
                          "FillUniCharToKeyCodeTransTable exceeded 100 dead keys (%d), ignoring remainder",
                          int(leads.size()));
            }
        }
    }
    for (const DeadKeyLead& lead : leads)
    {
        QVLog("Keycode", "Do dead key lead %d for %08X %d", int(lead.state), lead.modifiers,
              int(lead.keyCode));
        FillUniCharToKeyCodeTransTable(translator, lead.state, lead.modifiers, lead.keyCode, withControl);
    }
}

void BuildDisplayTable()
{
    const auto& numberPad = NumberPadTable();
    for (uint32_t keyCode = 0; keyCode < 256; ++keyCode)
    {
        const char16_t c = gCommandTable[keyCode];
        if (c && c == numberPad[keyCode])
            gDisplayUniCharToKeyCodeTransTable[c] = uint16_t(keyCode);
    }
    for (uint32_t keyCode = 0; keyCode < 256; ++keyCode)
    {
        const char16_t c = gCommandTable[keyCode];
        if (!c || c == numberPad[keyCode])
            continue;
        gDisplayUniCharToKeyCodeTransTable[c] = uint16_t(keyCode);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        {
            gDisplayUniCharToKeyCodeTransTable[c | 0x20] = uint16_t(keyCode);
            gDisplayUniCharToKeyCodeTransTable[c & 0x1F] = uint16_t(keyCode);
        }
    }
}

void BuildTables(Translator& translator)
{
    gKeyTexts.clear();
    gKeystrokeTexts.clear();
    gDisplayUniCharToKeyCodeTransTable.fill(kNone);
    gUniCharToKeyCodeTransTable.fill({0, kNone, 0, kNone});
    for (uint32_t keyCode = 0; keyCode < 256; ++keyCode)
    {
        uint32_t dead = 0;
        gCommandTable[keyCode] = TranslateOne(translator, true, kCarbonCommand, keyCode, dead);
        dead = 0;
        gNormalTable[keyCode] = TranslateOne(translator, true, 0, keyCode, dead);
        dead = 0;
        gShiftTable[keyCode] = TranslateOne(translator, true, kCarbonShift, keyCode, dead);
        dead = 0;
        gCapsLockTable[keyCode] = TranslateOne(translator, true, kCarbonCapsLock, keyCode, dead);
    }
    FillUniCharToKeyCodeTransTable(translator, 0, 0, 0, false);
    FillUniCharToKeyCodeTransTable(translator, 0, 0, 0, true);
    gUniCharToKeyCodeTransTable[0x0D] = {0, 36, 0, kNone};
    gUniCharToKeyCodeTransTable[0x0A] = {0, 36, 0, kNone};
    gUniCharToKeyCodeTransTable[0x09] = {0, 48, 0, kNone};
    BuildDisplayTable();
    if (XErrorHandler::MaybeShouldLog("Keycode"))
    {
        int count = 0;
        for (const KeystrokeEntry& entry : gUniCharToKeyCodeTransTable)
            count += entry.keyCode != kNone;
        QVLog("Keycode", "We can type %d characters", count);
    }
}

// `ask`: read the layout's identifier whatever the change count and the time say.
void RefreshTables(bool ask = false)
{
    const double now = Platform::Clock::Get().AbsoluteTime();
    if (gInitialised && !Platform::IsMainThread())
        return;
    Platform::KeyboardLayout& layout = Platform::KeyboardLayout::Current();
    // Typing asks for a keystroke per character, so the tables are reused while the layout has
    // heard of no change. A simulated key types whatever the live keymap gives its key code, so a
    // change the layout has heard of (or another layout installed) ends the reuse at once; one it
    // cannot hear of is noticed at the next check. Without a layout the tables are built once too
    // (a search reads a key name for every hot key), and the layout is asked on every call, so
    // that one installed later counts at once.
    if (gInitialised && !ask && gHaveKeymap && &layout == gLayoutSeen &&
        layout.ChangeCount() == gChangesSeen && now - gLastCheckTime < kRecheckSeconds)
        return;
    const QString identifier = layout.Identifier();
    // Read after the identifier, which may itself hear of the change it reports.
    gLayoutSeen = &layout;
    gChangesSeen = layout.ChangeCount();
    const bool changed = !gHaveIdentifier || identifier != gLastIdentifier;
    gLastIdentifier = identifier;
    gHaveIdentifier = true;
    if (identifier.isEmpty())
        QVLog("Keycode", "KLGetKeyboardLayoutProperty name gives UNKNOWN, changed is %d", int(changed));
    else
        QVLog("Keycode", "KLGetKeyboardLayoutProperty name gives %@, changed is %d", identifier,
              int(changed));
    if (gInitialised && !changed)
    {
        gLastCheckTime = now;
        return;
    }
    std::shared_ptr<xkb_keymap> keymap = identifier.isEmpty() ? nullptr : layout.Keymap();
    const bool wasInitialised = gInitialised;
    if (!keymap)
        QVLog("Keycode", "Got no data");
    else
        QVLog("Keycode", "Got uchrData");
    gInitialised = true;
    gHaveKeymap = keymap != nullptr;
    gLastCheckTime = now;
    Translator translator(keymap, layout.Group());
    BuildTables(translator);
    // Kept search records show key names (hot keys, keystrokes) of the layout they were filled
    // with.
    if (wasInitialised)
        StringSearchee::SharedInputsChanged();
}

// The localized text of a key name or key format in the format's form.
QString LocalizedKeyText(const QString& base, KeyTextFormat format)
{
    static const char* const kSuffixes[] = {"Short", "Long", "Name", "Sort"};
    const int index = format >= 0 && format <= 3 ? format : 0;
    const QString key = base + QLatin1String(kSuffixes[index]);
    const QString text = qvr::localized(key);
    if (text != key)
        return text;
    switch (index)
    {
    case KeyTextFormatName:
        return LocalizedKeyText(base, KeyTextFormatLong);
    case KeyTextFormatSort:
        return LocalizedKeyText(base, KeyTextFormatShort);
    default:
        QVAssertFailed(qPrintable(QStringLiteral("localized key %1").arg(key)));
        return key;
    }
}

const char* FixedKeyName(uint32_t keyCode)
{
    switch (keyCode)
    {
    case 10:
        return "ISOSectionUniChar";
    case 93:
        return "JISYenUniChar";
    case 94:
        return "JISUnderscoreUniChar";
    case 95:
        return "JISKeypadCommaUniChar";
    case 102:
        return "JISEisuUniChar";
    case 104:
        return "JISKanaUniChar";
    case 110:
        return "MenuUniChar";
    case 179:
        return "GlobeUniChar";
    default:
        return nullptr;
    }
}

const char* CharacterKeyName(char16_t c, uint32_t keyCode)
{
    switch (c)
    {
    case 1:
    case 0xF729:
        return "HomeUniChar";
    case 3:
        return "EnterUniChar";
    case 4:
    case 0xF72B:
        return "EndUniChar";
    case 5:
    case 0xF746:
        return "HelpUniChar";
    case 8:
    case 0xF728:
        return "DeleteUniChar";
    case 9:
        return "TabUniChar";
    case 11:
    case 0xF72C:
        return "PageUpUniChar";
    case 12:
    case 0xF72D:
        return "PageDownUniChar";
    case 13:
        return "ReturnUniChar";
    case 27:
        return keyCode == 71 ? "ClearUniChar" : "EscapeUniChar";
    case 28:
    case 0xF702:
        return "LeftArrowUniChar";
    case 29:
    case 0xF703:
        return "RightArrowUniChar";
    case 30:
    case 0xF700:
        return "UpArrowUniChar";
    case 31:
    case 0xF701:
        return "DownArrowUniChar";
    case 32:
        return "SpaceUniChar";
    case 127:
        return "DeleteRightUniChar";
    case 0xF73A:
        return "ClearUniChar";
    default:
        return nullptr;
    }
}

} // namespace

namespace
{
QString KeyTextOfFreshTables(uint32_t keyCode, KeyTextFormat format);
} // namespace

QString SystemDefinedKeys::GetKeystrokeText(uint32_t modifiers, uint32_t keyCode, KeyTextFormat format)
{
    if (keyCode == kNone)
        return QString();
    QVAssertMainThread();
    // Once per keystroke: a search describes every hot key of every macro in two forms.
    RefreshTables();
    constexpr uint32_t kShown = kCarbonControl | kCarbonOption | kCarbonShift | kCarbonCommand | kCarbonCapsLock;
    static_assert((kShown & 0xFF) == 0 && kShown <= 0xFFFF);
    const quint64 cacheKey = (quint64(keyCode) << 16) | (modifiers & kShown) | uint8_t(format);
    if (const auto kept = gKeystrokeTexts.constFind(cacheKey); kept != gKeystrokeTexts.constEnd())
        return *kept;
    QString text = GetModifierText(modifiers) + KeyTextOfFreshTables(keyCode, format);
    gKeystrokeTexts.insert(cacheKey, text);
    return text;
}

void SystemDefinedKeys::NoticeLayoutChange()
{
    RefreshTables(true);
}

QString SystemDefinedKeys::GetModifierText(uint32_t modifiers)
{
    QString text;
    if (modifiers & kCarbonControl)
        text += QChar(0x2303);
    if (modifiers & kCarbonOption)
        text += QChar(0x2325);
    if (modifiers & kCarbonShift)
        text += QChar(0x21E7);
    if (modifiers & kCarbonCommand)
        text += QChar(0x2318);
    if (modifiers & kCarbonCapsLock)
        text += QChar(0x21EA);
    return text;
}

namespace
{
QString KeyTextFromTables(uint32_t keyCode, KeyTextFormat format);
} // namespace

QString SystemDefinedKeys::GetKeyText(uint32_t keyCode, KeyTextFormat format)
{
    if (keyCode == kNone)
        return QString();
    QVAssertMainThread();
    RefreshTables();
    return KeyTextOfFreshTables(keyCode, format);
}

namespace
{
QString KeyTextOfFreshTables(uint32_t keyCode, KeyTextFormat format)
{
    // A search describes every hot key of every macro; the texts change only with the tables.
    const quint64 cacheKey = (quint64(keyCode) << 8) | quint64(uint8_t(format));
    if (const auto kept = gKeyTexts.constFind(cacheKey); kept != gKeyTexts.constEnd())
        return *kept;
    QString text = KeyTextFromTables(keyCode, format);
    gKeyTexts.insert(cacheKey, text);
    return text;
}
} // namespace

namespace
{
QString KeyTextFromTables(uint32_t keyCode, KeyTextFormat format)
{
    const uint32_t low = keyCode & 0xFF;
    for (int n = 1; n <= 20; ++n)
        if (kFunctionKeyCodes[n - 1] == low)
            return QVFormat(LocalizedKeyText(QStringLiteral("FKeyFormat"), format), n);
    char16_t c = 0;
    QString text;
    if (const char* name = FixedKeyName(keyCode))
    {
        text = LocalizedKeyText(QLatin1String(name), format);
        if (keyCode == 95)
            c = ',';
    }
    else
    {
        c = SystemDefinedKeys::GetCommandUniCharFromKeyCode(keyCode, '?');
        if (const char* characterName = CharacterKeyName(c, keyCode))
            text = LocalizedKeyText(QLatin1String(characterName), format);
        else
            text = QString(QChar(c));
    }
    if (c && keyCode != 95 && keyCode < 256 && c == NumberPadTable()[keyCode])
        return QVFormat(LocalizedKeyText(QStringLiteral("NumberPadFormat"), format), text);
    return QVFormat(LocalizedKeyText(QStringLiteral("NormalKeyFormat"), format), text);
}
} // namespace

uint32_t SystemDefinedKeys::FnKeyCode(int n)
{
    return n >= 1 && n <= 20 ? kFunctionKeyCodes[n - 1] : kNone;
}

uint32_t SystemDefinedKeys::ExtraModifiersForKeyCode(uint32_t keyCode)
{
    switch (keyCode)
    {
    case 65:
    case 67:
    case 69:
    case 75:
    case 76:
    case 78:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 91:
    case 92:
    case 95:
        return kCarbonNumberPad;
    case 64:
    case 79:
    case 80:
    case 90:
    case 96:
    case 97:
    case 98:
    case 99:
    case 100:
    case 101:
    case 103:
    case 105:
    case 106:
    case 107:
    case 109:
    case 111:
    case 113:
    case 114:
    case 115:
    case 116:
    case 117:
    case 118:
    case 119:
    case 120:
    case 121:
    case 122:
        return kCarbonFunction;
    case 71:
    case 123:
    case 124:
    case 125:
    case 126:
        return kCarbonNumberPad | kCarbonFunction;
    default:
        return 0;
    }
}

char16_t SystemDefinedKeys::GetCommandUniCharFromKeyCode(uint32_t keyCode, char16_t defaultChar)
{
    QVAssertMainThread();
    RefreshTables();
    if (keyCode > 255 || !gCommandTable[keyCode])
        return defaultChar;
    const char16_t c = gCommandTable[keyCode];
    return c >= 'a' && c <= 'z' ? char16_t(c - 'a' + 'A') : c;
}

char16_t SystemDefinedKeys::GetNormalUniCharFromKeyCode(uint32_t keyCode, char16_t defaultChar,
                                                        ShiftStyle style)
{
    RefreshTables();
    if (keyCode > 255)
        return defaultChar;
    char16_t c = 0;
    switch (style)
    {
    case ShiftStyleShift:
        c = gShiftTable[keyCode];
        break;
    case ShiftStyleCapsLock:
        c = gCapsLockTable[keyCode];
        break;
    default:
        c = gNormalTable[keyCode];
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c - 'A' + 'a');
        break;
    }
    return c ? c : defaultChar;
}

bool SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(char16_t character, uint32_t& modifiers,
                                                          uint32_t& keyCode)
{
    RefreshTables();
    const KeystrokeEntry entry = gUniCharToKeyCodeTransTable[character];
    modifiers = entry.modifiers;
    keyCode = entry.keyCode;
    return entry.keyCode != kNone && entry.secondKeyCode == kNone;
}

bool SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(char16_t character, uint32_t& modifiers,
                                                          uint32_t& keyCode, uint32_t& secondModifiers,
                                                          uint32_t& secondKeyCode)
{
    RefreshTables();
    const KeystrokeEntry entry = gUniCharToKeyCodeTransTable[character];
    modifiers = entry.modifiers;
    keyCode = entry.keyCode;
    secondModifiers = entry.secondModifiers;
    secondKeyCode = entry.secondKeyCode;
    return entry.keyCode != kNone;
}

uint32_t SystemDefinedKeys::GetKeyCodeFromDisplayUniChar(char16_t character)
{
    RefreshTables();
    return gDisplayUniCharToKeyCodeTransTable[character];
}

std::optional<QString> SystemDefinedKeys::CharactersForKeyEvent(uint32_t modifierKeyState, uint32_t keyCode,
                                                                uint32_t& deadKeyState)
{
    Platform::KeyboardLayout& layout = Platform::KeyboardLayout::Current();
    std::shared_ptr<xkb_keymap> keymap = layout.Keymap();
    if (!keymap)
        return std::nullopt;
    // Kept between calls: a key-down stream usually stays on one keymap.
    thread_local std::unique_ptr<Translator> translator;
    if (!translator || translator->Keymap() != keymap.get() || translator->Group() != layout.Group())
        translator = std::make_unique<Translator>(keymap, layout.Group());
    QString text;
    if (!translator->Translate(modifierKeyState << 8, keyCode, deadKeyState, text) || text.isEmpty())
        return std::nullopt;
    return text.left(255);
}

const QString& SystemDefinedKeys::GetNSEllipsis()
{
    static const QString ellipsis(QChar(0x2026));
    return ellipsis;
}

void SystemDefinedKeys::ResetForTesting()
{
    gInitialised = false;
    gHaveKeymap = false;
    gHaveIdentifier = false;
    gLastIdentifier.clear();
    gLayoutSeen = nullptr;
    gChangesSeen = 0;
}
