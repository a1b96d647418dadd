// The path, disk, typed-string, mouse-button, key and USB device panes: every control written
// from one handler, tags turned into their values, and the USB name learned only while the user
// waits for it.
#include "ConditionPaneTest.h"

#include "ConditionEditors/InputConditionEditors.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XNotificationCenter.h"

using namespace ConditionPaneTesting;
using TestSupport::RunMainLoopUntil;

namespace InputPaneTests
{
class InputPanes : public ConditionPaneTest
{
};

TEST_F(InputPanes, ThePathAndItsTestAreStoredTogether)
{
    CPathCondition path;
    path.mKind = CPathCondition::kFileExists;
    auto* pane = Open<CPathConditionEditor>(path);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, pane->pathField());
    Type(pane->pathField(), u"~/a"_qs, true);
    ASSERT_NE(Stored<CPathCondition>(), nullptr);
    EXPECT_EQ(Stored<CPathCondition>()->mPath, u"~/a"_qs);
    EXPECT_EQ(Stored<CPathCondition>()->mKind, CPathCondition::kFileExists);
    // Typed but not yet sent, then a kind chosen: both go in.
    pane->pathField()->lineEdit()->setText(u"~/b"_qs);
    ASSERT_TRUE(Choose(pane->kindPopup(), pane->kindPopup()->itemTitles().value(4)));
    EXPECT_EQ(Stored<CPathCondition>()->mKind, CPathCondition::kFolderExists);
    EXPECT_EQ(Stored<CPathCondition>()->mPath, u"~/b"_qs);
}

TEST_F(InputPanes, MouseButtonTagsAreTheButtonPlusOne)
{
    CMouseButtonCondition mouse;
    auto* pane = Open<CMouseButtonConditionEditor>(mouse);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, nullptr);
    EXPECT_EQ(pane->buttonPopup()->selectedTag(), 1);
    ASSERT_TRUE(Choose(pane->buttonPopup(), pane->buttonPopup()->itemTitles().value(1)));
    ASSERT_NE(Stored<CMouseButtonCondition>(), nullptr);
    EXPECT_EQ(pane->buttonPopup()->selectedTag(), 2);
    EXPECT_EQ(Stored<CMouseButtonCondition>()->mButton, 1u);
    EXPECT_TRUE(Stored<CMouseButtonCondition>()->mPressed);
}

TEST_F(InputPanes, TheKeyFieldRecordsTheKeyAloneAndTheKindSavesWithoutAKey)
{
    CKeyCondition key;
    auto* pane = Open<CKeyConditionEditor>(key);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, pane->keyView());
    EXPECT_EQ(pane->keyView()->includeModifiers(), HotKeyViewModifiers::kExclude);
    EXPECT_EQ(pane->keyView()->keyCode(), kNoKeyCode);
    ASSERT_TRUE(Choose(pane->kindPopup(), pane->kindPopup()->itemTitles().value(1)));
    ASSERT_NE(Stored<CKeyCondition>(), nullptr);
    EXPECT_EQ(Stored<CKeyCondition>()->mKind, CKeyCondition::kUp);
    EXPECT_EQ(Stored<CKeyCondition>()->mKeyCode, uint32_t(kNoKeyCode));

    // Without a condition the pane still offers its key field.
    CPathCondition other;
    EXPECT_EQ(pane->setCondition(&other), pane->keyView());
}

TEST_F(InputPanes, AUSBDeviceTeachesItsNameOnlyWhileTheUserWaitsForIt)
{
    CUSBDeviceCondition device;
    device.mSelection = CUSBDeviceCondition::kMatches;
    device.mDeviceName = u"Old"_qs;
    auto* pane = Open<CUSBDeviceConditionEditor>(device);
    ASSERT_NE(pane, nullptr);
    mWindow->makeFirstResponder(pane->nameField());
    ASSERT_TRUE(RunMainLoopUntil([&] { return qvr::isOrOwnsFirstResponder(pane->nameField()); }));

    for (const std::optional<QVariantMap>& info :
         {std::optional<QVariantMap>(), std::optional<QVariantMap>(QVariantMap{{u"Attached"_qs, true}}),
          std::optional<QVariantMap>(QVariantMap{{u"Name"_qs, QString()}}),
          std::optional<QVariantMap>(QVariantMap{{u"Name"_qs, u"\u0007"_qs}}),
          std::optional<QVariantMap>(QVariantMap{{u"Name"_qs, 42}})})
        pane->notificationsUSBDeviceChange(info);
    EXPECT_EQ(mRow.saves, 0) << "a notice that names nothing teaches nothing";

    // Through the notification centre, as the engine's watcher posts it: bounded, cleaned, Is.
    const QString longName = u"Key\nDrive "_qs + QString(300, u'x');
    XNotificationCenter::PostNotification(u"QV_USBDeviceChange"_qs,
                                          QVariantMap{{u"Name"_qs, longName}, {u"Attached"_qs, false}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return mRow.saves == 1; }));
    const QString learned = (u"KeyDrive "_qs + QString(300, u'x')).left(255);
    ASSERT_NE(Stored<CUSBDeviceCondition>(), nullptr);
    EXPECT_EQ(Stored<CUSBDeviceCondition>()->mDeviceName, learned);
    EXPECT_EQ(Stored<CUSBDeviceCondition>()->mSelection, CUSBDeviceCondition::kIs);
    EXPECT_EQ(pane->nameField()->lineEdit()->selectedText(), learned);
    EXPECT_EQ(pane->selectionPopup()->indexOfSelectedItem(), 0);

    // The focus in another control of the pane: nothing.
    mWindow->makeFirstResponder(pane->selectionPopup());
    pane->notificationsUSBDeviceChange(QVariantMap{{u"Name"_qs, u"Elsewhere"_qs}});
    EXPECT_EQ(mRow.saves, 1);
    // Collapsed: nothing.
    mWindow->makeFirstResponder(pane->nameField());
    mPane->view()->setHidden(true);
    pane->notificationsUSBDeviceChange(QVariantMap{{u"Name"_qs, u"Hidden"_qs}});
    EXPECT_EQ(mRow.saves, 1);
    EXPECT_EQ(Stored<CUSBDeviceCondition>()->mDeviceName, learned);
}
} // namespace InputPaneTests
