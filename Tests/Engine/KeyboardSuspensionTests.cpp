// The engine's suspension of its keyboard triggers while the editor records a keystroke: the
// hot keys and typed strings of a loaded macro file, suspended and resumed through the bus
// method by callers that end it, leave the bus, or are forgotten past the time limit.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QUuid>

#include "Defines/QVVariables.h"
#include "Engine/KeyboardTriggerSuspension.h"
#include "Engine/QVEngineBusService.h"
#include "Engine/QVEngineScripting.h"
#include "LogTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "TestSupport.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTriggerManager.h"

namespace
{
constexpr uint32_t kSuspensionKeyCode = 40;   // K
constexpr uint32_t kSuspensionModifiers = 0x1900; // ⌃⌘

QVariantMap SuspensionMacroFile()
{
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(kSuspensionKeyCode)},
                             {QStringLiteral("Modifiers"), qint64(kSuspensionModifiers)}};
    const QVariantMap typed{{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")},
                            {QStringLiteral("TypedString"), QStringLiteral(";;q")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Keyed")},
                            {QStringLiteral("UID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                            {QStringLiteral("Triggers"), QVariantList{hotKey, typed}},
                            {QStringLiteral("Actions"), QVariantList()}};
    const QVariantMap group{{QStringLiteral("Name"), QStringLiteral("Keys")},
                            {QStringLiteral("UID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                            {QStringLiteral("Macros"), QVariantList{macro}}};
    return {{QStringLiteral("MacroGroups"), QVariantList{group}}};
}

class KeyboardSuspensionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QVVariables::Start();
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        KeyboardTriggerSuspension::ResetForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(SuspensionMacroFile(), std::nullopt);
        MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) { macro->RegisterTriggers(); });
        ASSERT_TRUE(HotKeyRegistered());
        ASSERT_TRUE(TypedStringsMatch());
    }
    void TearDown() override
    {
        KeyboardTriggerSuspension::ResetForTesting();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        QVVariables::Finish();
    }

    static bool HotKeyRegistered()
    {
        return THotKeyTriggerManager::GetManager()->GetHotKeyTriggerSerialSet(kSuspensionModifiers, kSuspensionKeyCode).Count() == 1;
    }
    static bool TypedStringsMatch() { return TTypedStringTriggerManager::GetManager()->MatchingEnabled(); }
    static bool Suspended() { return !HotKeyRegistered() && !TypedStringsMatch(); }
    static bool Resumed() { return HotKeyRegistered() && TypedStringsMatch(); }

    TestSupport::ScopedTestClock mClock;
    std::unique_ptr<MMacroDomain> mDomain;
};

TEST_F(KeyboardSuspensionTest, EachCallerSuspendsUntilItsOwnEnd)
{
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.100"), true);
    EXPECT_TRUE(Suspended());
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.101"), true);
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.100"), true); // a renewal
    EXPECT_EQ(KeyboardTriggerSuspension::SuspensionCount(), 2u);
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.100"), false);
    EXPECT_TRUE(Suspended()); // the other caller still records
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.100"), false); // nothing of its own left
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.101"), false);
    EXPECT_TRUE(Resumed());
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("Keyboard triggers resumed for")).size(), 2);
}

TEST_F(KeyboardSuspensionTest, TheTimeLimitEndsASuspensionThatIsNotRenewed)
{
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.7"), true);
    mClock.Advance(KeyboardTriggerSuspension::kTimeLimit - 1);
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.7"), true);
    mClock.Advance(KeyboardTriggerSuspension::kTimeLimit - 1);
    EXPECT_TRUE(Suspended());
    mClock.Advance(1);
    EXPECT_TRUE(Resumed());
    EXPECT_TRUE(TestSupport::LogLines().contains(
        QStringLiteral("Keyboard triggers resumed for :1.7: its time limit passed")));
}

TEST_F(KeyboardSuspensionTest, ResumingRegistersOnlyTheHotKeysOfActiveMacros)
{
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.8"), true);
    // The group goes off meanwhile: its hot key stays unregistered after the suspension.
    MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) { macro->UnregisterTriggers(); });
    KeyboardTriggerSuspension::SetSuspended(QStringLiteral(":1.8"), false);
    EXPECT_FALSE(HotKeyRegistered());
    EXPECT_TRUE(TypedStringsMatch());
}

TEST_F(KeyboardSuspensionTest, ThroughTheBusACallerThatLeavesEndsItsSuspension)
{
    QVEngineScripting::RegisterMethods();
    ASSERT_TRUE(QVEngineBusService::Start({}));
    const auto call = [](QDBusConnection& bus, const QVariant& direct) {
        QDBusMessage message = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                              QStringLiteral("SuspendKeyboardTriggers"));
        QVariantMap arguments;
        if (direct.isValid())
            arguments.insert(kBusDirectKey, direct);
        message << arguments;
        return bus.asyncCall(message);
    };
    QString unique;
    {
        QDBusConnection editor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("recorder"));
        unique = editor.baseService();
        QDBusPendingCall missing = call(editor, QVariant());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return missing.isFinished(); }, 10));
        EXPECT_TRUE(missing.isError());
        EXPECT_EQ(missing.error().message(), QStringLiteral("-43: missing parameter"));

        QDBusPendingCall suspend = call(editor, true);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return suspend.isFinished(); }, 10));
        EXPECT_FALSE(suspend.isError());
        EXPECT_TRUE(Suspended());
        EXPECT_EQ(KeyboardTriggerSuspension::SuspensionCount(), 1u);
    }
    // The recording editor goes away without a word, as a killed one does.
    QDBusConnection::disconnectFromBus(QStringLiteral("recorder"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !KeyboardTriggerSuspension::IsSuspended(); }, 10));
    EXPECT_TRUE(Resumed());
    EXPECT_TRUE(TestSupport::LogLines().contains(
        QStringLiteral("Keyboard triggers resumed for %1: the caller left the bus").arg(unique)));
    QVEngineBusService::Stop();
}
} // namespace
