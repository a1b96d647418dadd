// Typing a modifier glyph by tapping a modifier key alone: press and release shift, control,
// option or command with nothing else, quickly, and its glyph is typed at the caret. A field that
// offers it keeps one SupportInsertingModifiersData and feeds it its focus, text-change and
// modifier-change events; the decision is here, the insertion is the field's. Time is the
// clock's media time, so a test moves it by hand. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace Modifiers
{

struct SupportInsertingModifiersData
{
    // The modifiers seen since the last reset; a single one is a candidate for insertion.
    uint64_t pendingModifiers = 0;
    // Media time (seconds) at which the pending single modifier went down.
    double pressTime = 0;
    // Media time of the last modifier change or reset.
    double lastEventTime = 0;
    // Modifiers already held at focus, text change or activation: while any is recorded,
    // nothing is typed (the keys that switched here must not type).
    uint64_t ignoredModifiers = 0;
};

// Only the four device-independent modifier bits count.
constexpr uint64_t kInsertingModifiersMask = 0x1E0000;
// A tap shorter than this types its glyph.
constexpr double kInsertingModifiersTapTime = 0.25;
// A pending modifier older than this is forgotten at the next change.
constexpr double kInsertingModifiersForgetTime = 10.0;

// The application became active: modifiers held from then on are ignored until released.
void InsertingModifiersApplicationDidActivate();
// Both reset the data, recording `heldFlags` (the modifiers held now) as ignored.
void InsertingModifiersBecomeFirstResponder(SupportInsertingModifiersData& data, uint64_t heldFlags);
void InsertingModifiersTextShouldChange(SupportInsertingModifiersData& data, uint64_t heldFlags);

// One modifier-change event with the flags after the change. Returns the glyph to type when
// this release ends a quick lone tap and `canInsert` (the field has an editor whose selection
// is empty); the field then types it and sends its action.
std::optional<QString> SupportInsertingModifiers(SupportInsertingModifiersData& data, uint64_t eventFlags,
                                                 bool canInsert);

// The glyph of a single modifier flag ("⇧", "⌃", "⌥", "⌘"); "x" (after an assertion) for any
// other value.
QString GlyphForSingleModifier(uint64_t flag);

// Shift alone: an action goes before the selection.
bool CocoaModifiersMeanBefore(uint64_t flags);
// Where new actions go for the modifiers held: -4 before the selected actions with Shift
// alone, else -3 after them.
int64_t AtBeforeOrAfterSelection(uint64_t flags);

} // namespace Modifiers
