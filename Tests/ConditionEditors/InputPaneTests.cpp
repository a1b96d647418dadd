// The path, disk, typed-string, mouse-button, key and USB device panes: every control written
// from one handler, tags turned into their values, and the USB name learned only while the user
// waits for it.
#include "ConditionPaneTest.h"

#include "ConditionEditors/CModifiersConditionEditor.h"
#include "ConditionEditors/InputConditionEditors.h"
#include "HIFramework/QVButton.h"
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

    // Another window in front: the pane's window is not the key window, nothing.
    {
        QVWindow other(QRectF(300, 300, 200, 100));
        other.show();
        ASSERT_TRUE(TestSupport::ActivateForTest(&other));
        pane->notificationsUSBDeviceChange(QVariantMap{{u"Name"_qs, u"Behind"_qs}});
        EXPECT_EQ(mRow.saves, 1);
    }
    ASSERT_TRUE(TestSupport::ActivateForTest(mWindow.get()));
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

namespace InputPaneTests
{
class ModifiersPane : public ConditionPaneTest
{
protected:
    // Clicks the box of `bit` in the row as a user does.
    static void Click(ModifiersController* row, uint32_t bit)
    {
        for (QVButton* box : row->buttonViews())
            if (uint32_t(box->tag()) == bit)
                QTest::mouseClick(box->button(), Qt::LeftButton);
    }
};

TEST_F(ModifiersPane, AModifierIsNeverRequiredBothDownAndUp)
{
    constexpr uint32_t command = 0x100, shift = 0x200, option = 0x800;
    CModifiersCondition modifiers;
    modifiers.mModifiersDown = 0;
    modifiers.mModifiersUp = command | option;
    auto* pane = Open<CModifiersConditionEditor>(modifiers);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, nullptr);
    struct Case
    {
        const char* what;
        bool downRow;
        uint32_t bit;
        uint32_t down;
        uint32_t up;
    };
    const Case cases[] = {
        {"command on in the down row: off in the up row", true, command, command, option},
        {"shift on in the down row: the up row keeps option", true, shift, command | shift, option},
        {"option on in the down row", true, option, command | shift | option, 0},
        {"command on in the up row: off in the down row", false, command, shift | option, command},
        {"shift off in the down row: only its own row", true, shift, option, command},
    };
    int saves = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Click(c.downRow ? pane->downController() : pane->upController(), c.bit);
        EXPECT_EQ(mRow.saves, ++saves) << "one save for both masks";
        ASSERT_NE(Stored<CModifiersCondition>(), nullptr);
        EXPECT_EQ(Stored<CModifiersCondition>()->mModifiersDown, c.down);
        EXPECT_EQ(Stored<CModifiersCondition>()->mModifiersUp, c.up);
        EXPECT_EQ(pane->downController()->modifierBits(), c.down);
        EXPECT_EQ(pane->upController()->modifierBits(), c.up);
    }
}
} // namespace InputPaneTests
