#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "MFramework/ClipboardTarget.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Defines/QVPreferences.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using namespace Platform;

namespace ClipboardHistoryTests
{

// A whole PNG of one pixel, so that it decodes to an image.
const QByteArray kPng =
    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                        "0000000d49444154789c63105030f80f00020401608dbcbb710000000049454e44ae426082");

// The system clipboard in memory, changed by "another application" writing to it directly.
class ClipboardHistoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        mPasteboard = std::make_shared<MemoryPasteboard>();
        ASSERT_TRUE(mPasteboard->Write({{Utf8TextMimeType(), "there before"}}).ok());
        XPasteboard::Install(mPasteboard);
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification&) { ++mPosted; }, QStringLiteral("QV_SystemClipboardChanged"));
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification&) { ++mHistoryPosted; }, QStringLiteral("QV_ClipboardHistoryChanged"));
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        XPasteboard::Install(nullptr);
        QVPreferences::Remove(QVPreferences::kMaxClipboardHistoryID);
        // Later tests of the process count past clipboards from an empty history.
        XClipboardHistory::ResetForTesting();
    }

    // Another application copies `text`.
    std::shared_ptr<XClipboardDataSet> Copy(const QString& text)
    {
        EXPECT_TRUE(mPasteboard->Write({{Utf8TextMimeType(), text.toUtf8()}}).ok());
        XClipboardHistory::Sync();
        return XClipboardHistory::Get(0);
    }
    static QStringList Texts(int count)
    {
        QStringList texts;
        for (int i = 0; i < count; ++i)
        {
            const auto set = XClipboardHistory::Get(i);
            texts << (set ? set->PlainText().value_or(QStringLiteral("<no text>")) : QStringLiteral("<none>"));
        }
        return texts;
    }
    QString OnPasteboard() { return QString::fromUtf8(mPasteboard->Read(Utf8TextMimeType()).value()); }
    // The notifications posted since the last call: history changes, system clipboard changes.
    std::pair<int, int> Posted()
    {
        EXPECT_TRUE(TestSupport::DrainBus());
        std::pair<int, int> posted{mHistoryPosted, mPosted};
        mHistoryPosted = mPosted = 0;
        return posted;
    }

    std::shared_ptr<MemoryPasteboard> mPasteboard;
    int mPosted = 0;
    int mHistoryPosted = 0;
};

TEST_F(ClipboardHistoryTest, ReadsEachChangeAndAnnouncesIt)
{
    // A pasteboard newly installed is taken as it is, without an announcement.
    auto first = XClipboardHistory::Get(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->PlainText(), QStringLiteral("there before"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, 0);

    struct Case
    {
        const char* name;
        PasteboardContents contents;
        std::optional<QString> text; // else an image
    };
    const std::vector<Case> cases = {
        {"text", {{Utf8TextMimeType(), QStringLiteral("Grüße").toUtf8()}}, QStringLiteral("Grüße")},
        {"image", {{QStringLiteral("image/png"), kPng}}, std::nullopt},
        // The clipboard's own order decides.
        {"image before text",
         {{QStringLiteral("image/png"), kPng}, {Utf8TextMimeType(), "alt"}},
         std::nullopt},
        {"text before image",
         {{Utf8TextMimeType(), "caption"}, {QStringLiteral("image/png"), kPng}},
         QStringLiteral("caption")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int posted = mPosted;
        ASSERT_TRUE(mPasteboard->Write(c.contents).ok());
        // The executor's sync after an action sees it; a read through the trigger clipboard too.
        XClipboardHistory::Sync();
        auto set = TriggerClipboard::GetClipboardDataSet(true);
        ASSERT_TRUE(set);
        EXPECT_EQ(set, XClipboardHistory::Get(0));
        EXPECT_EQ(set->PlainText(), c.text);
        EXPECT_EQ(set->HasImage(), !c.text);
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(mPosted, posted + 1);
    }

    // A clipboard of kinds a data set cannot hold changes nothing in the history but is a change.
    const auto before = XClipboardHistory::Get(0);
    ASSERT_TRUE(mPasteboard->Write({{QStringLiteral("text/html"), "<b>x</b>"}}).ok());
    EXPECT_EQ(XClipboardHistory::Get(0), before);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, int(cases.size()) + 1);
}

TEST_F(ClipboardHistoryTest, WhatTheEnginePlacesGoesOnTheSystemClipboard)
{
    XClipboardHistory::Sync();
    ASSERT_TRUE(ClipboardTarget(ClipboardTarget::kSystemClipboard)
                    .WriteClipboardDataSet(true, QVStyledText::FromPlain(QStringLiteral("ours ✓")))
                    .ok());
    EXPECT_EQ(mPasteboard->Read(Utf8TextMimeType()).value(), QStringLiteral("ours ✓").toUtf8());
    const auto placed = XClipboardHistory::Get(0);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->PlainText(), QStringLiteral("ours ✓"));
    // Our own change is the set we placed, not a second entry read back.
    EXPECT_EQ(XClipboardHistory::Get(1)->PlainText(), QStringLiteral("there before"));

    auto image = QVImage::FromEncodedData(kPng);
    ASSERT_TRUE(image);
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*image), false);
    // An image set is one compressed TIFF; every placing names the engine as its source.
    EXPECT_EQ(mPasteboard->Types().value(),
              (QStringList{QStringLiteral("image/tiff"), QStringLiteral("org.nspasteboard.source")}));
    const auto tiff = QVImage::FromEncodedData(mPasteboard->Read(QStringLiteral("image/tiff")).value());
    ASSERT_TRUE(tiff);
    EXPECT_EQ(tiff->PixelSize(), image->PixelSize());
    EXPECT_EQ(tiff->PixelAt(0, 0), image->PixelAt(0, 0));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted, 2);
}

// The history looks when the pasteboard says it changed, so it keeps no timer to wake the engine
// while nothing happens (only the ones that save every 3 hours and shrink images): another application's copy is
// still read and announced, and so is the clipboard of a pasteboard installed later.
TEST_F(ClipboardHistoryTest, ChangesAreSeenWithoutPolling)
{
    TestSupport::ScopedTestClock clock;
    XClipboardHistory::Start();
    EXPECT_EQ(clock->ArmedTimerCount(), 2u);

    ASSERT_TRUE(mPasteboard->Write({{Utf8TextMimeType(), "copied elsewhere"}}).ok());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mPosted == 1; }, 5));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("copied elsewhere"));

    auto next = std::make_shared<MemoryPasteboard>();
    ASSERT_TRUE(next->Write({{Utf8TextMimeType(), "on the next one"}}).ok());
    XPasteboard::Install(next);
    // Taken as it is, unannounced.
    TestSupport::RunPendingEvents();
    ASSERT_TRUE(next->Write({{Utf8TextMimeType(), "copied there"}}).ok());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mPosted == 2; }, 5));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("copied there"));
    EXPECT_EQ(XClipboardHistory::Get(1)->PlainText(), QStringLiteral("on the next one"));
    XClipboardHistory::Stop();
}

// The history's quick read takes one representation; while the flavour window is open it reads
// every type, so the window learns a copy's types and the ticked ones stay out of what is kept.
TEST_F(ClipboardHistoryTest, WhileTheFlavourWindowIsOpenEveryTypeIsReadAndTheTickedOnesLeftOut)
{
    const PasteboardContents copy = {{Utf8TextMimeType(), "probe"},
                                     {QStringLiteral("application/x-qv-one"), "one"},
                                     {QStringLiteral("application/x-qv-two"), "two"}};
    // Closed: the quick read keeps the text alone.
    ASSERT_TRUE(mPasteboard->Write(copy).ok());
    XClipboardHistory::Sync();
    ASSERT_TRUE(XClipboardHistory::Get(0));
    EXPECT_FALSE(XClipboardHistory::Get(0)->GetFlavorData(QStringLiteral("application/x-qv-one")));

    bool tracking = true;
    std::optional<std::set<QString>> skipped;
    QStringList delivered;
    XClipboardDataSet::SetFlavorDebugHooks({[&] { return tracking; }, [&] { return skipped; },
                                            [&](const QStringList& types)
                                            {
                                                delivered = types;
                                                tracking = false;
                                                skipped = std::set<QString>{QStringLiteral("application/x-qv-one")};
                                            }});
    // Waiting for a copy: its types are delivered and all of it is kept.
    ASSERT_TRUE(mPasteboard->Write(copy).ok());
    XClipboardHistory::Sync();
    for (const char* type : {"application/x-qv-one", "application/x-qv-two"})
        EXPECT_TRUE(delivered.contains(QString::fromLatin1(type))) << type << ": " << delivered.join(u',').toStdString();
    ASSERT_TRUE(XClipboardHistory::Get(0));
    EXPECT_EQ(XClipboardHistory::Get(0)->GetFlavorData(QStringLiteral("application/x-qv-two")), QByteArray("two"));

    // Adjusting: the ticked type is left out of the next copy.
    ASSERT_TRUE(mPasteboard->Write({{Utf8TextMimeType(), "again"}, copy[1], copy[2]}).ok());
    XClipboardHistory::Sync();
    XClipboardDataSet::SetFlavorDebugHooks({});
    const auto again = XClipboardHistory::Get(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PlainText(), QStringLiteral("again"));
    EXPECT_FALSE(again->GetFlavorData(QStringLiteral("application/x-qv-one")));
    EXPECT_EQ(again->GetFlavorData(QStringLiteral("application/x-qv-two")), QByteArray("two"));
}

TEST_F(ClipboardHistoryTest, EachClipboardIsKeptOnceWithItsMarksWithinTheLimit)
{
    const auto a = Copy(QStringLiteral("keep A"));
    const int count = XClipboardHistory::Count();
    // The same text again replaces its entry at the front.
    Copy(QStringLiteral("keep A"));
    EXPECT_EQ(XClipboardHistory::Count(), count);
    EXPECT_NE(Texts(2).last(), QStringLiteral("keep A"));

    XClipboardHistory::SetFavorite(a, true);
    Copy(QStringLiteral("keep B"));
    Copy(QStringLiteral("keep A"));
    EXPECT_EQ(Texts(2), (QStringList{"keep A", "keep B"}));
    EXPECT_TRUE(XClipboardHistory::IsFavorite(0));
    EXPECT_FALSE(XClipboardHistory::IsFavorite(1));

    // Favourites neither count against the limit nor leave by trimming.
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(3));
    for (const char* text : {"keep C", "keep D", "keep E"})
        Copy(QString::fromUtf8(text));
    EXPECT_EQ(XClipboardHistory::Count(), 4);
    EXPECT_EQ(Texts(4), (QStringList{"keep E", "keep D", "keep C", "keep A"}));
    EXPECT_EQ(XClipboardHistory::IndexOfClip(a), 3);
    XClipboardHistory::SetFavorite(a, false);

    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(5000));
    EXPECT_EQ(XClipboardHistory::GetMaxClipboardHistory(), 999);
}

TEST_F(ClipboardHistoryTest, ConcealedClipboardsLeaveAtTheirPositionUnlessFavourites)
{
    const auto concealed = [](const char* text)
    {
        auto set = XClipboardDataSet::MakeShared(QString::fromUtf8(text));
        set->SetConcealed(true);
        return set;
    };
    const auto secret = concealed("secret one");
    const auto kept = concealed("secret kept");
    XClipboardHistory::PlaceInClipboard(secret, false);
    XClipboardHistory::PlaceInClipboard(kept, false);
    XClipboardHistory::SetFavorite(kept, true);
    for (int i = 0; i < 8; ++i)
        Copy(QStringLiteral("after secret %1").arg(i));
    EXPECT_EQ(XClipboardHistory::IndexOfClip(secret), 9);
    Copy(QStringLiteral("pushes it to 10"));
    EXPECT_EQ(XClipboardHistory::IndexOfClip(secret), -1);
    EXPECT_EQ(XClipboardHistory::IndexOfClip(kept), 9);
    XClipboardHistory::SetFavorite(kept, false);
}

// Each case starts from six fresh entries, newest "n5" at 0.
TEST_F(ClipboardHistoryTest, DeletingAndMovingAnnounceWhatChanged)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QStringList front;    // entries 0 … 3 afterwards
        std::pair<int, int> posted;
    };
    const std::vector<Case> cases = {
        {"delete the current", [] { XClipboardHistory::Delete(0); }, {"n4", "n3", "n2", "n1"}, {1, 1}},
        {"delete an older one", [] { XClipboardHistory::Delete(5); }, {"n5", "n4", "n3", "n2"}, {1, 0}},
        {"move the current back", [] { XClipboardHistory::Relocate(0, 2); }, {"n4", "n3", "n5", "n2"}, {1, 1}},
        {"move among older ones", [] { XClipboardHistory::Relocate(3, 1); }, {"n5", "n2", "n4", "n3"}, {1, 0}},
        {"two changes in one batch",
         []
         {
             XClipboardHistory::CoalesceNotifications();
             XClipboardHistory::Delete(3);
             XClipboardHistory::Delete(0);
             XClipboardHistory::ReleaseNotifications();
         },
         {"n4", "n3", "n1", "n0"},
         {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 6; ++i)
            Copy(QStringLiteral("n%1").arg(i));
        Posted();
        c.change();
        EXPECT_EQ(Texts(4), c.front);
        EXPECT_EQ(OnPasteboard(), c.front.front());
        EXPECT_EQ(Posted(), c.posted);
        // Our own placing is not read back as another change.
        XClipboardHistory::Sync();
        EXPECT_EQ(Posted(), std::make_pair(0, 0));
        // The next case's entries must not match these.
        for (int i = 0; i < 6; ++i)
            if (auto old = XClipboardDataSet::MakeShared(QStringLiteral("n%1").arg(i));
                XClipboardHistory::IndexOfClip(old) >= 0)
                XClipboardHistory::Delete(old);
    }

    // The only entry stays.
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(1));
    Copy(QStringLiteral("alone"));
    ASSERT_EQ(XClipboardHistory::Count(), 1);
    XClipboardHistory::Delete(0);
    EXPECT_EQ(XClipboardHistory::Count(), 1);
    EXPECT_EQ(Texts(1), QStringList{"alone"});
}

TEST_F(ClipboardHistoryTest, WithTheHistoryOffOnlyTheCurrentClipboardIsServed)
{
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(0));
    Copy(QStringLiteral("current while off"));
    EXPECT_EQ(XClipboardHistory::Count(), 1);
    ASSERT_TRUE(XClipboardHistory::Get(0));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("current while off"));
    EXPECT_FALSE(XClipboardHistory::Get(1));
    // Read once while the clipboard stays; again once it changed.
    EXPECT_EQ(XClipboardHistory::Get(0), XClipboardHistory::Get(0));
    const auto before = XClipboardHistory::Get(0);
    Copy(QStringLiteral("changed while off"));
    EXPECT_NE(XClipboardHistory::Get(0), before);
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("changed while off"));
    // What the engine places is served as placed.
    const auto placed = XClipboardDataSet::MakeShared(QStringLiteral("placed while off"));
    XClipboardHistory::PlaceInClipboard(placed, false);
    EXPECT_EQ(XClipboardHistory::Get(0), placed);
    EXPECT_EQ(OnPasteboard(), QStringLiteral("placed while off"));
    // A clipboard with nothing to read gives the text that says so.
    ASSERT_TRUE(mPasteboard->Write({}).ok());
    XClipboardHistory::Sync();
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("No Current System Clipboard"));
}

// Asking the history for an entry starts it when the engine has not: its save and image timers
// run from then on, and a later Start changes nothing.
TEST_F(ClipboardHistoryTest, TheFirstUseStartsTheHistory)
{
    TestSupport::ScopedTestClock clock;
    EXPECT_EQ(clock->ArmedTimerCount(), 0u);
    EXPECT_EQ(XClipboardHistory::Count(), 1);
    EXPECT_EQ(clock->ArmedTimerCount(), 2u);
    XClipboardHistory::Start();
    EXPECT_EQ(clock->ArmedTimerCount(), 2u);
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("there before"));
    XClipboardHistory::Stop();
}

TEST_F(ClipboardHistoryTest, MergingJoinsTextsOrStacksTheirImages)
{
    const std::vector<std::shared_ptr<XClipboardDataSet>> sets = {XClipboardDataSet::MakeShared(QStringLiteral("one")),
                                                                  XClipboardDataSet::MakeShared(QStringLiteral("two")),
                                                                  XClipboardDataSet::MakeShared(QStringLiteral("three"))};
    ASSERT_TRUE(XClipboardHistory::MergeClipboardsToSystemClipboard(sets, true, false, QStringLiteral("\n")));
    EXPECT_EQ(OnPasteboard(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("one\ntwo\nthree"));

    // Images stack downwards when the separator holds a line feed, else side by side.
    const auto image = XClipboardDataSet::MakeShared(*QVImage::FromEncodedData(kPng));
    for (const auto& [separator, size] : {std::pair{QStringLiteral("\n"), QSize(1, 3)}, std::pair{QStringLiteral(", "), QSize(3, 1)}})
    {
        ASSERT_TRUE(XClipboardHistory::MergeClipboardsToSystemClipboard({image, sets[0], image, image}, false, true, separator));
        const auto stacked = XClipboardHistory::Get(0)->ImageOrAttributedStringImage();
        ASSERT_TRUE(stacked);
        EXPECT_EQ(stacked->PixelSize(), size);
    }
    EXPECT_FALSE(XClipboardHistory::MergeClipboardsToSystemClipboard(sets, false, true, QStringLiteral("\n")));

    EXPECT_FALSE(XClipboardHistory::MergeClipboardsToSystemClipboard({XClipboardDataSet::MakeShared(*QVImage::FromEncodedData(kPng))},
                                                                     true, false, QStringLiteral("\n")));
}

TEST_F(ClipboardHistoryTest, TransferMarksFollowTheSendingOutcome)
{
    const auto set = Copy(QStringLiteral("to send"));
    XClipboardHistory::Send(set, QStringLiteral("Desk"));
    EXPECT_TRUE(XClipboardHistory::AllSenders().contains(QStringLiteral("Desk")));
    EXPECT_TRUE(XClipboardHistory::IsSending(0));
    ASSERT_EQ(XClipboardHistory::GetSending(QStringLiteral("Desk")).size(), 1);
    EXPECT_TRUE(XClipboardHistory::IsSendingNow(0));
    // Asked again without an outcome: the same clipboards.
    EXPECT_EQ(XClipboardHistory::GetSending(QStringLiteral("Desk")).size(), 1);

    XClipboardHistory::SendingAbandonded(QStringLiteral("Desk"));
    EXPECT_TRUE(XClipboardHistory::IsSendingFailed(0));
    EXPECT_FALSE(XClipboardHistory::IsSent(0));
    EXPECT_FALSE(XClipboardHistory::IsSending(0));

    XClipboardHistory::Send(set, QStringLiteral("Desk"));
    XClipboardHistory::GetSending(QStringLiteral("Desk"));
    XClipboardHistory::SendingSuccess(QStringLiteral("Desk"));
    EXPECT_FALSE(XClipboardHistory::IsSendingFailed(0));
    EXPECT_TRUE(XClipboardHistory::IsSent(0));
    EXPECT_EQ(XClipboardHistory::IsSent(set), std::set<QString>{QStringLiteral("Desk")});
    EXPECT_FALSE(XClipboardHistory::AllSenders().contains(QStringLiteral("Desk")));

    // A clipboard waiting to be sent outlives the limit.
    XClipboardHistory::Send(set, QStringLiteral("Laptop"));
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(1));
    Copy(QStringLiteral("after sending"));
    EXPECT_EQ(XClipboardHistory::IndexOfClip(set), 1);
    XClipboardHistory::GetSending(QStringLiteral("Laptop"));
    XClipboardHistory::SendingAbandonded(QStringLiteral("Laptop"));
}

// Tall images get their small copy shrunk in the background, newest first, some seconds after
// the history starts.
TEST_F(ClipboardHistoryTest, TallImagesAreShrunkForTheListInTheBackground)
{
    QImage tall(20, 600, QImage::Format_ARGB32);
    tall.fill(Qt::blue);
    const auto set = XClipboardDataSet::MakeShared(*QVImage::FromQImage(tall));
    // Placing starts the history, and with it the timer that shrinks images.
    TestSupport::ScopedTestClock clock;
    XClipboardHistory::PlaceInClipboard(set, false);
    XClipboardHistory::Start();
    const auto smallHeight = [&](const std::shared_ptr<XClipboardDataSet>& of = nullptr)
    {
        QSizeF full;
        std::optional<QVImage> small;
        bool needsShrink = false;
        (of ? of : set)->HasImage(full, small, needsShrink);
        return needsShrink || !small ? 0 : small->PixelSize().height();
    };
    const size_t timersWhileLooking = clock->ArmedTimerCount();
    clock.Advance(11.2);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return smallHeight() > 0; }, 5));
    EXPECT_EQ(smallHeight(), 150);

    // With nothing left to shrink the timer waits for the history to change, so an idle engine
    // is not woken every 11.1 seconds; a new image is shrunk as soon after it came as before.
    clock.Advance(1.2);
    EXPECT_EQ(clock->ArmedTimerCount(), timersWhileLooking - 1);
    clock.Advance(600);
    const auto second = XClipboardDataSet::MakeShared(*QVImage::FromQImage(tall));
    XClipboardHistory::PlaceInClipboard(second, false);
    EXPECT_EQ(clock->ArmedTimerCount(), timersWhileLooking);
    clock.Advance(11.2);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return smallHeight(second) > 0; }, 5));
    XClipboardHistory::Stop();
}

} // namespace ClipboardHistoryTests
