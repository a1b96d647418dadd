// What the keys of the selected keyboard layout type, and how a keystroke is written for people.
// The tables (character of each key with Command, with nothing, with Shift, with Caps Lock; the
// keystrokes, up to two with a dead key, that type each UTF-16 unit; the key each displayed
// character names) are process-wide and built from the installed Platform::KeyboardLayout on
// first use, then rebuilt on the main thread when the layout's identifier changed. The identifier
// is read again when the layout has heard of a change since it was last read, and otherwise at
// most every 5 seconds. Readers on other threads use whatever is there.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Utility/Keyboard/Modifiers.h"

enum KeyTextFormat : int
{
    KeyTextFormatShort = 0,
    KeyTextFormatLong = 1,
    KeyTextFormatName = 2,
    KeyTextFormatSort = 3,
};

enum ShiftStyle : int
{
    ShiftStyleNormal = 0,
    ShiftStyleShift = 1,
    ShiftStyleCapsLock = 2,
};

class SystemDefinedKeys
{
public:
    // "" for no key; otherwise the modifier glyphs followed by the key's name.
    static QString GetKeystrokeText(uint32_t modifiers, uint32_t keyCode, KeyTextFormat format);
    // Asks the keyboard layout whether it changed, whatever the last check found, and rebuilds
    // the tables if it did: for callers about to type with them (a layout switched just before,
    // whose notice is still on its way to the layout, counts) and for callers that keep key
    // names (search records).
    static void NoticeLayoutChange();
    // ⌃⌥⇧⌘ in that order, then ⇪ for Caps Lock.
    static QString GetModifierText(uint32_t modifiers);
    static QString GetKeyText(uint32_t keyCode, KeyTextFormat format);
    // F1..F20; 0x7FFF outside 1..20.
    static uint32_t FnKeyCode(int n);
    // The number-pad and function bits a key implies.
    static uint32_t ExtraModifiersForKeyCode(uint32_t keyCode);

    static char16_t GetCommandUniCharFromKeyCode(uint32_t keyCode, char16_t defaultChar);
    static char16_t GetNormalUniCharFromKeyCode(uint32_t keyCode, char16_t defaultChar, ShiftStyle style);
    // True only when one keystroke types the character.
    static bool GetModifiersAndKeyCodeFromUniChar(char16_t character, uint32_t& modifiers, uint32_t& keyCode);
    // The whole entry, with the second keystroke of a dead-key sequence (0x7FFF when none);
    // true when there is a first keystroke.
    static bool GetModifiersAndKeyCodeFromUniChar(char16_t character, uint32_t& modifiers, uint32_t& keyCode,
                                                  uint32_t& secondModifiers, uint32_t& secondKeyCode);
    static uint32_t GetKeyCodeFromDisplayUniChar(char16_t character);
    // One key-down on the current layout. `modifierKeyState` is the Carbon mask shifted right by
    // 8; the dead-key state is read and updated. Nullopt without a layout or when nothing is
    // typed (a dead-key lead).
    static std::optional<QString> CharactersForKeyEvent(uint32_t modifierKeyState, uint32_t keyCode,
                                                        uint32_t& deadKeyState);
    // The single character U+2026 (horizontal ellipsis); the same object on every call.
    static const QString& GetNSEllipsis();

    // Forgets the tables, so the next query builds them afresh (tests switch layouts).
    static void ResetForTesting();
};
