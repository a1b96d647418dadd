// The USB device, volume and Wi-Fi network panes in trigger rows of the macro editor: a name
// field revealed by the match pop-up takes the focus; while the user has the name field focused
// in the front editor, a device event (the engine's USB notice on the bus, a mount, a network
// joined or left) fills the name in, cleaned and bounded, and saves once; with the field
// unfocused, or for an event that names nothing, nothing changes. The Wi-Fi pane's pull-down offers the
// remembered networks, and its listener stops with the row.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/WirelessNetwork.h"
#include "Platform/Simulated/SimulatedWirelessNetworks.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "Triggers/TVolumeTrigger.h"
#include "Triggers/TWirelessNetworkTrigger.h"
#include "TriggerEditors/TNamedThingTriggerEditor.h"
#include "TriggerEditors/TWirelessNetworkTriggerEditor.h"
#include "TriggerPaneTest.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace TDeviceTriggerEditorTests
{
const QString kUSBDeviceChange = QStringLiteral("QV_USBDeviceChange");
// Posted after a device notice on the same bus: once it arrives the notice has been handled.
const QString kAfterMarker = QStringLiteral("QV_TestDevicePaneMarker");

template <class Trigger>
QVariant Named(TNamedThingTrigger::TargetType type, const QString& name, bool appears)
{
    Trigger trigger;
    trigger.mTargetType = type;
    trigger.mName = name;
    trigger.mAppears = appears;
    return trigger.CopyToPropertyList();
}

QVariant WiFi(WirelessNetworkMatchType match, const QString& name, bool connected)
{
    TWirelessNetworkTrigger trigger;
    trigger.mMatchType = match;
    trigger.mName = name;
    trigger.mConnected = connected;
    return trigger.CopyToPropertyList();
}

WirelessNetworkEntry Entry(const char* ssid, const char* bssid)
{
    return {QString::fromUtf8(ssid), QString::fromUtf8(bssid)};
}

class Marker : public XNotificationCenter
{
public:
    Marker() { AddObserver(kAfterMarker); }
    ~Marker() override { RemoveEveryObserver(); }
    void NotificationCallback(const QString&, const std::optional<QVariantMap>&) override { ++heard; }
    // Posts the marker and waits for it: everything posted before it has been delivered.
    bool Drain()
    {
        const int before = heard;
        XNotificationCenter::PostNotification(kAfterMarker);
        return RunMainLoopUntil([&] { return heard > before; }, 5);
    }
    int heard = 0;
};

class DevicePaneTest : public TriggerPaneTest
{
protected:
    void SetUp() override
    {
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(mNetworks);
        mNetworks->SetJoined({Entry("Home", "aa:aa:aa:aa:aa:01")});
        OpenWithMacros({{Named<TUSBDeviceTrigger>(TNamedThingTrigger::kTargetAny, QString(), true)},
                        {Named<TVolumeTrigger>(TNamedThingTrigger::kTargetAny, QString(), false)},
                        {WiFi(kWirelessNetworkMatchNameContains, QStringLiteral("Ho"), true)},
                        {WiFi(kWirelessNetworkMatchBSSID, QString(), true)},
                        {Named<TUSBDeviceTrigger>(TNamedThingTrigger::kTargetContaining, u"Old"_qs, false)}});
    }
    void TearDown() override
    {
        TriggerPaneTest::TearDown();
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(nullptr);
    }
    int Changes() const { return int(mSaved.count(u"Trigger Change"_qs)); }
    // The field focused in the front window, as the user leaves it to learn a name.
    static ::testing::AssertionResult Focus(QVTextField* field)
    {
        qvr::qvr_makeFirstResponder(field);
        if (RunMainLoopUntil([&] { return qvr::isOrOwnsFirstResponder(field); }, 5))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field did not take the focus";
    }
    // A network change announced by the source, once every listener has heard it.
    ::testing::AssertionResult Networks(std::vector<WirelessNetworkEntry> joined)
    {
        bool heard = false;
        const int token = WirelessNetwork::ListenForChanges([&](const auto&, const auto&) { heard = true; });
        mNetworks->SetJoined(std::move(joined));
        const bool arrived = RunMainLoopUntil([&] { return heard; }, 5);
        WirelessNetwork::StopReportingChanges(token);
        if (arrived)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no listener heard the change";
    }

    std::shared_ptr<Platform::SimulatedWirelessNetworks> mNetworks =
        std::make_shared<Platform::SimulatedWirelessNetworks>();
    Marker mMarker;
};

TEST_F(DevicePaneTest, ChoosingANameMatchRevealsTheNameFieldAndFocusesIt)
{
    struct Case
    {
        int macro;
        const char* choice;
        qint64 storedType;
    };
    for (const Case& c : {Case{101, "Containing", TNamedThingTrigger::kTargetContaining},
                          Case{102, "Containing", TNamedThingTrigger::kTargetContaining},
                          Case{103, "Any Wi-Fi network", kWirelessNetworkMatchAny},
                          Case{103, "Network name matches", kWirelessNetworkMatchNameMatches}})
    {
        SCOPED_TRACE(c.macro);
        SCOPED_TRACE(c.choice);
        ASSERT_TRUE(Show(c.macro));
        QVPopUpButton* match = nullptr;
        QVTextField* name = nullptr;
        if (auto* named = PaneOf<TNamedThingTriggerEditor>(0))
        {
            match = named->targetType();
            name = named->nameTextField();
        }
        else if (auto* wifi = PaneOf<TWirelessNetworkTriggerEditor>(0))
        {
            match = wifi->wirelessNetworkMatchType();
            name = wifi->wirelessNetworkNameTextField();
        }
        ASSERT_NE(match, nullptr);
        const bool wasHidden = name->isHidden();
        const int saves = Changes();
        ASSERT_TRUE(Choose(match, QString::fromUtf8(c.choice)));
        EXPECT_EQ(Changes(), saves + 1);
        const bool hidden = c.storedType == 0;
        EXPECT_EQ(name->isHidden(), hidden);
        if (wasHidden && !hidden)
        {
            EXPECT_TRUE(RunMainLoopUntil([&] { return qvr::isOrOwnsFirstResponder(name); }, 5))
                << "the revealed field takes the focus";
        }
        const TBaseTrigger* stored = Macro(c.macro)->GetTriggerList().front().get();
        if (const auto* thing = dynamic_cast<const TNamedThingTrigger*>(stored))
            EXPECT_EQ(thing->mTargetType, c.storedType);
        else
            EXPECT_EQ(dynamic_cast<const TWirelessNetworkTrigger*>(stored)->mMatchType, c.storedType);
    }
}

TEST_F(DevicePaneTest, AUSBDeviceTeachesItsNameOnlyWhileTheUserWaitsForIt)
{
    ASSERT_TRUE(Show(105));
    auto* pane = PaneOf<TUSBDeviceTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Focus(pane->nameTextField()));
    const auto post = [](const std::optional<QVariantMap>& info)
    { XNotificationCenter::PostNotification(kUSBDeviceChange, info); };

    // Notices that name nothing teach nothing.
    for (const std::optional<QVariantMap>& info :
         {std::optional<QVariantMap>(), std::optional<QVariantMap>(QVariantMap{{u"Attached"_qs, true}}),
          std::optional<QVariantMap>(QVariantMap{{u"Name"_qs, QString()}}),
          std::optional<QVariantMap>(QVariantMap{{u"Name"_qs, u"\u0007\t"_qs}}),
          std::optional<QVariantMap>(QVariantMap{{u"Name"_qs, 42}})})
        post(info);
    ASSERT_TRUE(mMarker.Drain());
    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(pane->nameTextField()->stringValue(), u"Old"_qs);

    // A name from the device: control characters out, at most 255 characters, all selected.
    const QString longName = u"Key\nDrive "_qs + QString(300, u'x');
    post(QVariantMap{{u"Name"_qs, longName}, {u"Attached"_qs, true}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return Changes() == 1; }, 5));
    const QString learned = (u"KeyDrive "_qs + QString(300, u'x')).left(255);
    EXPECT_EQ(pane->nameTextField()->stringValue(), learned);
    EXPECT_EQ(pane->nameTextField()->lineEdit()->selectedText(), learned);
    EXPECT_EQ(pane->targetType()->selectedTag(), TNamedThingTrigger::kTargetNamed);
    const auto* stored = Stored<TUSBDeviceTrigger>(105);
    EXPECT_EQ(stored->mName, learned);
    EXPECT_EQ(stored->mTargetType, TNamedThingTrigger::kTargetNamed);
    EXPECT_FALSE(stored->mAppears) << "learning leaves the direction alone";

    // The field without the focus: nothing. (The editor in the background is met in the real run.)
    qvr::qvr_makeFirstResponder(pane->targetType());
    post(QVariantMap{{u"Name"_qs, u"Unfocused"_qs}});
    ASSERT_TRUE(mMarker.Drain());
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(Stored<TUSBDeviceTrigger>(105)->mName, learned);
}

TEST_F(DevicePaneTest, AVolumeTeachesTheLastComponentOfItsMountPoint)
{
    ASSERT_TRUE(Show(102));
    auto* pane = PaneOf<TVolumeTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Choose(pane->targetType(), u"Matching"_qs));
    ASSERT_TRUE(RunMainLoopUntil([&] { return qvr::isOrOwnsFirstResponder(pane->nameTextField()); }, 5));
    const int saves = Changes();
    pane->notificationsVolumeMountUnmount({u"ignored"_qs, u"/"_qs, true});
    EXPECT_EQ(Changes(), saves) << "the root has no name";
    pane->notificationsVolumeMountUnmount({u"ignored"_qs, u"/media/me/Backup Disk/"_qs, true});
    EXPECT_EQ(Changes(), saves + 1);
    const auto* stored = Stored<TVolumeTrigger>(102);
    EXPECT_EQ(stored->mName, u"Backup Disk"_qs);
    EXPECT_EQ(stored->mTargetType, TNamedThingTrigger::kTargetNamed);
    EXPECT_FALSE(stored->mAppears);
    EXPECT_EQ(pane->targetType()->selectedTag(), TNamedThingTrigger::kTargetNamed);
}

TEST_F(DevicePaneTest, AWiFiChangeOfExactlyOneNetworkTeachesItsNameOrBSSID)
{
    struct Case
    {
        int macro;
        std::vector<WirelessNetworkEntry> joined;
        bool learns;
        QString name;
        WirelessNetworkMatchType match;
        bool connected;
    };
    // The source starts on Home; each case goes on from the one before.
    const Case cases[] = {
        {103, {Entry("Home", "aa:aa:aa:aa:aa:01"), Entry("Caf\u00e9\x01", "bb:bb:bb:bb:bb:02")}, true,
         QStringLiteral("Caf\u00e9"), kWirelessNetworkMatchNameIs, true},
        {103, {Entry("Home", "aa:aa:aa:aa:aa:01"), Entry("Office", "cc:cc:cc:cc:cc:03")}, false, QString(),
         kWirelessNetworkMatchNameIs, true},
        {104, {Entry("Office", "cc:cc:cc:cc:cc:03")}, true, QStringLiteral("aa:aa:aa:aa:aa:01"),
         kWirelessNetworkMatchBSSID, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.macro);
        ASSERT_TRUE(Show(c.macro));
        auto* pane = PaneOf<TWirelessNetworkTriggerEditor>(0);
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(pane->wirelessNetworkToken(), 0);
        ASSERT_TRUE(Focus(pane->wirelessNetworkNameTextField()));
        const std::unique_ptr<TBaseTrigger> before = Macro(c.macro)->GetTriggerList().front()->Clone();
        const int saves = Changes();
        ASSERT_TRUE(Networks(c.joined));
        const auto* stored = Stored<TWirelessNetworkTrigger>(c.macro);
        if (!c.learns)
        {
            EXPECT_EQ(Changes(), saves);
            EXPECT_EQ(stored->CompareWith(*before), 0);
            continue;
        }
        EXPECT_EQ(Changes(), saves + 1);
        EXPECT_EQ(stored->mName, c.name);
        EXPECT_EQ(stored->mMatchType, c.match);
        EXPECT_EQ(stored->mConnected, c.connected);
        EXPECT_EQ(pane->wirelessNetworkNameTextField()->lineEdit()->selectedText(), c.name);
        EXPECT_EQ(pane->wirelessNetworkMatchType()->indexOfSelectedItem(), c.match);
        EXPECT_EQ(pane->wirelessNetworkConnected()->indexOfSelectedItem(), c.connected ? 0 : 1);
    }
}

TEST_F(DevicePaneTest, TheNetworkPullDownOffersTheRememberedNetworksSortedOrNoneKnown)
{
    ASSERT_TRUE(Show(103));
    auto* pane = PaneOf<TWirelessNetworkTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    QVPopUpButton* networks = pane->wirelessNetworkPopupMenu();
    EXPECT_FALSE(networks->isHidden());
    const auto items = [&]
    {
        TestSupport::MenuDriver driver(networks->menu());
        networks->performClick(nullptr);
        std::vector<TestSupport::MenuDriver::Item> shown;
        if (RunMainLoopUntil([&] { return networks->menu()->isVisible(); }, 5))
            shown = driver.Items();
        driver.Close();
        return shown;
    };
    std::vector<TestSupport::MenuDriver::Item> none = items();
    // A pull-down shows its title on the button, not in the menu.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].title, TWirelessNetworkTriggerEditor::kNoneKnown);
    EXPECT_FALSE(none[0].enabled);

    mNetworks->remembered = {u"zeta"_qs, u"Alpha & Co"_qs, u"beta"_qs};
    std::vector<TestSupport::MenuDriver::Item> known = items();
    ASSERT_EQ(known.size(), 3u) << "the rebuilt menu keeps nothing of the last one";
    EXPECT_EQ(known[0].title, QVMenuItem::LiteralTitle(u"Alpha & Co"_qs)) << "shown as named";
    EXPECT_EQ(known[1].title, u"beta"_qs);
    EXPECT_EQ(known[2].title, u"zeta"_qs);
    EXPECT_TRUE(known[0].enabled);
    ASSERT_TRUE(Choose(networks, u"beta"_qs));
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(pane->wirelessNetworkNameTextField()->stringValue(), u"beta"_qs);
    EXPECT_EQ(Stored<TWirelessNetworkTrigger>(103)->mName, u"beta"_qs);
    EXPECT_EQ(Stored<TWirelessNetworkTrigger>(103)->mMatchType, kWirelessNetworkMatchNameContains);

    for (const auto& [choice, hidden] : {std::pair{"Network BSSID is", true}, std::pair{"Any Wi-Fi network", true},
                                         std::pair{"Network name is", false}})
    {
        ASSERT_TRUE(Choose(pane->wirelessNetworkMatchType(), QString::fromUtf8(choice)));
        EXPECT_EQ(networks->isHidden(), hidden) << choice;
    }
}

TEST_F(DevicePaneTest, TheWiFiListenerStopsWithTheRowAndHoldsThePaneWeakly)
{
    ASSERT_TRUE(Show(103));
    QPointer<TWirelessNetworkTriggerEditor> pane = PaneOf<TWirelessNetworkTriggerEditor>(0);
    ASSERT_TRUE(pane);
    ASSERT_TRUE(Focus(pane->wirelessNetworkNameTextField()));
    pane->entryWasRemoved();
    EXPECT_EQ(pane->wirelessNetworkToken(), 0);
    ASSERT_TRUE(Networks({Entry("Home", "aa:aa:aa:aa:aa:01"), Entry("Guest", "dd:dd:dd:dd:dd:04")}));
    EXPECT_EQ(Changes(), 0);

    // A pane deleted while its listener stands is never called.
    std::unique_ptr<TriggerEditorProtocol> loose = TriggerEditorRegistry::Create(u"TWirelessNetworkTriggerEditor"_qs);
    loose->setTrigger(*Macro(103)->GetTriggerList().front());
    loose.reset();
    ASSERT_TRUE(Networks({Entry("Home", "aa:aa:aa:aa:aa:01")}));
}
} // namespace TDeviceTriggerEditorTests
