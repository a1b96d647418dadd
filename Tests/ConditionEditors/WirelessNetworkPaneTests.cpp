// The wireless network pane: the selection item's tag gives the match type (and, for any
// network, the connection), the pane slides between its compact and full heights, and the
// remembered networks fill the name.
#include "ConditionPaneTest.h"

#include <cmath>

#include "ConditionEditors/CWirelessNetworkConditionEditor.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/WirelessNetwork.h"
#include "Platform/Simulated/SimulatedWirelessNetworks.h"

using namespace ConditionPaneTesting;
using TestSupport::RunMainLoopUntil;

namespace WirelessNetworkPaneTests
{
class WirelessNetworkPane : public ConditionPaneTest
{
protected:
    void SetUp() override
    {
        ConditionPaneTest::SetUp();
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(mNetworks);
    }
    void TearDown() override
    {
        ConditionPaneTest::TearDown();
        Platform::WirelessNetworks::Install(nullptr);
        WirelessNetwork::ResetForTesting();
    }
    static int Height(const CWirelessNetworkConditionEditor* pane)
    {
        return int(std::lround(pane->view()->frame().height()));
    }
    // The titles the opened network menu lists.
    static QStringList Listed(QVPopUpButton* networks)
    {
        TestSupport::MenuDriver driver(networks->menu());
        networks->performClick(nullptr);
        QStringList shown;
        if (RunMainLoopUntil([&] { return networks->menu()->isVisible(); }, 5))
            for (const auto& item : driver.Items())
                shown << item.title + (item.enabled ? QString() : u" (disabled)"_qs);
        driver.Close();
        return shown;
    }
    std::shared_ptr<Platform::SimulatedWirelessNetworks> mNetworks =
        std::make_shared<Platform::SimulatedWirelessNetworks>();
};

TEST_F(WirelessNetworkPane, TheSelectionTagsSwitchBetweenTheCompactAndFullForms)
{
    CWirelessNetworkCondition network;
    network.mMatchType = kWirelessNetworkMatchAny;
    network.mNetworkName = u"Kept"_qs;
    auto* pane = Open<CWirelessNetworkConditionEditor>(network);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, nullptr) << "the compact form has nothing to type in";
    EXPECT_EQ(pane->selectionPopup()->selectedTag(), 10);
    const int full = CWirelessNetworkConditionEditor::FullHeight();
    const int compact = CWirelessNetworkConditionEditor::CompactHeight();
    EXPECT_LT(compact, full);
    EXPECT_EQ(Height(pane), compact);
    EXPECT_TRUE(pane->nameField()->isHidden());

    ASSERT_TRUE(Choose(pane->selectionPopup(), pane->selectionPopup()->itemTitles().value(1)));
    ASSERT_NE(Stored<CWirelessNetworkCondition>(), nullptr);
    EXPECT_EQ(Stored<CWirelessNetworkCondition>()->mMatchType, kWirelessNetworkMatchAny);
    EXPECT_EQ(Stored<CWirelessNetworkCondition>()->mKind, CWirelessNetworkCondition::kIsNotConnected);
    EXPECT_EQ(Stored<CWirelessNetworkCondition>()->mNetworkName, u"Kept"_qs);
    EXPECT_EQ(Height(pane), compact);

    // From any network to a BSSID: the full form, the name focused, the connection as chosen.
    ASSERT_TRUE(Choose(pane->selectionPopup(), pane->selectionPopup()->itemTitles().value(0)));
    ASSERT_TRUE(Choose(pane->selectionPopup(), pane->selectionPopup()->itemTitles().value(5)));
    EXPECT_EQ(pane->selectionPopup()->selectedTag(), 24);
    EXPECT_EQ(Height(pane), full);
    EXPECT_FALSE(pane->nameField()->isHidden());
    EXPECT_FALSE(pane->connectionPopup()->isHidden());
    EXPECT_TRUE(qvr::isOrOwnsFirstResponder(pane->nameField()));
    EXPECT_EQ(Stored<CWirelessNetworkCondition>()->mMatchType, kWirelessNetworkMatchBSSID);
    EXPECT_EQ(Stored<CWirelessNetworkCondition>()->mKind, CWirelessNetworkCondition::kIsConnected);
    EXPECT_EQ(mRow.saves, 3);

    // A pane filled for a named match starts full with the name as its focus.
    network.mMatchType = kWirelessNetworkMatchNameContains;
    EXPECT_EQ(pane->setCondition(&network), pane->nameField());
    EXPECT_EQ(Height(pane), full);
}

TEST_F(WirelessNetworkPane, TheNetworkMenuListsTheRememberedNetworksOnceEach)
{
    CWirelessNetworkCondition network;
    network.mNetworkName = u"typed"_qs;
    auto* pane = Open<CWirelessNetworkConditionEditor>(network);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Listed(pane->networksPopup()), QStringList{u"None Known (disabled)"_qs});
    mNetworks->remembered = {u"zeta"_qs, u"Alpha"_qs, u"beta"_qs};
    const QStringList expected{u"Alpha"_qs, u"beta"_qs, u"zeta"_qs};
    EXPECT_EQ(Listed(pane->networksPopup()), expected);
    EXPECT_EQ(Listed(pane->networksPopup()), expected) << "opened twice, nothing doubles";
    EXPECT_EQ(mRow.saves, 0);

    TestSupport::MenuDriver driver(pane->networksPopup()->menu());
    pane->networksPopup()->performClick(nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return pane->networksPopup()->menu()->isVisible(); }));
    ASSERT_TRUE(driver.Choose(u"beta"_qs));
    EXPECT_EQ(mRow.saves, 1);
    EXPECT_EQ(pane->nameField()->stringValue(), u"beta"_qs);
    ASSERT_NE(Stored<CWirelessNetworkCondition>(), nullptr);
    EXPECT_EQ(Stored<CWirelessNetworkCondition>()->mNetworkName, u"beta"_qs);
}
} // namespace WirelessNetworkPaneTests
