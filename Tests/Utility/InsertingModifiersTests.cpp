#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Utility/Keyboard/InsertingModifiers.h"
#include "Utility/Keyboard/Modifiers.h"

using namespace Modifiers;

namespace
{
// One step of a key sequence: wait, then the flags after the change.
struct Step
{
    double wait;
    uint64_t flags;
};

struct Outcome
{
    QString typed;
    int inserts = 0;
};

Outcome Press(TestSupport::ScopedTestClock& clock, SupportInsertingModifiersData& data, const std::vector<Step>& steps,
            bool canInsert = true)
{
    Outcome outcome;
    for (const Step& step : steps)
    {
        clock->Advance(step.wait);
        if (const auto glyph = SupportInsertingModifiers(data, step.flags, canInsert))
        {
            outcome.typed += *glyph;
            ++outcome.inserts;
        }
    }
    return outcome;
}
} // namespace

TEST(InsertingModifiersTest, OnlyAQuickLoneTapTypes)
{
    TestSupport::ScopedTestClock clock;
    clock->Advance(100);
    const struct
    {
        const char* what;
        const std::vector<Step>& steps;
        bool canInsert;
        const char* typed;
    } cases[] = {
        {"option tapped", {{0, kCocoaOption}, {0.1, 0}}, true, "⌥"},
        {"shift tapped", {{0, kCocoaShift}, {0.2, 0}}, true, "⇧"},
        {"command tapped", {{0, kCocoaCommand}, {0.01, 0}}, true, "⌘"},
        {"control tapped", {{0, kCocoaControl}, {0.01, 0}}, true, "⌃"},
        {"held half a second", {{0, kCocoaShift}, {0.5, 0}}, true, ""},
        {"held exactly the limit", {{0, kCocoaShift}, {0.25, 0}}, true, ""},
        {"command then shift", {{0, kCocoaCommand}, {0.05, kCocoaCommand | kCocoaShift}, {0.05, kCocoaShift}, {0.05, 0}},
         true, ""},
        {"with a selection", {{0, kCocoaOption}, {0.1, 0}}, false, ""},
        // Caps lock and the number pad are no modifiers here.
        {"option with caps lock", {{0, kCocoaOption | kCocoaCapsLock}, {0.1, kCocoaCapsLock}}, true, "⌥"},
        {"two taps", {{0, kCocoaOption}, {0.1, 0}, {0.1, kCocoaShift}, {0.1, 0}}, true, "⌥⇧"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SupportInsertingModifiersData data;
        InsertingModifiersBecomeFirstResponder(data, 0);
        const Outcome outcome = Press(clock, data, c.steps, c.canInsert);
        EXPECT_EQ(outcome.typed, QString::fromUtf8(c.typed));
        EXPECT_LE(outcome.inserts, 2);
    }
}

TEST(InsertingModifiersTest, KeysHeldOnArrivalNeverType)
{
    TestSupport::ScopedTestClock clock;
    clock->Advance(100);
    // Focused while command is held (after a command-click): its release types nothing, and the
    // next tap works again.
    SupportInsertingModifiersData focused;
    InsertingModifiersBecomeFirstResponder(focused, kCocoaCommand);
    EXPECT_EQ(Press(clock, focused, {{0.1, 0}}).typed, "");
    EXPECT_EQ(Press(clock, focused, {{0.1, kCocoaOption}, {0.1, 0}}).typed, "⌥");

    // Switched to with command-tab: command goes down before the activation, so the field first
    // hears of it afterwards.
    SupportInsertingModifiersData switched;
    InsertingModifiersBecomeFirstResponder(switched, 0);
    clock->Advance(1);
    InsertingModifiersApplicationDidActivate();
    EXPECT_EQ(Press(clock, switched, {{0.01, kCocoaCommand}, {0.05, 0}}).typed, "");
    EXPECT_EQ(Press(clock, switched, {{0.1, kCocoaCommand}, {0.05, 0}}).typed, "⌘");

    // Typing between press and release resets the pending tap.
    SupportInsertingModifiersData typing;
    InsertingModifiersBecomeFirstResponder(typing, 0);
    EXPECT_EQ(Press(clock, typing, {{0.01, kCocoaShift}}).typed, "");
    InsertingModifiersTextShouldChange(typing, kCocoaShift);
    EXPECT_EQ(Press(clock, typing, {{0.05, 0}}).typed, "");
}

TEST(InsertingModifiersTest, GlyphsAndBefore)
{
    EXPECT_EQ(GlyphForSingleModifier(kCocoaShift), "⇧");
    EXPECT_EQ(GlyphForSingleModifier(kCocoaControl), "⌃");
    EXPECT_EQ(GlyphForSingleModifier(kCocoaOption), "⌥");
    EXPECT_EQ(GlyphForSingleModifier(kCocoaCommand), "⌘");
    EXPECT_TRUE(CocoaModifiersMeanBefore(kCocoaShift));
    EXPECT_TRUE(CocoaModifiersMeanBefore(kCocoaShift | kCocoaCapsLock));
    EXPECT_FALSE(CocoaModifiersMeanBefore(kCocoaShift | kCocoaOption));
    EXPECT_FALSE(CocoaModifiersMeanBefore(0));
}
