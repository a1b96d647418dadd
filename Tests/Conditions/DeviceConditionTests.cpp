// The network-location, USB-device and Wi-Fi conditions over simulated devices, and over
// sources that cannot tell, where they are false and say why.
#include <gtest/gtest.h>

#include "Conditions/CLocationCondition.h"
#include "Conditions/CUSBDeviceCondition.h"
#include "Conditions/CWirelessNetworkCondition.h"
#include "Defines/VariableInstanceInformation.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedNetworkLocation.h"
#include "Platform/Simulated/SimulatedUSBDevices.h"
#include "Platform/Simulated/SimulatedWirelessNetworks.h"
#include "XCAF/XPropertyList.h"

using namespace Platform;

namespace
{

class DeviceConditions : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        mUSB = std::make_shared<SimulatedUSBDevices>();
        mWiFi = std::make_shared<SimulatedWirelessNetworks>();
        mLocation = std::make_shared<SimulatedNetworkLocation>();
        USBDevices::Install(mUSB);
        WirelessNetworks::Install(mWiFi);
        NetworkLocation::Install(mLocation);
    }
    void TearDown() override
    {
        USBDevices::Install(nullptr);
        WirelessNetworks::Install(nullptr);
        NetworkLocation::Install(nullptr);
        FreshVariableStoreTest::TearDown();
    }

    std::shared_ptr<SimulatedUSBDevices> mUSB;
    std::shared_ptr<SimulatedWirelessNetworks> mWiFi;
    std::shared_ptr<SimulatedNetworkLocation> mLocation;
};

TEST_F(DeviceConditions, USBDeviceSelectionsAndExistence)
{
    mUSB->SetDeviceNames({QStringLiteral("Keyboard K120"), QStringLiteral("Stick 100%")});
    using U = CUSBDeviceCondition;
    const struct
    {
        U::Selection selection;
        const char* name;
        bool exists; // the Exists answer; DoesNotExist answers the opposite
    } cases[] = {
        {U::kIs, "keyboard k120", true},
        {U::kIs, "Keyboard", false},
        {U::kContains, "BOARD", true},
        {U::kMatches, "K1\\d0$", true},
        // A regular expression is used as typed, letter case included.
        {U::kMatches, "^keyboard", false},
        // A name is compared as typed: a percent sign is not the start of a token.
        {U::kIs, "Stick 100%", true},
        {U::kMatches, "(", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        U condition;
        condition.mSelection = c.selection;
        condition.mDeviceName = QString::fromUtf8(c.name);
        condition.mKind = U::kExists;
        EXPECT_EQ(condition.ConditionTrue(), c.exists);
        condition.mKind = U::kDoesNotExist;
        EXPECT_EQ(condition.ConditionTrue(), !c.exists);
    }

    // An empty name is false either way.
    U empty;
    EXPECT_FALSE(empty.ConditionTrue());
    empty.mKind = U::kDoesNotExist;
    EXPECT_FALSE(empty.ConditionTrue());
}

TEST(WirelessNetworkMatching, MatchTypesOverTheJoinedSet)
{
    const std::vector<WirelessNetworkEntry> joined{
        {QStringLiteral("Home Net"), QStringLiteral("a4:2b:b0:01:02:03")},
        {QStringLiteral("Office"), QStringLiteral("00:11:22:33:44:55")}};
    const struct
    {
        WirelessNetworkMatchType match;
        const char* name;
        const char* found; // SSID, "" for none
    } cases[] = {
        {kWirelessNetworkMatchAny, "", "Home Net"},
        {kWirelessNetworkMatchNameIs, "office", "Office"},
        {kWirelessNetworkMatchNameIs, "Off", ""},
        {kWirelessNetworkMatchNameContains, "NET", "Home Net"},
        {kWirelessNetworkMatchNameMatches, "^off", "Office"},
        {kWirelessNetworkMatchNameMatches, "(", ""},
        {kWirelessNetworkMatchBSSID, "A4:2B:B0:01:02:03", "Home Net"},
        {kWirelessNetworkMatchBSSID, "Office", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto found = CWirelessNetworkCondition::IsConnected(QString::fromUtf8(c.name), c.match, joined);
        EXPECT_EQ(found ? found->ssid : QString(), QString::fromUtf8(c.found));
    }
    EXPECT_FALSE(CWirelessNetworkCondition::IsConnected(QString(), kWirelessNetworkMatchAny, {}));
}

TEST_F(DeviceConditions, WirelessNetworkConnectionAndTokens)
{
    CWirelessNetworkCondition any;
    any.mMatchType = kWirelessNetworkMatchAny;
    any.mKind = CWirelessNetworkCondition::kIsNotConnected;
    EXPECT_TRUE(any.ConditionTrue());
    mWiFi->SetJoined({{QStringLiteral("Office"), QStringLiteral("00:11:22:33:44:55")}});
    EXPECT_FALSE(any.ConditionTrue());

    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("WiFiName"),
                                 QStringLiteral("office"), QVVariables::kFromEngineUnitTest));
    CWirelessNetworkCondition named;
    named.mNetworkName = QStringLiteral("%Variable%WiFiName%");
    EXPECT_TRUE(named.ConditionTrue());
}

TEST_F(DeviceConditions, LocationOperatorsAndMissingName)
{
    CLocationCondition automatic;
    EXPECT_TRUE(automatic.ConditionTrue());
    mLocation->SetCurrentName(QStringLiteral("Office"));
    EXPECT_FALSE(automatic.ConditionTrue());
    automatic.mOperator.SetType(kGenericConditionContains);
    automatic.mLocationName = QStringLiteral("FIC");
    EXPECT_TRUE(automatic.ConditionTrue());

    // Loaded without a name, it compares with the empty text, not with "Automatic".
    CLocationCondition loaded;
    loaded.LoadSubclassFromDictionary({});
    EXPECT_EQ(loaded.mLocationName, QStringLiteral(""));
    EXPECT_EQ(loaded.mOperator.GetType(), kGenericConditionIs);
    mLocation->SetCurrentName(QStringLiteral(""));
    EXPECT_TRUE(loaded.ConditionTrue());
}

TEST_F(DeviceConditions, SavingWritesEveryKeyAndLoadingKeepsDefaultsForUnknownNames)
{
    CWirelessNetworkCondition wifi;
    QVariantMap saved;
    wifi.SaveSubclassToDictionary(saved);
    EXPECT_TRUE(PlistEqual(
        saved, QVariantMap{{QStringLiteral("WirelessNetworkMatchType"), QStringLiteral("NameIs")},
                           {QStringLiteral("WirelessNetworkConditionType"), QStringLiteral("IsConnected")},
                           {QStringLiteral("WirelessNetworkConditionName"), QStringLiteral("")}}));
    wifi.LoadSubclassFromDictionary(
        {{QStringLiteral("WirelessNetworkMatchType"), QStringLiteral("bssid")},
         {QStringLiteral("WirelessNetworkConditionType"), QStringLiteral("IsNotConnected")}});
    EXPECT_EQ(wifi.mMatchType, kWirelessNetworkMatchNameIs);
    EXPECT_EQ(wifi.mKind, CWirelessNetworkCondition::kIsNotConnected);

    CUSBDeviceCondition usb;
    saved.clear();
    usb.SaveSubclassToDictionary(saved);
    EXPECT_EQ(saved.size(), 3);
    usb.LoadSubclassFromDictionary(
        {{QStringLiteral("USBDeviceConditionSelectionType"), QStringLiteral("Matches")},
         {QStringLiteral("USBDeviceConditionName"), qint64(3)}});
    EXPECT_EQ(usb.mSelection, CUSBDeviceCondition::kMatches);
    EXPECT_EQ(usb.mDeviceName, QStringLiteral(""));
}

TEST(UnreadableDevices, EveryDeviceConditionIsFalseAndSaysWhy)
{
    CLocationCondition location;
    location.mOperator.SetType(kGenericConditionIsNot);
    CUSBDeviceCondition usb;
    usb.mDeviceName = QStringLiteral("Keyboard");
    usb.mKind = CUSBDeviceCondition::kDoesNotExist;
    CWirelessNetworkCondition wifi;
    wifi.mKind = CWirelessNetworkCondition::kIsNotConnected;
    for (CBaseCondition* condition : std::initializer_list<CBaseCondition*>{&location, &usb, &wifi})
    {
        SCOPED_TRACE(ConditionTypeName(condition->GetConditionType()).toStdString());
        ScopedLogPreferences log({});
        EXPECT_FALSE(condition->ConditionTrue());
        EXPECT_EQ(log.Lines().filter(QStringLiteral("is not available on this system")).size(), 1);
    }
}

} // namespace
