// The Wi-Fi trigger: when it fires and with what, its saved form, and its manager fed by the
// simulated Wi-Fi networks.
#include <gtest/gtest.h>

#include <list>

#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "MFramework/WirelessNetwork.h"
#include "Platform/Simulated/SimulatedWirelessNetworks.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TWirelessNetworkTriggerManager.h"
#include "XCAF/XPropertyList.h"

namespace
{
using TriggerTests::RecordingMacro;
using TestSupport::RunMainLoopUntil;
using Networks = WirelessNetwork::Networks;

const WirelessNetworkEntry kHome{QStringLiteral("Home"), QStringLiteral("aa:aa:aa:aa:aa:01")};
const WirelessNetworkEntry kHomeRoamed{QStringLiteral("Home"), QStringLiteral("aa:aa:aa:aa:aa:02")};
const WirelessNetworkEntry kOffice{QStringLiteral("Office"), QStringLiteral("00:11:22:33:44:55")};

std::unique_ptr<TWirelessNetworkTrigger> WiFi(WirelessNetworkMatchType match, const char* name, bool connected)
{
    auto trigger = std::make_unique<TWirelessNetworkTrigger>();
    trigger->mMatchType = match;
    trigger->mName = QString::fromUtf8(name);
    trigger->mConnected = connected;
    return trigger;
}

class WirelessTriggerTest : public FreshVariableStoreTest
{
};

TEST_F(WirelessTriggerTest, FiresOnJoiningOrLeavingAMatchWithItsName)
{
    const struct
    {
        const char* what;
        WirelessNetworkMatchType match;
        const char* name;
        bool connected;
        Networks before, after;
        const char* fires; // the trigger value, nullptr for none
    } cases[] = {
        {"joining fires a connect trigger", kWirelessNetworkMatchNameIs, "office", true, {kHome}, {kHome, kOffice}, "Office"},
        {"joining does not fire a disconnect trigger", kWirelessNetworkMatchNameIs, "Office", false, {}, {kOffice}, nullptr},
        {"leaving fires a disconnect trigger", kWirelessNetworkMatchNameContains, "ffi", false, {kOffice}, {}, "Office"},
        {"a match before and after fires neither way", kWirelessNetworkMatchAny, "", true, {kHome}, {kOffice}, nullptr},
        {"... nor disconnecting", kWirelessNetworkMatchAny, "", false, {kHome}, {kOffice}, nullptr},
        {"roaming within a network is no join", kWirelessNetworkMatchNameIs, "Home", true, {kHome}, {kHomeRoamed}, nullptr},
        {"Any leaving the last network", kWirelessNetworkMatchAny, "", false, {kHome}, {}, "Home"},
        {"by BSSID", kWirelessNetworkMatchBSSID, "AA:AA:AA:AA:AA:02", true, {kHome}, {kHomeRoamed}, "Home"},
        {"an invalid pattern matches nothing", kWirelessNetworkMatchNameMatches, "(", true, {}, {kHome}, nullptr},
        {"a variable's value at the time", kWirelessNetworkMatchNameIs, "%Variable%WiFi Name%", true, {}, {kOffice}, "Office"},
    };
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("WiFi Name"), QStringLiteral("Office"),
                                 QVVariables::kFromEngineUnitTest));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QString name = QStringLiteral("stale");
        const bool fired = WiFi(c.match, c.name, c.connected)->CheckFire(c.before, c.after, name);
        EXPECT_EQ(fired, c.fires != nullptr);
        EXPECT_EQ(name, QString::fromUtf8(c.fires ? c.fires : ""));
    }
    // The variable is read at every check.
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("WiFi Name"), QStringLiteral("Home"),
                                 QVVariables::kFromEngineUnitTest));
    QString name;
    EXPECT_FALSE(WiFi(kWirelessNetworkMatchNameIs, "%Variable%WiFi Name%", true)->CheckFire({}, {kOffice}, name));
    EXPECT_TRUE(WiFi(kWirelessNetworkMatchNameIs, "%Variable%WiFi Name%", true)->CheckFire({}, {kHome}, name));
}

TEST(WirelessTriggerForm, SavedKeysLoadingAndOrder)
{
    QVariantMap saved;
    WiFi(kWirelessNetworkMatchAny, "ignored", false)->SaveSubclassToDictionary(saved);
    EXPECT_EQ(saved, (QVariantMap{{QStringLiteral("MatchType"), QStringLiteral("Any")}, {QStringLiteral("Connected"), false}}));
    saved.clear();
    WiFi(kWirelessNetworkMatchBSSID, "00:11", true)->SaveSubclassToDictionary(saved);
    EXPECT_EQ(saved.value(QStringLiteral("Name")), QStringLiteral("00:11"));

    TWirelessNetworkTrigger loaded;
    loaded.LoadSubclassFromDictionary({{QStringLiteral("MatchType"), QStringLiteral("any")},
                                       {QStringLiteral("Name"), 7},
                                       {QStringLiteral("Connected"), QStringLiteral("false")}});
    EXPECT_EQ(loaded.mMatchType, kWirelessNetworkMatchNameIs) << "names are compared exactly";
    EXPECT_EQ(loaded.mName, QString());
    EXPECT_TRUE(loaded.mConnected) << "a text is not a boolean";

    // By match type, then name (unless Any), then disconnecting first.
    std::unique_ptr<TWirelessNetworkTrigger> ordered[] = {
        WiFi(kWirelessNetworkMatchAny, "zzz", false), WiFi(kWirelessNetworkMatchAny, "aaa", true),
        WiFi(kWirelessNetworkMatchNameIs, "Net 2", true), WiFi(kWirelessNetworkMatchNameIs, "Net 10", false),
        WiFi(kWirelessNetworkMatchNameIs, "Net 10", true), WiFi(kWirelessNetworkMatchBSSID, "a", true)};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(ordered[i]->CompareWith(*ordered[i + 1]), 0);
        EXPECT_GT(ordered[i + 1]->CompareWith(*ordered[i]), 0);
    }
    EXPECT_FALSE(WiFi(kWirelessNetworkMatchNameIs, "Home", true)->GetDescription().contains(u'%'));
}

class WirelessTriggerManagerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(mNetworks);
        TriggerTest::SetUp();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TriggerTest::TearDown();
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(nullptr);
    }
    RecordingMacro& Add(std::unique_ptr<TBaseTrigger> trigger)
    {
        RecordingMacro& macro = mMacros.emplace_back();
        trigger->SetMacro(&macro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return macro;
    }

    std::shared_ptr<Platform::SimulatedWirelessNetworks> mNetworks = std::make_shared<Platform::SimulatedWirelessNetworks>();
    std::list<RecordingMacro> mMacros;
    std::vector<std::unique_ptr<TBaseTrigger>> mTriggers;
};

TEST_F(WirelessTriggerManagerTest, WiFiChangesFireTheTriggersThatCheckTrue)
{
    RecordingMacro& joins = Add(WiFi(kWirelessNetworkMatchNameIs, "Office", true));
    RecordingMacro& leaves = Add(WiFi(kWirelessNetworkMatchAny, "", false));
    mNetworks->SetJoined({kOffice});
    ASSERT_TRUE(RunMainLoopUntil([&] { return joins.values.size() == 1; }, 5));
    mNetworks->SetJoined({});
    ASSERT_TRUE(RunMainLoopUntil([&] { return leaves.values.size() == 1; }, 5));
    EXPECT_EQ(joins.values, QStringList{QStringLiteral("Office")});
    EXPECT_EQ(leaves.values, QStringList{QStringLiteral("Office")});
}
} // namespace
