#include "HIFramework/QVEvent.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "Platform/Clock.h"
#include "Platform/KeyboardLayout.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
struct SpecialKey
{
    int qtKey;
    char16_t character; // 0: the key has no character of its own
    uint16_t keyCode;
    bool functionKey;   // carries the function flag (and the number-pad flag for the arrows)
};

// Keys whose character does not come from the text Qt gives: the function-key characters, and
// the control characters that differ between the two platforms (Backspace is delete, 127).
constexpr SpecialKey kSpecialKeys[] = {
    {Qt::Key_Up, 0xF700, 126, true},       {Qt::Key_Down, 0xF701, 125, true},
    {Qt::Key_Left, 0xF702, 123, true},     {Qt::Key_Right, 0xF703, 124, true},
    {Qt::Key_F1, 0xF704, 122, true},       {Qt::Key_F2, 0xF705, 120, true},
    {Qt::Key_F3, 0xF706, 99, true},        {Qt::Key_F4, 0xF707, 118, true},
    {Qt::Key_F5, 0xF708, 96, true},        {Qt::Key_F6, 0xF709, 97, true},
    {Qt::Key_F7, 0xF70A, 98, true},        {Qt::Key_F8, 0xF70B, 100, true},
    {Qt::Key_F9, 0xF70C, 101, true},       {Qt::Key_F10, 0xF70D, 109, true},
    {Qt::Key_F11, 0xF70E, 103, true},      {Qt::Key_F12, 0xF70F, 111, true},
    {Qt::Key_F13, 0xF710, 105, true},      {Qt::Key_F14, 0xF711, 107, true},
    {Qt::Key_F15, 0xF712, 113, true},      {Qt::Key_F16, 0xF713, 106, true},
    {Qt::Key_F17, 0xF714, 64, true},       {Qt::Key_F18, 0xF715, 79, true},
    {Qt::Key_F19, 0xF716, 80, true},       {Qt::Key_F20, 0xF717, 90, true},
    {Qt::Key_Insert, 0xF727, 114, true},   {Qt::Key_Delete, 0xF728, 117, true},
    {Qt::Key_Home, 0xF729, 115, true},     {Qt::Key_End, 0xF72B, 119, true},
    {Qt::Key_PageUp, 0xF72C, 116, true},   {Qt::Key_PageDown, 0xF72D, 121, true},
    {Qt::Key_Print, 0xF72E, 0x7FFF, true}, {Qt::Key_ScrollLock, 0xF72F, 0x7FFF, true},
    {Qt::Key_Pause, 0xF730, 0x7FFF, true}, {Qt::Key_SysReq, 0xF731, 0x7FFF, true},
    {Qt::Key_Menu, 0xF735, 110, true},     {Qt::Key_Clear, 0xF73A, 71, true},
    {Qt::Key_Help, 0xF746, 114, true},     {Qt::Key_Return, 13, 36, false},
    {Qt::Key_Enter, 3, 76, false},         {Qt::Key_Tab, 9, 48, false},
    {Qt::Key_Backtab, 25, 48, false},      {Qt::Key_Backspace, 127, 51, false},
    {Qt::Key_Escape, 27, 53, false},       {Qt::Key_Space, 32, 49, false},
};

// Modifier keys: their own flag, and the virtual key code of the key itself.
struct ModifierKey
{
    int qtKey;
    uint64_t flag;
    uint16_t keyCode;
};
constexpr ModifierKey kModifierKeys[] = {
    {Qt::Key_Shift, kCocoaShift, 56},   {Qt::Key_Control, kCocoaCommand, 55}, {Qt::Key_Alt, kCocoaOption, 58},
    {Qt::Key_AltGr, kCocoaOption, 61},  {Qt::Key_Meta, kCocoaControl, 59},    {Qt::Key_Super_L, kCocoaControl, 59},
    {Qt::Key_Super_R, kCocoaControl, 62}, {Qt::Key_CapsLock, kCocoaCapsLock, 57}, {Qt::Key_Hyper_L, 0, 0x7FFF},
    {Qt::Key_Hyper_R, 0, 0x7FFF},
};

// The virtual key codes of the printable keys of a US keyboard, for events without a scan code
// (those that tests and the offscreen platform make).
uint16_t PrintableKeyCode(int qtKey)
{
    static constexpr struct
    {
        char key;
        uint8_t code;
    } kCodes[] = {
        {'A', 0},   {'S', 1},   {'D', 2},   {'F', 3},   {'H', 4},   {'G', 5},   {'Z', 6},   {'X', 7},   {'C', 8},
        {'V', 9},   {'B', 11},  {'Q', 12},  {'W', 13},  {'E', 14},  {'R', 15},  {'Y', 16},  {'T', 17},  {'1', 18},
        {'2', 19},  {'3', 20},  {'4', 21},  {'6', 22},  {'5', 23},  {'=', 24},  {'9', 25},  {'7', 26},  {'-', 27},
        {'8', 28},  {'0', 29},  {']', 30},  {'O', 31},  {'U', 32},  {'[', 33},  {'I', 34},  {'P', 35},  {'L', 37},
        {'J', 38},  {'\'', 39}, {'K', 40},  {';', 41},  {'\\', 42}, {',', 43},  {'/', 44},  {'N', 45},  {'M', 46},
        {'.', 47},  {'`', 50},
    };
    for (const auto& entry : kCodes)
        if (entry.key == qtKey)
            return entry.code;
    return kNoKeyCode;
}

uint16_t KeyCodeOf(const QKeyEvent& event, uint16_t fallback)
{
    if (const quint32 scanCode = event.nativeScanCode(); scanCode > 8)
        if (const uint32_t code = Platform::EvdevToVirtualKey(scanCode - 8); code != kNoKeyCode)
            return uint16_t(code);
    return fallback;
}
} // namespace

QVEvent::QVEvent(QVEventType type, uint64_t flags, QVWindow* window)
    : mType(type), mModifierFlags(flags), mTimestamp(Platform::Clock::Get().EventTime()), mWindow(window)
{
}

uint64_t QVEvent::ModifierFlagsFromQt(int qtModifiers)
{
    uint64_t flags = 0;
    if (qtModifiers & Qt::ShiftModifier)
        flags |= kCocoaShift;
    if (qtModifiers & Qt::ControlModifier)
        flags |= kCocoaCommand;
    if (qtModifiers & Qt::AltModifier)
        flags |= kCocoaOption;
    if (qtModifiers & Qt::MetaModifier)
        flags |= kCocoaControl;
    if (qtModifiers & Qt::KeypadModifier)
        flags |= kCocoaNumberPad;
    return flags;
}

int QVEvent::QtModifiersFromFlags(uint64_t flags)
{
    int modifiers = 0;
    if (flags & kCocoaShift)
        modifiers |= Qt::ShiftModifier;
    if (flags & kCocoaCommand)
        modifiers |= Qt::ControlModifier;
    if (flags & kCocoaOption)
        modifiers |= Qt::AltModifier;
    if (flags & kCocoaControl)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

uint64_t QVEvent::CurrentModifierFlags()
{
    return ModifierFlagsFromQt(int(QGuiApplication::queryKeyboardModifiers()));
}

QVKeyEvent::QVKeyEvent(QVEventType type, QString characters, QString charactersIgnoringModifiers, uint16_t keyCode,
                       uint64_t flags, bool repeat, QVWindow* window)
    : QVEvent(type, flags, window), mCharacters(std::move(characters)),
      mCharactersIgnoringModifiers(std::move(charactersIgnoringModifiers)), mKeyCode(keyCode), mRepeat(repeat)
{
}

std::optional<QVKeyEvent> QVKeyEvent::FromQt(const QKeyEvent& event, QVWindow* window)
{
    const bool press = event.type() == QEvent::KeyPress;
    if (!press && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    // Repeats are key-downs only; the releases between them are not the key going up.
    if (!press && event.isAutoRepeat())
        return std::nullopt;
    const int key = event.key();
    uint64_t flags = ModifierFlagsFromQt(int(event.modifiers()));

    for (const ModifierKey& modifier : kModifierKeys)
        if (modifier.qtKey == key)
        {
            // Qt does not agree across platforms on whether a modifier's own event carries its
            // bit; the flags are those after the change.
            flags = press ? (flags | modifier.flag) : (flags & ~modifier.flag);
            return QVKeyEvent(QVEventType::FlagsChanged, QString(), QString(), KeyCodeOf(event, modifier.keyCode),
                              flags, false, window);
        }

    const QVEventType type = press ? QVEventType::KeyDown : QVEventType::KeyUp;
    for (const SpecialKey& special : kSpecialKeys)
        if (special.qtKey == key)
        {
            if (special.functionKey)
                flags |= kCocoaFunction;
            if (special.character >= 0xF700 && special.character <= 0xF703)
                flags |= kCocoaNumberPad;
            const QString text(QChar(special.character));
            return QVKeyEvent(type, text, text, KeyCodeOf(event, special.keyCode), flags, event.isAutoRepeat(), window);
        }

    QString text = event.text();
    const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127;
    const bool shift = flags & kCocoaShift;
    QString ignoring;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        ignoring = QChar(shift ? char16_t(key) : char16_t(key - Qt::Key_A + 'a'));
    else if (key > 0 && key < 0x01000000 && QChar::isPrint(char32_t(key)))
        ignoring = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
    // With command or control held Qt gives a control character (Ctrl+A is 0x01); the
    // character is the key's own, as with the modifier on the other platform.
    if (!printable)
        text = ignoring;
    if (ignoring.isEmpty())
        ignoring = text;
    if (text.isEmpty() && key == Qt::Key_unknown)
        return std::nullopt;
    return QVKeyEvent(type, text, ignoring, KeyCodeOf(event, PrintableKeyCode(key)), flags, event.isAutoRepeat(),
                      window);
}

QVMouseEvent::QVMouseEvent(QVEventType type, QPointF locationInWindow, int clickCount, int buttonNumber,
                           uint64_t flags, QVWindow* window)
    : QVEvent(type, flags, window), mLocation(locationInWindow), mClickCount(clickCount), mButtonNumber(buttonNumber)
{
}
