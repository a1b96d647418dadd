// One-use activations end at the next key pressed anywhere (the scripted input stream), at any
// of the notifications that change what is available, and at a macro of their own group about
// to run; window controllers that went away are swept and do not keep the listener alive.
#include <gtest/gtest.h>

#include "MFramework/MacroDeactivator.h"
#include "Platform/GlobalInputStream.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

class OneUseGroup final : public MacroDeactivatorReceiver
{
public:
    explicit OneUseGroup(QString uid) : mUID(std::move(uid)) {}
    // As a macro group does, it stops listening when it deactivates.
    void HandleMacroDeactivator() override
    {
        ++calls;
        MacroDeactivator::Unlisten(this);
    }
    QString MacroDeactivatorGroupUID() const override { return mUID; }
    int calls = 0;

private:
    QString mUID;
};

class OneUseWindow final : public MacroDeactivatorProtocol
{
public:
    void handleMacroDeactivator() override
    {
        ++calls;
        MacroDeactivator::Unlisten(this);
    }
    int calls = 0;
};

class MacroDeactivatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mStream = std::make_shared<Platform::ScriptedInputStream>();
        Platform::GlobalInputStream::Install(mStream);
    }
    void TearDown() override
    {
        EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 0u);
        EXPECT_FALSE(MacroDeactivator::HasListenerForTesting());
        Platform::GlobalInputStream::Install(nullptr);
    }
    std::shared_ptr<Platform::ScriptedInputStream> mStream;
};

TEST_F(MacroDeactivatorTest, AnyKeyPressDeactivatesEveryReceiver)
{
    OneUseGroup group(QStringLiteral("G-1"));
    auto window = std::make_shared<OneUseWindow>();
    EXPECT_FALSE(mStream->Watching());
    MacroDeactivator::Listen(&group);
    MacroDeactivator::Listen(window);
    EXPECT_TRUE(mStream->Watching()) << "keys are watched only while something is active for one use";

    ASSERT_TRUE(mStream->KeyDown(0, 0x200));
    EXPECT_EQ(group.calls, 1);
    EXPECT_EQ(window->calls, 1);
    EXPECT_FALSE(MacroDeactivator::HasListenerForTesting());
    EXPECT_FALSE(mStream->Watching());

    // A repeat counts as a press; a modifier change or a click does not.
    MacroDeactivator::Listen(&group);
    EXPECT_TRUE(mStream->ModifiersChanged(0x200));
    EXPECT_TRUE(mStream->MouseDown());
    EXPECT_EQ(group.calls, 1);
    EXPECT_TRUE(mStream->KeyRepeat(0));
    EXPECT_EQ(group.calls, 2);
}

TEST_F(MacroDeactivatorTest, MacroWillExecuteEndsOnlyItsOwnGroup)
{
    QV_REQUIRE_PRIVATE_BUS();
    OneUseGroup running(QStringLiteral("G-Running"));
    OneUseGroup other(QStringLiteral("G-Other"));
    auto window = std::make_shared<OneUseWindow>();
    MacroDeactivator::Listen(&running);
    MacroDeactivator::Listen(&other);
    MacroDeactivator::Listen(window);

    XNotificationCenter::PostNotification(
        QStringLiteral("QV_MacroWillExecute"),
        QVariantMap{{QStringLiteral("GroupUID"), QStringLiteral("G-Running")}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return running.calls == 1; }));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(window->calls, 0);
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 2u);

    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return other.calls == 1 && window->calls == 1; }));
    EXPECT_EQ(running.calls, 1);
}

TEST_F(MacroDeactivatorTest, KeysTypedIntoTheEnginesOwnWindowDeactivateNothing)
{
    QV_REQUIRE_PRIVATE_BUS();
    bool ownWindowHasKeyboard = true;
    MacroDeactivator::SetOwnKeyWindowHook([&] { return ownWindowHasKeyboard; });
    auto window = std::make_shared<OneUseWindow>();
    MacroDeactivator::Listen(window);
    ASSERT_TRUE(mStream->KeyDown(0));
    ASSERT_TRUE(mStream->KeyRepeat(0));
    EXPECT_EQ(window->calls, 0);
    // What changes the macros available still counts.
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->calls == 1; }));

    MacroDeactivator::Listen(window);
    ownWindowHasKeyboard = false;
    ASSERT_TRUE(mStream->KeyDown(0));
    EXPECT_EQ(window->calls, 2);
    MacroDeactivator::SetOwnKeyWindowHook(nullptr);
}

TEST_F(MacroDeactivatorTest, GoneWindowsAreSweptAndRepeatedEntriesRemovedTogether)
{
    auto window = std::make_shared<OneUseWindow>();
    MacroDeactivator::Listen(window);
    window.reset();
    EXPECT_TRUE(MacroDeactivator::HasListenerForTesting());
    // Nobody is left to call: the key sweeps the dead entry and the listener goes.
    ASSERT_TRUE(mStream->KeyDown(0));
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 0u);
    EXPECT_FALSE(MacroDeactivator::HasListenerForTesting());

    OneUseGroup group(QStringLiteral("G-1"));
    MacroDeactivator::Listen(&group);
    MacroDeactivator::Listen(&group);
    auto gone = std::make_shared<OneUseWindow>();
    MacroDeactivator::Listen(gone);
    gone.reset();
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 3u);
    MacroDeactivator::Unlisten(&group);
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 0u)
        << "both entries of the group and the dead one go";
}

} // namespace
