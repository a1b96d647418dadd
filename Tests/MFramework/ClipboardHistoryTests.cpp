#include <gtest/gtest.h>

#include "MFramework/ClipboardTarget.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using namespace Platform;

namespace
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
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        XPasteboard::Install(nullptr);
    }

    std::shared_ptr<MemoryPasteboard> mPasteboard;
    int mPosted = 0;
};

} // namespace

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
// while nothing happens: another application's copy is still read and announced, and so is the
// clipboard of a pasteboard installed later.
TEST_F(ClipboardHistoryTest, ChangesAreSeenWithoutPolling)
{
    TestSupport::ScopedTestClock clock;
    XClipboardHistory::Start();
    EXPECT_EQ(clock->ArmedTimerCount(), 0u);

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
