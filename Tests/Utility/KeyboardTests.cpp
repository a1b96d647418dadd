// Modifier conversions and the key tables, on keymaps compiled from layout names.
#include <gtest/gtest.h>

#include "Platform/KeyboardLayout.h"
#include "TestSupport.h"
#include "UnheardKeyboardLayout.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

#include <linux/input-event-codes.h>

namespace
{

TEST(Modifiers, ConversionTable)
{
    enum Direction
    {
        ToCarbon,
        ToCocoa,
        Clear
    };
    struct Case
    {
        Direction direction;
        uint64_t in;
        ModifiersAlpha alpha;
        ModifiersExtras extras;
        uint64_t out;
    };
    const Case cases[] = {
        {ToCarbon, 0x100000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x100},
        {ToCarbon, 0x80000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x800},
        {ToCarbon, 0x40000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x1000},
        {ToCarbon, 0x20000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x200},
        {ToCarbon, 0x10000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0},
        {ToCarbon, 0x10000, ModifiersWithAlpha, ModifiersWithoutExtras, 0x400},
        {ToCarbon, 0xA00000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0},
        {ToCarbon, 0xA00000, ModifiersWithoutAlpha, ModifiersWithExtras, 0x30000},
        {ToCarbon, 0x1F0000, ModifiersWithAlpha, ModifiersWithExtras, 0x1F00},
        {ToCocoa, 0x20000, ModifiersWithoutAlpha, ModifiersWithExtras, 0x800000},
        {ToCocoa, 0x20000, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0},
        {ToCocoa, 0x10000, ModifiersWithoutAlpha, ModifiersWithExtras, 0x200000},
        {ToCocoa, 0x1F00, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x1E0000},
        {ToCocoa, 0x1F00, ModifiersWithAlpha, ModifiersWithoutExtras, 0x1F0000},
        {Clear, 0x3FF00, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x1B00},
        {Clear, 0x3FF00, ModifiersWithAlpha, ModifiersWithoutExtras, 0x1F00},
        {Clear, 0x3FF00, ModifiersWithoutAlpha, ModifiersWithExtras, 0x31B00},
        {Clear, 0x0500, ModifiersWithoutAlpha, ModifiersWithoutExtras, 0x100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " in 0x" << std::hex << c.in);
        switch (c.direction)
        {
        case ToCarbon:
            EXPECT_EQ(Modifiers::CocoaToCarbon(c.in, c.alpha, c.extras), c.out);
            EXPECT_EQ(Modifiers::CGEventToCarbon(c.in, c.alpha, c.extras), c.out);
            break;
        case ToCocoa:
            EXPECT_EQ(Modifiers::CarbonToCocoa(uint32_t(c.in), c.alpha, c.extras), c.out);
            EXPECT_EQ(Modifiers::CarbonToCGEvent(uint32_t(c.in), c.alpha, c.extras), c.out);
            break;
        case Clear:
            EXPECT_EQ(Modifiers::ClearCarbonModifiers(uint32_t(c.in), c.alpha, c.extras), c.out);
            break;
        }
    }
    // Every Carbon mask survives the round trip with both options.
    for (uint32_t mask = 0; mask < 0x40000; mask += 0x100)
    {
        const uint32_t kept = Modifiers::ClearCarbonModifiers(mask, ModifiersWithAlpha, ModifiersWithExtras);
        EXPECT_EQ(
            Modifiers::CocoaToCarbon(Modifiers::CarbonToCocoa(mask, ModifiersWithAlpha, ModifiersWithExtras),
                                     ModifiersWithAlpha, ModifiersWithExtras),
            kept);
    }
}

TEST(Modifiers, GlyphsQuestionsAndRequiredSets)
{
    EXPECT_EQ(SystemDefinedKeys::GetModifierText(0x1B00), QString::fromUtf8("⌃⌥⇧⌘"));
    EXPECT_EQ(SystemDefinedKeys::GetModifierText(0x1F00), QString::fromUtf8("⌃⌥⇧⌘⇪"));
    EXPECT_EQ(SystemDefinedKeys::GetModifierText(0x0900), QString::fromUtf8("⌥⌘"));
    EXPECT_EQ(Modifiers::StringToCarbon(QString::fromUtf8("⇧⌘")), 0x300u);
    EXPECT_EQ(Modifiers::StringToCarbon(QString::fromUtf8("⌘⌘⌃x⌥")), 0x1900u);
    EXPECT_EQ(Modifiers::StringToCarbon(QStringLiteral("x")), 0u);

    EXPECT_EQ(Modifiers::RequiredToCocoa(0), 0u);
    EXPECT_EQ(Modifiers::RequiredToCocoa(16), 0u);
    EXPECT_EQ(Modifiers::RequiredToCocoa(5), 0x60000u);
    EXPECT_EQ(Modifiers::RequiredToCocoa(15), 0x1E0000u);

    EXPECT_TRUE(Modifiers::CocoaModifiersMeanEdit(0x80000 | 0x10000));
    EXPECT_FALSE(Modifiers::CocoaModifiersMeanEdit(0x80000 | 0x20000));
    EXPECT_TRUE(Modifiers::CocoaModifiersHave(0x120000, 0x100000, 0x40000));
    EXPECT_FALSE(Modifiers::CocoaModifiersHave(0x160000, 0x100000, 0x40000));
    EXPECT_TRUE(Modifiers::CocoaModifiersOnly(0x130000, 0x120000));
    EXPECT_FALSE(Modifiers::CocoaModifiersOnly(0x120000, 0x100000));
    EXPECT_TRUE(Modifiers::CarbonModifiersHaveAtLeast(0x0B00, 0x100000));
    EXPECT_FALSE(Modifiers::CarbonModifiersOnly(0x0B00, 0x100000));
    EXPECT_TRUE(Modifiers::CarbonModifiersOnly(0x0500, 0x100000));

    const Modifiers::Behaviour keyDown = Modifiers::EventBehaviour(0x120000, true, 0);
    EXPECT_TRUE(keyDown.shiftOnly);
    EXPECT_FALSE(keyDown.toggled);
    const Modifiers::Behaviour click = Modifiers::EventBehaviour(0x160000, false, 1);
    EXPECT_TRUE(click.shiftControl);
    EXPECT_FALSE(click.shiftOnly);
    EXPECT_FALSE(click.toggled);
}

TEST(Modifiers, FixedKeyCodes)
{
    EXPECT_EQ(SystemDefinedKeys::FnKeyCode(1), 122u);
    EXPECT_EQ(SystemDefinedKeys::FnKeyCode(20), 90u);
    EXPECT_EQ(SystemDefinedKeys::FnKeyCode(0), 0x7FFFu);
    EXPECT_EQ(SystemDefinedKeys::FnKeyCode(21), 0x7FFFu);
    EXPECT_EQ(SystemDefinedKeys::ExtraModifiersForKeyCode(83), 0x10000u);
    EXPECT_EQ(SystemDefinedKeys::ExtraModifiersForKeyCode(122), 0x20000u);
    EXPECT_EQ(SystemDefinedKeys::ExtraModifiersForKeyCode(123), 0x30000u);
    EXPECT_EQ(SystemDefinedKeys::ExtraModifiersForKeyCode(0), 0u);
    EXPECT_EQ(SystemDefinedKeys::GetNSEllipsis(), QString(QChar(0x2026)));
    EXPECT_EQ(Platform::VirtualKeyToEvdev(0), uint32_t(KEY_A));
    // The modifier keys by the one mapping: Command is the Control key, Control the Super key.
    EXPECT_EQ(Platform::VirtualKeyToEvdev(55), uint32_t(KEY_LEFTCTRL));
    EXPECT_EQ(Platform::VirtualKeyToEvdev(54), uint32_t(KEY_RIGHTCTRL));
    EXPECT_EQ(Platform::VirtualKeyToEvdev(59), uint32_t(KEY_LEFTMETA));
    EXPECT_EQ(Platform::VirtualKeyToEvdev(62), uint32_t(KEY_RIGHTMETA));
    EXPECT_EQ(Platform::VirtualKeyToEvdev(58), uint32_t(KEY_LEFTALT));
    EXPECT_EQ(Platform::EvdevToVirtualKey(KEY_LEFTCTRL), 55u);
    EXPECT_EQ(Platform::VirtualKeyToEvdev(52), 0u);
    EXPECT_EQ(Platform::EvdevToVirtualKey(KEY_F1), 122u);
}

class KeyTables : public testing::Test
{
protected:
    void SetUp() override { Select("us"); }
    void TearDown() override
    {
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }
    void Select(const QString& layout, const QString& variant = QString())
    {
        auto compiled = Platform::FixedKeyboardLayout::Compile(layout, variant);
        ASSERT_TRUE(compiled) << compiled.error().toStdString();
        mLayout = *compiled;
        Platform::KeyboardLayout::Install(mLayout);
        SystemDefinedKeys::ResetForTesting();
    }
    struct Keystrokes
    {
        bool single;
        uint32_t modifiers, keyCode, secondModifiers, secondKeyCode;
    };
    static Keystrokes For(char16_t c)
    {
        Keystrokes k{};
        uint32_t m = 0, kc = 0;
        k.single = SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(c, m, kc);
        EXPECT_TRUE(SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(
                        c, k.modifiers, k.keyCode, k.secondModifiers, k.secondKeyCode) ||
                    k.keyCode == 0x7FFF);
        EXPECT_EQ(m, k.modifiers);
        EXPECT_EQ(kc, k.keyCode);
        return k;
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::FixedKeyboardLayout> mLayout;
};

TEST_F(KeyTables, USLayoutCharactersAndDisplayNames)
{
    const Keystrokes upper = For('A');
    EXPECT_TRUE(upper.single);
    EXPECT_EQ(upper.modifiers, 0x200u);
    EXPECT_EQ(upper.keyCode, 0u);
    const Keystrokes lower = For('a');
    EXPECT_TRUE(lower.single);
    EXPECT_EQ(lower.modifiers, 0u);
    EXPECT_EQ(lower.keyCode, 0u);
    EXPECT_EQ(lower.secondKeyCode, 0x7FFFu);
    EXPECT_EQ(For('\r').keyCode, 36u);
    EXPECT_EQ(For('\t').keyCode, 48u);
    // Control is the Super key, which types no control characters.
    EXPECT_EQ(For(0x01).keyCode, 0x7FFFu);
    // A number typed on the main keys, never the pad.
    EXPECT_EQ(For('1').keyCode, 18u);
    EXPECT_FALSE(For(0x00E9).single);
    EXPECT_EQ(For(0x00E9).keyCode, 0x7FFFu);

    EXPECT_EQ(SystemDefinedKeys::GetKeyCodeFromDisplayUniChar('1'), 18u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyCodeFromDisplayUniChar('*'), 67u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyCodeFromDisplayUniChar('A'), 0u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyCodeFromDisplayUniChar('a'), 0u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyCodeFromDisplayUniChar(0x01), 0u);

    EXPECT_EQ(SystemDefinedKeys::GetCommandUniCharFromKeyCode(0, '?'), u'A');
    EXPECT_EQ(SystemDefinedKeys::GetCommandUniCharFromKeyCode(300, '?'), u'?');
    EXPECT_EQ(SystemDefinedKeys::GetNormalUniCharFromKeyCode(0, '?', ShiftStyleNormal), u'a');
    EXPECT_EQ(SystemDefinedKeys::GetNormalUniCharFromKeyCode(18, '?', ShiftStyleShift), u'!');
    EXPECT_EQ(SystemDefinedKeys::GetNormalUniCharFromKeyCode(0, '?', ShiftStyleCapsLock), u'A');
    EXPECT_EQ(SystemDefinedKeys::GetNormalUniCharFromKeyCode(52, '?', ShiftStyleNormal), u'?');
}

TEST_F(KeyTables, KeyNamesInEachFormat)
{
    struct Case
    {
        uint32_t modifiers;
        uint32_t keyCode;
        KeyTextFormat format;
        const char* text;
    };
    const Case cases[] = {
        {0x0100, 0, KeyTextFormatShort, "⌘A"},
        // The same key with other modifiers, and again after them.
        {0x0A00, 0, KeyTextFormatShort, "⌥⇧A"},
        {0, 0, KeyTextFormatShort, "A"},
        {0x0100, 0, KeyTextFormatShort, "⌘A"},
        {0x1300, 122, KeyTextFormatLong, "⌃⇧⌘F1"},
        {0, 83, KeyTextFormatShort, "1 (Pad)"},
        {0, 83, KeyTextFormatLong, "Keypad 1"},
        {0, 83, KeyTextFormatName, "Keypad 1"},
        {0, 18, KeyTextFormatLong, "1"},
        {0, 36, KeyTextFormatShort, "↩"},
        {0, 36, KeyTextFormatLong, "Return"},
        {0, 36, KeyTextFormatSort, "↩"},
        {0, 49, KeyTextFormatLong, "Space"},
        {0, 71, KeyTextFormatLong, "Clear"},
        {0, 123, KeyTextFormatLong, "Left Arrow"},
        {0, 117, KeyTextFormatLong, "Forward Delete"},
        {0, 95, KeyTextFormatLong, "Keypad Comma"},
        {0, 10, KeyTextFormatShort, "§"},
        {0, 0x7FFF, KeyTextFormatLong, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keyCode << " format " << c.format);
        EXPECT_EQ(SystemDefinedKeys::GetKeystrokeText(c.modifiers, c.keyCode, c.format).toStdString(),
                  std::string(c.text));
    }
}

TEST_F(KeyTables, DeadKeyLayoutTypesAccentsWithTwoKeystrokes)
{
    Select("de");
    const Keystrokes acute = For(0x00E9);
    EXPECT_FALSE(acute.single);
    // The dead acute sits right of ß (the = key), then the E key.
    EXPECT_EQ(acute.keyCode, 24u);
    EXPECT_EQ(acute.modifiers, 0u);
    EXPECT_EQ(acute.secondKeyCode, 14u);
    EXPECT_EQ(acute.secondModifiers, 0u);
    // The capital takes Shift on its second keystroke.
    const Keystrokes capital = For(0x00C9);
    EXPECT_EQ(capital.keyCode, 24u);
    EXPECT_EQ(capital.secondModifiers, 0x200u);
    // A character the layout types directly stays one keystroke. Option is Alt, which selects
    // no level: "@" behind AltGr-Q has no keystroke of the tables (it is typed as a character),
    // but a key the keyboard stream reports with its third-level bit translates on that level.
    EXPECT_TRUE(For(0x00DF).single);
    EXPECT_EQ(For('@').keyCode, 0x7FFFu);
    uint32_t none = 0;
    EXPECT_EQ(SystemDefinedKeys::CharactersForKeyEvent(Platform::kCarbonThirdLevel >> 8, 12, none),
              std::optional<QString>(QStringLiteral("@")));
    EXPECT_EQ(SystemDefinedKeys::CharactersForKeyEvent(0x800 >> 8, 12, none),
              std::optional<QString>(QStringLiteral("q")));
    // Command is the Control key, which makes shortcuts, not control characters.
    EXPECT_EQ(SystemDefinedKeys::CharactersForKeyEvent(0x100 >> 8, 12, none),
              std::optional<QString>(QStringLiteral("q")));
    EXPECT_EQ(SystemDefinedKeys::GetCommandUniCharFromKeyCode(12, 0), u'Q');

    uint32_t dead = 0;
    EXPECT_EQ(SystemDefinedKeys::CharactersForKeyEvent(0, 24, dead), std::nullopt);
    EXPECT_NE(dead, 0u);
    EXPECT_EQ(SystemDefinedKeys::CharactersForKeyEvent(0, 14, dead),
              std::optional<QString>(QString(QChar(0xE9))));
    EXPECT_EQ(dead, 0u);
}

// A switch the layout has not heard of is noticed at the next check, 5 seconds after the last;
// one it has heard of, at once. Meanwhile the tables are reused without asking the layout.
TEST_F(KeyTables, LayoutSwitchNoticedAtOnceWhenHeardOfElseAtTheNextCheck)
{
    auto layout = UnheardKeyboardLayout::Compile(QStringLiteral("us"));
    ASSERT_TRUE(layout);
    Platform::KeyboardLayout::Install(layout);
    SystemDefinedKeys::ResetForTesting();
    EXPECT_EQ(For('z').keyCode, 6u);
    const QString usName = SystemDefinedKeys::GetKeyText(6, KeyTextFormatLong);
    const QString usKeystroke = SystemDefinedKeys::GetKeystrokeText(0x100, 6, KeyTextFormatLong);
    ASSERT_TRUE(layout->SwitchUnheard(QStringLiteral("de")));
    const int reads = layout->IdentifierReads();
    mClock.Advance(4);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(For('z').keyCode, 6u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyText(6, KeyTextFormatLong), usName);
    EXPECT_EQ(layout->IdentifierReads(), reads) << "the tables are reused without asking";
    mClock.Advance(1.5);
    // On the German layout Z and Y change places, names included.
    EXPECT_EQ(For('z').keyCode, 16u);
    EXPECT_NE(SystemDefinedKeys::GetKeyText(6, KeyTextFormatLong), usName);
    EXPECT_TRUE(SystemDefinedKeys::GetKeyText(6, KeyTextFormatLong).contains(QLatin1Char('Y')));
    const QString deKeystroke = SystemDefinedKeys::GetKeystrokeText(0x100, 6, KeyTextFormatLong);
    EXPECT_NE(deKeystroke, usKeystroke);
    EXPECT_TRUE(deKeystroke.contains(QLatin1Char('Y')));

    // Heard of: the next query has the new tables, with no time gone by.
    ASSERT_TRUE(layout->SwitchUnheard(QStringLiteral("us")));
    layout->Hear();
    EXPECT_EQ(For('z').keyCode, 6u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyText(6, KeyTextFormatLong), usName);
    // Not heard of, but asked for before typing.
    ASSERT_TRUE(layout->SwitchUnheard(QStringLiteral("de")));
    EXPECT_EQ(For('z').keyCode, 6u);
    SystemDefinedKeys::NoticeLayoutChange();
    EXPECT_EQ(For('z').keyCode, 16u);

    // Another layout counts at once; a compiled layout hears of its own switches.
    Platform::KeyboardLayout::Install(mLayout);
    EXPECT_EQ(For('z').keyCode, 6u);
    ASSERT_TRUE(mLayout->Select(QStringLiteral("de")));
    EXPECT_EQ(For('z').keyCode, 16u);
}

TEST_F(KeyTables, WithoutLayoutOnlyFixedKeysTranslate)
{
    Platform::KeyboardLayout::Install(nullptr);
    SystemDefinedKeys::ResetForTesting();
    EXPECT_EQ(For('a').keyCode, 0x7FFFu);
    EXPECT_EQ(For(' ').keyCode, 49u);
    EXPECT_EQ(SystemDefinedKeys::GetKeyText(36, KeyTextFormatLong), QStringLiteral("Return"));
    EXPECT_EQ(SystemDefinedKeys::GetKeyText(0, KeyTextFormatLong), QStringLiteral("?"));
    uint32_t dead = 0;
    EXPECT_EQ(SystemDefinedKeys::CharactersForKeyEvent(0, 0, dead), std::nullopt);

    // The tables without a layout are kept, yet a layout installed later counts at once.
    Platform::KeyboardLayout::Install(mLayout);
    EXPECT_EQ(For('a').keyCode, 0u);
}

} // namespace
