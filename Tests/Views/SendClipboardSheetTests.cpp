// The send-clipboard sheet as the user meets it: shown on a window with the destination table
// of the clipboard transfer (its network side simulated), clicked and typed into with QTest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Views/SendClipboardSheet.h"
#include "XCAF/XPropertyList.h"

namespace
{

class RecordingDelegate : public SendClipboardViewDelegate
{
public:
    void sendClipboardSheetSend(const QString& name) override { calls << QStringLiteral("send ") + name; }
    void sendClipboardSheetDidClose() override { calls << QStringLiteral("closed"); }
    QStringList calls;
};

class SendSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVPreferences::Remove(QVPreferences::kClipboardDestinationsID);
        QVPreferences::Remove(QVPreferences::kLastSentClipboardDestinationID);
        mBrowser = std::make_shared<SimulatedServiceBrowser>();
        ServiceBrowser::Install(mBrowser);
        ClipboardDestinations::Start();
        mParent = std::make_unique<QVWindow>(QRectF(100, 100, 500, 400));
        ASSERT_TRUE(TestSupport::ActivateForTest(mParent.get()));
    }
    void TearDown() override
    {
        if (mSheet && mSheet->sheet() && mSheet->sheet()->isVisible())
            mSheet->cancel(nullptr);
        ClipboardDestinations::Stop();
        ServiceBrowser::Install(nullptr);
    }

    // A destination found on the network (secure: through the HTTPS type).
    void Found(const QString& name, bool secure)
    {
        const FoundService service{name, QString::fromLatin1(secure ? kSecureClipboardServiceType : kClipboardServiceType),
                                   QStringLiteral("local"), 1, 0};
        mBrowser->Find(service);
        mBrowser->AnswerResolved(service, name.toLower() + QStringLiteral(".local"), secure ? 4491 : 4490);
    }

    ::testing::AssertionResult Show(const QSet<QString>& sending = {}, const QSet<QString>& sent = {})
    {
        mSheet = SendClipboardSheet::newControllerWithDelegate(&mDelegate, sending, sent);
        if (!mSheet)
            return ::testing::AssertionFailure() << "no sheet";
        mSheet->beginSheet(mParent.get(), [this](int code) { mCodes.push_back(code); });
        if (!TestSupport::RunMainLoopUntil([&] { return mSheet->sheet()->isVisible(); }, 5))
            return ::testing::AssertionFailure() << "the sheet never showed";
        return ::testing::AssertionSuccess();
    }

    // The rows as shown: name texts from row 1 on, and the row whose marker shows the pointer.
    QStringList RowTexts() const
    {
        QStringList texts;
        for (qint64 i = 1; mSheet->nameFieldForIndex(i); ++i)
            texts << mSheet->nameFieldForIndex(i)->stringValue();
        return texts;
    }
    QList<qint64> MarkedRows() const
    {
        QList<qint64> marked;
        for (qint64 i = 0; mSheet->indicatorFieldForIndex(i); ++i)
            if (!mSheet->indicatorFieldForIndex(i)->stringValue().isEmpty())
                marked << i;
        return marked;
    }
    bool Ended() { return TestSupport::RunMainLoopUntil([&] { return !mCodes.empty(); }, 5); }

    std::shared_ptr<SimulatedServiceBrowser> mBrowser;
    std::unique_ptr<QVWindow> mParent;
    RecordingDelegate mDelegate;
    QPointer<SendClipboardSheet> mSheet;
    std::vector<int> mCodes;
};

TEST_F(SendSheet, WithoutDestinationsOnlyTheHostRowShowsSelected)
{
    ASSERT_TRUE(Show());
    EXPECT_TRUE(RowTexts().isEmpty());
    EXPECT_EQ(mSheet->selection(), 0);
    EXPECT_EQ(MarkedRows(), QList<qint64>{0});
    EXPECT_EQ(mSheet->indicatorFieldForIndex(0)->stringValue(), SendClipboardSheet::PointerMarker());
    EXPECT_FALSE(SendClipboardSheet::PointerMarker().isEmpty());
    EXPECT_FALSE(mSheet->sendButton()->isEnabled());
    EXPECT_EQ(mSheet->secureButton()->state(), 1);
    // The sheet ends 10 points under its Send button, which moved up into the missing rows.
    const QRectF send = mSheet->sendButton()->frame();
    EXPECT_EQ(mSheet->sheet()->height(), int(send.y() + send.height() + 10));
    EXPECT_LT(mSheet->field3()->frame().y(), mSheet->field2()->frame().y());
}

TEST_F(SendSheet, RowsFollowTheStandardOrderAndTheLastDestinationIsPreselected)
{
    for (const char* name : {"Studio 10", "attic", "Studio 9", "Kitchen"})
        Found(QString::fromUtf8(name), true);
    QVPreferences::Set(QVPreferences::kLastSentClipboardDestinationID, QStringLiteral("Studio 9"));
    ASSERT_TRUE(Show());
    EXPECT_EQ(RowTexts(), (QStringList{QStringLiteral("attic"), QStringLiteral("Kitchen"), QStringLiteral("Studio 9"),
                                       QStringLiteral("Studio 10")}));
    EXPECT_EQ(mSheet->selection(), 3);
    EXPECT_EQ(MarkedRows(), QList<qint64>{3});
    // Rows sit one spacing apart, and the host row comes after the last.
    const double spacing = mSheet->field2()->frame().y() - mSheet->field1()->frame().y();
    for (qint64 i = 1; i <= 4; ++i)
        EXPECT_EQ(mSheet->nameFieldForIndex(i)->frame().y(), mSheet->field1()->frame().y() + double(i - 1) * spacing);
    EXPECT_GT(mSheet->field3()->frame().y(), mSheet->nameFieldForIndex(4)->frame().y());
    EXPECT_TRUE(mSheet->sendButton()->isEnabled());
}

TEST_F(SendSheet, WithoutARememberedDestinationTheFirstRowIsSelected)
{
    Found(QStringLiteral("Studio"), true);
    Found(QStringLiteral("Attic"), true);
    QVPreferences::Set(QVPreferences::kLastSentClipboardDestinationID, QStringLiteral("Gone"));
    ASSERT_TRUE(Show());
    EXPECT_EQ(mSheet->selection(), 1);
    EXPECT_EQ(mSheet->nameForIndex(1), QStringLiteral("Attic"));
}

TEST_F(SendSheet, StatusesShowSendingSentAndInsecure)
{
    Found(QStringLiteral("Plain"), false);
    Found(QStringLiteral("PlainSending"), false);
    Found(QStringLiteral("Secure"), true);
    Found(QStringLiteral("SecureSending"), true);
    Found(QStringLiteral("SecureSent"), true);
    ASSERT_TRUE(Show({QStringLiteral("PlainSending"), QStringLiteral("SecureSending"), QStringLiteral("SecureSent")},
                     {QStringLiteral("SecureSent")}));
    const QString sending = SendClipboardSheet::SendingMarker();
    const QString sent = SendClipboardSheet::SentMarker();
    ASSERT_FALSE(sending.isEmpty());
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(RowTexts(), (QStringList{QStringLiteral("Plain (\u26A0)"), QStringLiteral("PlainSending (\u26A0 ") + sending + u')',
                                       QStringLiteral("Secure"), QStringLiteral("SecureSending (") + sending + u')',
                                       // Sending wins over sent.
                                       QStringLiteral("SecureSent (") + sending + u')'}));
}

TEST_F(SendSheet, TypedHostsEnableSendOnlyInTheAcceptedForm)
{
    Found(QStringLiteral("Studio"), true);
    ASSERT_TRUE(Show());
    const struct
    {
        const char* typed;
        bool enabled;
    } cases[] = {
        {"mac-mini.local", true}, {"10.0.1.2:4490", true}, {".local", false}, {"host-", false},
        {"host.:4490", false},   {"host:80", false},      {"host:0999", false}, {"host:", false},
        {"ho st", false},        {"host:12345", true},    {"<b>x</b>", false},
    };
    QLineEdit* edit = mSheet->field3()->lineEdit();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        // Typing selects the host row.
        EXPECT_EQ(mSheet->selection(), 0);
        EXPECT_EQ(mSheet->sendButton()->isEnabled(), c.enabled);
        EXPECT_EQ(SendClipboardSheet::IsAcceptableHost(QString::fromUtf8(c.typed)), c.enabled);
    }
}

TEST_F(SendSheet, ClickingARowSelectsItAndADoubleClickSendsToIt)
{
    Found(QStringLiteral("Attic"), true);
    Found(QStringLiteral("Kitchen"), true);
    Found(QStringLiteral("Studio"), true);
    ASSERT_TRUE(Show());
    QTest::mouseClick(mSheet->nameFieldForIndex(3), Qt::LeftButton);
    EXPECT_EQ(mSheet->selection(), 3);
    EXPECT_EQ(MarkedRows(), QList<qint64>{3});
    // The marker field is part of its row.
    QTest::mouseClick(mSheet->indicatorFieldForIndex(1), Qt::LeftButton);
    EXPECT_EQ(MarkedRows(), QList<qint64>{1});
    EXPECT_TRUE(mDelegate.calls.isEmpty());

    QTest::mouseDClick(mSheet->nameFieldForIndex(2), Qt::LeftButton);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(mCodes, std::vector<int>{SendClipboardSheet::kSentReturnCode});
    EXPECT_EQ(mDelegate.calls, (QStringList{QStringLiteral("send Kitchen"), QStringLiteral("closed")}));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kLastSentClipboardDestinationID), QStringLiteral("Kitchen"));
}

TEST_F(SendSheet, ReturnInTheHostFieldSendsToTheTypedHost)
{
    Found(QStringLiteral("Studio"), true);
    ASSERT_TRUE(Show());
    QLineEdit* edit = mSheet->field3()->lineEdit();
    // Nothing typed, another row selected: Return leaves the selection and sends to it.
    // With a bad host typed it sends nothing and stays.
    QTest::keyClicks(edit, QStringLiteral("host-"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(mCodes.empty());
    EXPECT_EQ(edit->text(), QStringLiteral("host-"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral(":8080"));
    mSheet->secureButton()->setState(0);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(mCodes, std::vector<int>{SendClipboardSheet::kSentReturnCode});
    EXPECT_EQ(mDelegate.calls, (QStringList{QStringLiteral("send host"), QStringLiteral("closed")}));
    const QVariantMap record = PlistDictionary(ClipboardDestinations::Destinations().value(QStringLiteral("host"))).value_or(QVariantMap());
    EXPECT_EQ(PlistInteger(record.value(QStringLiteral("port"))), 8080);
    EXPECT_FALSE(record.contains(QStringLiteral("ports")));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kLastSentClipboardDestinationID), QStringLiteral("host"));
}

TEST_F(SendSheet, ReturnWithAnEmptyHostSendsToTheSelectedRow)
{
    Found(QStringLiteral("Studio"), true);
    ASSERT_TRUE(Show());
    ASSERT_EQ(mSheet->selection(), 1);
    QTest::keyClick(mSheet->field3()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(mDelegate.calls, (QStringList{QStringLiteral("send Studio"), QStringLiteral("closed")}));
}

TEST_F(SendSheet, CancelTellsTheDelegateAndEndsWithItsCode)
{
    Found(QStringLiteral("Studio"), true);
    ASSERT_TRUE(Show());
    QTest::mouseClick(mSheet->cancelButton()->findChild<QWidget*>(), Qt::LeftButton);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(mCodes, std::vector<int>{SendClipboardSheet::kCancelledReturnCode});
    EXPECT_EQ(mDelegate.calls, QStringList{QStringLiteral("closed")});
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kLastSentClipboardDestinationID).isEmpty());
    // The controller lets go of itself once the sheet ended (deleted later: the click that
    // ended it came through a sent event, whose deferred deletions wait for an explicit flush).
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mSheet.isNull();
    }, 5));
}

} // namespace
