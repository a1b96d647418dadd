// The conflict palette's keys, on the simulated registrar with the US layout: letters after the
// names' common prefix (shared letters narrow), Return and Enter for a name equal to the prefix,
// position digits on the main row and keypad where no name holds them, Escape; a pressed key
// releases every key; a refused key is left out and noted.
#include <gtest/gtest.h>

#include <QStringList>

#include "Palette/DuplicateMacroPaletteHotKey.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "TestSupport.h"

namespace ConflictPaletteKeysTests
{
constexpr uint32_t kShift = 512;

struct Recorder final : DuplicateMacroPaletteHotKey::Receiver
{
    QStringList heard;
    void HotKeyChoseCode(uint8_t code) override { heard << QStringLiteral("code %1").arg(code); }
    void HotKeyChosePosition(int position) override { heard << QStringLiteral("position %1").arg(position); }
    void HotKeyEscape() override { heard << QStringLiteral("escape"); }
};

class ConflictPaletteKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
        QV_REQUIRE_PRIVATE_BUS();
        Platform::HotKeyRegistrar::Install(mRegistrar);
        // The engine's hot-key triggers, whose keys the palette displaces.
        TTriggerManagerDomain::CreateTriggerManagers();
    }
    void TearDown() override
    {
        TTriggerManagerDomain::Terminate();
        TTriggerManagerDomain::CreateTriggerManagers();
        Platform::HotKeyRegistrar::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }
    // The keystroke that types `c` on the layout.
    static DuplicateMacroPaletteHotKey::Keystroke Key(char16_t c)
    {
        DuplicateMacroPaletteHotKey::Keystroke keystroke;
        EXPECT_TRUE(SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(c, keystroke.modifiers, keystroke.keyCode));
        return keystroke;
    }
    bool Held(DuplicateMacroPaletteHotKey::Keystroke keystroke) const
    {
        return mRegistrar->IsRegistered(keystroke.modifiers, keystroke.keyCode);
    }
    bool Press(DuplicateMacroPaletteHotKey::Keystroke keystroke)
    {
        const bool pressed = mRegistrar->Press(keystroke.modifiers, keystroke.keyCode);
        mRegistrar->Release(keystroke.modifiers, keystroke.keyCode);
        return pressed;
    }
    std::unique_ptr<DuplicateMacroPaletteHotKey> Stage(const QStringList& names,
                                                       size_t limit = DuplicateMacroPaletteHotKey::kNoPrefixLimit,
                                                       bool sequential = false)
    {
        return std::make_unique<DuplicateMacroPaletteHotKey>(
            mRecorder, std::vector<QString>(names.begin(), names.end()), limit, sequential);
    }

    std::shared_ptr<Platform::SimulatedHotKeyRegistrar> mRegistrar =
        std::make_shared<Platform::SimulatedHotKeyRegistrar>();
    Recorder mRecorder;
};

TEST_F(ConflictPaletteKeys, SharedLettersNarrowAfterTheCommonPrefix)
{
    const QStringList names{"Copy Line", "Copy Word", "Cut"};
    auto first = Stage(names);
    ASSERT_EQ(first->TitlePrefix(), QStringLiteral("C"));
    const QHash<QString, uint32_t> codes = *first->TitleEventcodes();
    EXPECT_EQ(codes.value("Copy Line"), codes.value("Copy Word")) << "o belongs to both";
    EXPECT_NE(codes.value("Cut"), codes.value("Copy Line"));
    for (char16_t c : {u'o', u'O', u'u', u'U'})
        EXPECT_TRUE(Held(Key(c))) << char(c);
    EXPECT_FALSE(Held(Key(u'c')));
    EXPECT_TRUE(Held({0, 53})) << "Escape";
    EXPECT_FALSE(first->RegistrationFailed());

    ASSERT_TRUE(Press(Key(u'o')));
    EXPECT_EQ(mRecorder.heard, QStringList{QStringLiteral("code %1").arg(codes.value("Copy Line"))});
    EXPECT_EQ(mRegistrar->RegisteredCount(), 0u) << "a pressed key releases them all";
    EXPECT_FALSE(Press(Key(u'u')));

    auto second = Stage({"Copy Line", "Copy Word"});
    EXPECT_EQ(second->TitlePrefix(), QStringLiteral("Copy "));
    for (char16_t c : {u'l', u'L', u'w', u'W'})
        EXPECT_TRUE(Held(Key(c))) << char(c);
    EXPECT_NE(second->TitleEventcodes()->value("Copy Line"), second->TitleEventcodes()->value("Copy Word"));
}

TEST_F(ConflictPaletteKeys, SequentialStagesGrowThePrefixByOne)
{
    auto first = Stage({"Copy Line", "Copy Word", "Cut"}, 0, true);
    EXPECT_EQ(first->TitlePrefix(), QString()) << "letters kept though one code is shared by all";
    EXPECT_EQ(first->TitleEventcodes()->size(), 3);
    EXPECT_TRUE(Held(Key(u'c')));
    first.reset();
    EXPECT_EQ(mRegistrar->RegisteredCount(), 0u);
    auto second = Stage({"Copy Line", "Copy Word", "Cut"}, first ? 0 : 1, true);
    EXPECT_EQ(second->TitlePrefix(), QStringLiteral("C"));
    EXPECT_EQ(second->PrefixLength(), 1u);
}

TEST_F(ConflictPaletteKeys, IdenticalNamesShareACodeAndThenLoseTheirLetters)
{
    auto first = Stage({"Same", "Same", "Other"});
    ASSERT_TRUE(first->TitleEventcodes());
    EXPECT_TRUE(Held(Key(u's')));
    EXPECT_TRUE(Held(Key(u'o')));
    first.reset();

    auto narrowed = Stage({"Same", "Same"});
    EXPECT_FALSE(narrowed->TitlePrefix()) << "one own code and every macro coded: letters dropped";
    EXPECT_FALSE(narrowed->TitleEventcodes());
    for (const DuplicateMacroPaletteHotKey::Keystroke enter :
         {DuplicateMacroPaletteHotKey::Keystroke{0, 36}, {kShift, 36}, {0, 76}, {kShift, 76}})
        EXPECT_FALSE(Held(enter));
    EXPECT_TRUE(Held(Key(u'1')));
    EXPECT_TRUE(Held(Key(u'2')));
    EXPECT_TRUE(Held({0, 84})) << "keypad 2";
    EXPECT_TRUE(Held({0, 53}));

    // A name equal to the prefix among others keeps Return and Enter.
    narrowed.reset();
    auto withReturn = Stage({"Copy", "Copy Word"});
    EXPECT_EQ(withReturn->TitlePrefix(), QStringLiteral("Copy"));
    EXPECT_TRUE(Held({0, 36}));
    EXPECT_TRUE(Held({kShift, 76}));
    EXPECT_TRUE(Held(Key(u' ')));
}

TEST_F(ConflictPaletteKeys, DigitsOfNamesWinOverPositions)
{
    auto stage = Stage({"Item 2", "Item 9"});
    const QHash<QString, uint32_t> codes = *stage->TitleEventcodes();
    EXPECT_TRUE(Held({0, 84}) && Held({0, 92})) << "keypad 2 and 9 for the names";
    EXPECT_TRUE(Held({0, 83})) << "keypad 1 for the first position";

    ASSERT_TRUE(Press(Key(u'2')));
    EXPECT_EQ(mRecorder.heard, QStringList{QStringLiteral("code %1").arg(codes.value("Item 2"))})
        << "the digit 2 is the name's, not the second position's";
    // Each press releases the stage: a fresh one for each of the other keys.
    mRecorder.heard.clear();
    for (const auto& keystroke : {Key(u'1'), DuplicateMacroPaletteHotKey::Keystroke{0, 84},
                                  DuplicateMacroPaletteHotKey::Keystroke{0, 83}, DuplicateMacroPaletteHotKey::Keystroke{0, 53}})
    {
        stage = Stage({"Item 2", "Item 9"});
        ASSERT_TRUE(Press(keystroke));
    }
    EXPECT_EQ(mRecorder.heard, (QStringList{"position 0", QStringLiteral("code %1").arg(codes.value("Item 2")),
                                            "position 0", "escape"}));
}

TEST_F(ConflictPaletteKeys, PositionsStopAtTenAndOneMacroGetsItsFirstLetter)
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("Macro %1").arg(QChar(u'a' + i));
    auto many = Stage(twelve);
    for (int j = 0; j < 10; ++j)
        EXPECT_TRUE(Held(Key(j < 9 ? char16_t(u'1' + j) : u'0'))) << j;
    std::set<uint32_t> positions;
    for (const auto& [keystroke, details] : many->HotKeys())
        if (details.position)
            positions.insert(details.eventCode);
    EXPECT_EQ(positions.size(), 10u);
    many.reset();

    auto one = Stage({"Launch"});
    EXPECT_EQ(one->TitlePrefix(), QString());
    EXPECT_TRUE(Held(Key(u'l')));
    EXPECT_TRUE(Held(Key(u'L')));
}

TEST_F(ConflictPaletteKeys, ARefusedKeyIsLeftOutAndNoted)
{
    const auto u = Key(u'u');
    mRegistrar->Refuse(u.modifiers, u.keyCode);
    auto stage = Stage({"Copy", "Cut"});
    EXPECT_TRUE(stage->RegistrationFailed());
    EXPECT_FALSE(Held(u));
    EXPECT_TRUE(Held(Key(u'o')));
    EXPECT_TRUE(Held(Key(u'U'))) << "its other case still chooses it";
    EXPECT_EQ(stage->TitleEventcodes()->size(), 2);
}

} // namespace ConflictPaletteKeysTests
