// The switcher's send sheet: the send button shows it with the destinations every selected
// clipboard is being sent to, a selection change or a reload cancels it, and sending queues the
// selected clipboards for the chosen destination.
#include <gtest/gtest.h>

#include <QTest>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "ClipboardTransfer/ClipboardDestinations.h"
#include "Defines/QVPreferences.h"
#include "UITestSupport.h"

namespace
{
class SwitcherSend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QVPreferences::Remove(QVPreferences::kClipboardDestinationsID);
        QVPreferences::Remove(QVPreferences::kLastSentClipboardDestinationID);
        mBrowser = std::make_shared<SimulatedServiceBrowser>();
        ServiceBrowser::Install(mBrowser);
        ClipboardDestinations::Start();
        for (const QString& name : {u"Attic"_qs, u"Kitchen"_qs})
        {
            const FoundService service{name, QString::fromLatin1(kSecureClipboardServiceType), u"local"_qs, 1, 0};
            mBrowser->Find(service);
            mBrowser->AnswerResolved(service, name.toLower() + u".local"_qs, 4491);
        }
    }
    void TearDown() override
    {
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
        ClipboardDestinations::Stop();
        ServiceBrowser::Install(nullptr);
    }
    static ClipboardSwitcherWindowController* Open()
    {
        EXPECT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false).ok());
        return ClipboardSwitcherWindowController::Current();
    }
    static bool Shown(SendClipboardSheet* sheet)
    {
        return TestSupport::RunMainLoopUntil([&] { return sheet && sheet->sheet() && sheet->sheet()->isVisible(); });
    }
    // The destination rows' texts, row 1 on.
    static QStringList Rows(SendClipboardSheet* sheet)
    {
        QStringList texts;
        for (qint64 i = 1; sheet->nameFieldForIndex(i); ++i)
            texts << sheet->nameFieldForIndex(i)->stringValue();
        return texts;
    }

    std::shared_ptr<SimulatedServiceBrowser> mBrowser;
};

TEST_F(SwitcherSend, OnlyDestinationsEveryClipboardIsSentToAreMarked)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    // "two" is being sent to the attic and the kitchen, "one" to the kitchen only.
    XClipboardHistory::Send(XClipboardHistory::Get(0), u"Attic"_qs);
    XClipboardHistory::Send(XClipboardHistory::Get(0), u"Kitchen"_qs);
    XClipboardHistory::Send(XClipboardHistory::Get(1), u"Kitchen"_qs);
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ViewList* list = panel->clipboardViewList();
    list->setSelectedViews(list->visibleSubviews());
    panel->doSendAction(nullptr);
    QPointer<SendClipboardSheet> sheet = panel->sendClipboardSheet();
    ASSERT_TRUE(Shown(sheet));
    const QString sending = SendClipboardSheet::SendingMarker();
    EXPECT_EQ(Rows(sheet), (QStringList{u"Attic"_qs, u"Kitchen ("_qs + sending + u')'}));

    // A selection change cancels it.
    list->setSingleSelectedView(list->visibleSubviews().value(0));
    EXPECT_EQ(panel->sendClipboardSheet(), nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !sheet || !sheet->sheet()->isVisible(); }));
}

TEST_F(SwitcherSend, SendingQueuesTheSelectedClipboardsAndAReloadCancelsTheSheet)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ViewList* list = panel->clipboardViewList();
    list->setSelectedViews({list->visibleSubviews().value(0), list->visibleSubviews().value(2)});
    panel->doSendAction(nullptr);
    QPointer<SendClipboardSheet> sheet = panel->sendClipboardSheet();
    ASSERT_TRUE(Shown(sheet));
    QTest::mouseDClick(sheet->nameFieldForIndex(2), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !sheet || !sheet->sheet()->isVisible(); }));
    EXPECT_EQ(panel->sendClipboardSheet(), nullptr);
    const auto sendingTo = [](int index) {
        return XClipboardHistory::IsSending(XClipboardHistory::Get(index)).value_or(std::set<QString>());
    };
    EXPECT_EQ(sendingTo(0), std::set<QString>{u"Kitchen"_qs});
    EXPECT_EQ(sendingTo(1), std::set<QString>());
    EXPECT_EQ(sendingTo(2), std::set<QString>{u"Kitchen"_qs});

    // Open again, a new copy reloads the list and the sheet goes.
    panel->doSendAction(nullptr);
    sheet = panel->sendClipboardSheet();
    ASSERT_TRUE(Shown(sheet));
    history.Copy(u"four"_qs);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->sendClipboardSheet() == nullptr; }));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !sheet || !sheet->sheet()->isVisible(); }));
}
} // namespace
