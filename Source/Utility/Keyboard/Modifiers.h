// Modifier masks in the three encodings the system meets: the Carbon mask that macros store and
// components pass around, the Cocoa flags of application events and the CGEventFlags of posted
// events (those two share one layout). Pure functions, any thread.
#pragma once

#include <cstdint>

#include <QString>

// Carbon mask bits.
constexpr uint32_t kCarbonCommand = 0x100;
constexpr uint32_t kCarbonShift = 0x200;
constexpr uint32_t kCarbonCapsLock = 0x400;
constexpr uint32_t kCarbonOption = 0x800;
constexpr uint32_t kCarbonControl = 0x1000;
constexpr uint32_t kCarbonNumberPad = 0x10000; // extra: kept only with ModifiersWithExtras
constexpr uint32_t kCarbonFunction = 0x20000;  // extra: kept only with ModifiersWithExtras
// Command, Shift, Option and Control: what a keystroke is made of.
constexpr uint32_t kCarbonKeystrokeModifiers = 0x1B00;

// Cocoa and CGEvent flag bits.
constexpr uint64_t kCocoaCapsLock = 0x10000;
constexpr uint64_t kCocoaShift = 0x20000;
constexpr uint64_t kCocoaControl = 0x40000;
constexpr uint64_t kCocoaOption = 0x80000;
constexpr uint64_t kCocoaCommand = 0x100000;
constexpr uint64_t kCocoaNumberPad = 0x200000;
constexpr uint64_t kCocoaFunction = 0x800000;

// Key code 0x7FFF means no key, everywhere.
constexpr uint32_t kNoKeyCode = 0x7FFF;

enum ModifiersAlpha : int
{
    ModifiersWithoutAlpha = 0,
    ModifiersWithAlpha = 1, // the caps-lock bit is converted, otherwise dropped
};

enum ModifiersExtras : int
{
    ModifiersWithoutExtras = 0,
    ModifiersWithExtras = 1, // the number-pad and function bits are converted, otherwise dropped
};

// A set of bits 0..15: 1 Shift, 2 Option, 4 Control, 8 Command.
using ModifiersRequired = uint32_t;

namespace Modifiers
{

// The Carbon mask of the glyphs ⌘ ⌥ ⌃ ⇧ in the text (order and repetition do not matter).
uint32_t StringToCarbon(const QString& text);

uint32_t CocoaToCarbon(uint64_t flags, ModifiersAlpha alpha, ModifiersExtras extras);
uint32_t CGEventToCarbon(uint64_t flags, ModifiersAlpha alpha, ModifiersExtras extras);
uint64_t CarbonToCocoa(uint32_t mask, ModifiersAlpha alpha, ModifiersExtras extras);
uint64_t CarbonToCGEvent(uint32_t mask, ModifiersAlpha alpha, ModifiersExtras extras);
// The keystroke bits, plus the extras and caps lock when asked.
uint32_t ClearCarbonModifiers(uint32_t mask, ModifiersAlpha alpha, ModifiersExtras extras);

// The Cocoa flags of a ModifiersRequired set; 0 outside 1..15.
uint64_t RequiredToCocoa(ModifiersRequired required);

// Exactly Option of Shift/Control/Option/Command: an Option-click means edit in menus and
// palettes.
bool CocoaModifiersMeanEdit(uint64_t flags);
// Every modifier of `required` held and none of `excluded`.
bool CocoaModifiersHave(uint64_t flags, uint64_t required, uint64_t excluded);
// The held Shift/Control/Option/Command are exactly `required`.
bool CocoaModifiersOnly(uint64_t flags, uint64_t required);
// The Carbon mask against Cocoa `required` flags: at least those, or exactly those.
bool CarbonModifiersHaveAtLeast(uint32_t mask, uint64_t required);
bool CarbonModifiersOnly(uint32_t mask, uint64_t required);

// What the modifiers of the event being handled ask for. `commandIgnored` is set for a key-down
// event (Command then chose the command, not the behaviour); `buttonState` is the integer state
// of the button clicked.
struct Behaviour
{
    bool shiftOnly = false;
    bool shiftControl = false;
    bool toggled = false;
    bool option = false;
};
Behaviour EventBehaviour(uint64_t eventFlags, bool eventIsKeyDown, int buttonState);

} // namespace Modifiers
