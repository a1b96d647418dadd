// Inserting text by typing and by pasting, as the input simulation sees it: each unit's
// keystrokes on the layout in use (dead-key pairs with the dead-key delay), the Option-Return
// placeholder, Unicode events for what the layout cannot type or when the preference asks, the
// left-arrow form and the paste through the clipboard.
#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "MFramework/InsertText.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "RemoteControlFixture.h"
#include "UnheardKeyboardLayout.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

namespace
{

using Strings = QStringList;

class InsertTextTest : public RemoteControlTest
{
protected:
    void UseLayout(const QString& name)
    {
        auto layout = Platform::FixedKeyboardLayout::Compile(name);
        ASSERT_TRUE(layout) << layout.error().toStdString();
        Platform::KeyboardLayout::Install(*layout);
        SystemDefinedKeys::ResetForTesting();
    }
    void TearDown() override
    {
        QVPreferences::SetBoolean(QVPreferences::kForceInsertTextByTypingToUseUnicodeID, false);
        InsertText::ResetForTesting();
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        RemoteControlTest::TearDown();
    }
    bool Run(InsertText& job, double seconds = 5)
    {
        mDelayKinds.clear();
        // The first key goes from inside DoAction: the delays read before any event are the
        // job's own, and the first key's delay is read once the key has been posted.
        mReadAtStart = 0;
        const qsizetype before = mSink->Descriptions().size();
        UCGRemoteControl::SetDelayHook(
            [this, before](int32_t kind, const QUuid&)
            {
                mDelayKinds.push_back(kind);
                if (mSink->Descriptions().size() == before)
                    mReadAtStart = mDelayKinds.size();
                return DelayOf(kind);
            });
        job.DoAction();
        return Drive([&] { return job.IsActionCompleted(); }, seconds);
    }
    // The delay kinds that the keystrokes waited for, without the delays read at start.
    std::vector<int32_t> KeystrokeDelays() const
    {
        return std::vector<int32_t>(mDelayKinds.begin() + qsizetype(mReadAtStart), mDelayKinds.end());
    }
    size_t mReadAtStart = 0;
};

TEST_F(InsertTextTest, TypesEachUnitWithItsKeystrokesAndDelays)
{
    UseLayout(QStringLiteral("de"));
    InsertText job(mFront, mGroup, 0, QStringLiteral("Aé"));
    ASSERT_TRUE(Run(job));
    // Shift-A; then the dead acute (the key right of ß) and E.
    EXPECT_EQ(Take(), (Strings{"down 56 [20000]", "down 0 [20000]", "up 0 [20000]", "up 56 [0]",
                               "down 24 [0]", "up 24 [0]", "down 14 [0]", "up 14 [0]"}));
    EXPECT_EQ(KeystrokeDelays(),
              (std::vector<int32_t>{UCGRemoteControl::kDelayNormalKey, UCGRemoteControl::kDelayDeadKey,
                                    UCGRemoteControl::kDelayNormalKey}));

    // The placeholder is Option-Return; what the layout lacks goes as Unicode events, one per
    // UTF-16 unit.
    UseLayout(QStringLiteral("us"));
    InsertText other(mFront, mGroup, 0, QString::fromUtf16(u"\u4DD7漢😀"));
    ASSERT_TRUE(Run(other));
    EXPECT_EQ(Take(), (Strings{"down 58 [80000]", "down 36 [80000]", "up 36 [80000]", "up 58 [0]",
                               "unicode down U+6F22", "unicode up U+6F22", "unicode down U+D83D",
                               "unicode up U+D83D", "unicode down U+DE00", "unicode up U+DE00"}));
}

// Typing keeps the pace the delay sets, counted from key to key: the first key goes as the job
// starts, and each next one as soon as the one before has had its delay, with no tick added.
TEST_F(InsertTextTest, KeysFollowEachOtherAtTheirDelay)
{
    UseLayout(QStringLiteral("us"));
    InsertText job(mFront, mGroup, 0, QStringLiteral("abc"));
    job.DoAction();
    EXPECT_EQ(Take(), (Strings{"down 0 [0]", "up 0 [0]"}));
    const double delay = DelayOf(UCGRemoteControl::kDelayNormalKey);
    for (const char* expected : {"down 11 [0]", "down 8 [0]"})
    {
        SCOPED_TRACE(expected);
        // Not before its time.
        mClock.Advance(delay / 2);
        TestSupport::RunPendingEvents();
        EXPECT_FALSE(job.IsActionCompleted());
        EXPECT_EQ(Take(), Strings{});
        mClock.Advance(delay / 2);
        TestSupport::RunPendingEvents();
        EXPECT_FALSE(job.IsActionCompleted());
        const QStringList posted = Take();
        ASSERT_FALSE(posted.isEmpty());
        EXPECT_EQ(posted.front(), QString::fromLatin1(expected));
    }
    EXPECT_TRUE(Drive([&] { return job.IsActionCompleted(); }));
}

TEST_F(InsertTextTest, ThePreferenceTypesEverythingAsUnicode)
{
    UseLayout(QStringLiteral("us"));
    QVPreferences::SetBoolean(QVPreferences::kForceInsertTextByTypingToUseUnicodeID, true);
    InsertText::ResetForTesting();
    InsertText job(mFront, mGroup, 0, QString::fromUtf16(u"a\u4DD7"));
    ASSERT_TRUE(Run(job));
    EXPECT_EQ(Take(), (Strings{"unicode down U+0061", "unicode up U+0061", "unicode down U+4DD7",
                               "unicode up U+4DD7"}));
}

TEST_F(InsertTextTest, EmptyTextsAndLeftArrows)
{
    UseLayout(QStringLiteral("us"));
    InsertText empty(mFront, mGroup, 0, QString());
    empty.DoAction();
    EXPECT_TRUE(empty.IsActionCompleted());
    EXPECT_TRUE(mSink->Events().empty());

    InsertText arrows(mFront, mGroup, uint64_t(3));
    ASSERT_TRUE(Run(arrows));
    Strings expected;
    for (int i = 0; i < 3; ++i)
        expected << "down 123 [a00000]"
                 << "up 123 [a00000]";
    EXPECT_EQ(Take(), expected);
}

// With the keystroke delays at 0 nothing waits between keystrokes, so the text goes to the input
// queue in runs of one step each: the events are exactly those of typing one keystroke at a time
// (a held key let go of first, Shift, dead keys, the placeholder, Unicode events, left arrows),
// and a long text takes a few steps, not one per character.
TEST_F(InsertTextTest, ZeroDelaysTypeInRunsWithTheSameEvents)
{
    UseLayout(QStringLiteral("de"));
    const QString text = QString::fromUtf16(u"Aé\u4DD7漢😀 xZ");
    // The user still holds the A key.
    const auto typeBoth = [&](auto makeJob, bool holdA) -> std::pair<Strings, Strings>
    {
        mSink->SetKeyDown(0, holdA);
        auto oneByOne = makeJob();
        EXPECT_TRUE(Run(oneByOne));
        const Strings expected = Take();
        const auto delays = [](int32_t, const QUuid&) { return 0.0; };
        UCGRemoteControl::SetDelayHook(delays);
        mSink->SetKeyDown(0, holdA);
        auto inRuns = makeJob();
        inRuns.DoAction();
        int ticks = 0;
        EXPECT_TRUE(Drive(
            [&]
            {
                ++ticks;
                return inRuns.IsActionCompleted();
            }));
        EXPECT_LE(ticks, 3);
        UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid&) { return DelayOf(kind); });
        return {expected, Take()};
    };
    const auto [typed, typedInRuns] = typeBoth([&] { return InsertText(mFront, mGroup, 0, text); }, true);
    ASSERT_FALSE(typed.isEmpty());
    EXPECT_EQ(typed.first(), QStringLiteral("up 0 [0]"));
    EXPECT_EQ(typedInRuns, typed);
    const auto [arrows, arrowsInRuns] =
        typeBoth([&] { return InsertText(mFront, mGroup, uint64_t(4)); }, false);
    EXPECT_EQ(arrows.size(), 8);
    EXPECT_EQ(arrowsInRuns, arrows);

    UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    const QString longText(5000, QLatin1Char('q'));
    InsertText job(mFront, mGroup, 0, longText);
    job.DoAction();
    int ticks = 0;
    ASSERT_TRUE(Drive(
        [&]
        {
            ++ticks;
            return job.IsActionCompleted();
        }));
    // A few ticks per run of hundreds of keystrokes, not one per keystroke.
    EXPECT_LT(ticks, int(longText.size()) / 50);
    EXPECT_EQ(mSink->Events().size(), size_t(2 * longText.size()));
}

// A simulated key types what the keymap gives it when it arrives, and the layout may have been
// switched just before with its notice still unread: each step asks the layout before it
// chooses keys, one keystroke at a time and in runs alike.
TEST_F(InsertTextTest, ASwitchNotYetHeardOfIsTypedOnTheNewLayout)
{
    for (const bool inRuns : {false, true})
    {
        SCOPED_TRACE(inRuns ? "in runs" : "one keystroke at a time");
        auto layout = UnheardKeyboardLayout::Compile(QStringLiteral("us"));
        ASSERT_TRUE(layout);
        Platform::KeyboardLayout::Install(layout);
        SystemDefinedKeys::ResetForTesting();
        if (inRuns)
            UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
        InsertText before(mFront, mGroup, 0, QStringLiteral("z"));
        ASSERT_TRUE(Run(before));
        EXPECT_EQ(Take(), (Strings{"down 6 [0]", "up 6 [0]"}));
        // German has Z where U.S. has Y.
        ASSERT_TRUE(layout->SwitchUnheard(QStringLiteral("de")));
        InsertText after(mFront, mGroup, 0, QStringLiteral("z"));
        ASSERT_TRUE(Run(after));
        EXPECT_EQ(Take(), (Strings{"down 16 [0]", "up 16 [0]"}));
        UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid&) { return DelayOf(kind); });
    }
}

TEST_F(InsertTextTest, PastingPlacesTheTextAndWaitsForThePasteAndTheClipboard)
{
    QV_REQUIRE_PRIVATE_BUS();
    UseLayout(QStringLiteral("us"));
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    InsertText job(mFront, mGroup, 1, QStringLiteral("pasted text"));
    job.DoAction();
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("pasted text"));
    const auto types = pasteboard->Types();
    ASSERT_TRUE(types);
    EXPECT_TRUE(types->contains(XClipboardHistory::GeneratedMarkerType()));

    // The paste keystroke's Command delay (0.15 s), then the clipboard delay (0.2 s).
    EXPECT_FALSE(Drive([&] { return job.IsActionCompleted(); }, 0.33));
    EXPECT_TRUE(Drive([&] { return job.IsActionCompleted(); }, 0.05));
    EXPECT_EQ(Take(), (Strings{"down 55 [100000]", "down 9 [100000]", "up 9 [100000]", "up 55 [0]"}));
    Platform::XPasteboard::Install(nullptr);
}

} // namespace
