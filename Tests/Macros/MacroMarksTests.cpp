#include <gtest/gtest.h>

#include <QFile>

#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MacroMarks.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

class MacroMarksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        mPath = TestSupport::TestRoot() + QStringLiteral("/Marks-") +
                QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                QStringLiteral(".plist");
        QFile::remove(mPath);
        MacroMarks::SetFilePathForTesting(mPath);
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { mPosted.push_back(n.userInfo.value_or(QVariantMap())); },
            QStringLiteral("QV_MacroMarkChanged"));
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        MacroMarks::Stop();
        MacroMarks::SetFilePathForTesting(QString());
    }
    QStringList Saved() const
    {
        const QVResult<QVariant> contents = PlistReadFile(mPath);
        QStringList uids;
        if (contents)
            for (const QVariant& element : PlistArray(*contents).value_or(QVariantList()))
                uids << PlistString(element).value_or(QStringLiteral("?"));
        return uids;
    }

    QString mPath;
    std::vector<QVariantMap> mPosted;
};

TEST_F(MacroMarksTest, MarkingPostsOnceAndIsSavedShortlyAfter)
{
    TestSupport::ScopedTestClock clock;
    MacroMarks::Start();
    MacroMarks::SetMarked(QStringLiteral("UID-A"), true);
    MacroMarks::SetMarked(QStringLiteral("UID-A"), true); // already marked: nothing
    MacroMarks::SetMarked(QStringLiteral("UID-B"), false); // not marked: nothing
    EXPECT_TRUE(MacroMarks::GetMarked(QStringLiteral("UID-A")));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(mPosted.size(), 1u);
    EXPECT_TRUE(PlistEqual(mPosted[0], QVariantMap{{QStringLiteral("UID"), QStringLiteral("UID-A")},
                                                   {QStringLiteral("Marked"), true}}));

    // Saved after the delay, without waiting for Stop; changes in between are saved together.
    EXPECT_FALSE(QFile::exists(mPath));
    MacroMarks::SetMarked(QStringLiteral("UID-C"), true);
    clock.Advance(MacroMarks::kSaveDelay + 0.01);
    PerformCoalesced::WaitForQueue();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return QFile::exists(mPath); }));
    EXPECT_EQ(Saved(), (QStringList{"UID-A", "UID-C"}));

    // Unmarking everything removes the file.
    MacroMarks::SetMarked(QStringLiteral("UID-A"), false);
    MacroMarks::SetMarked(QStringLiteral("UID-C"), false);
    clock.Advance(MacroMarks::kSaveDelay + 0.01);
    PerformCoalesced::WaitForQueue();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !QFile::exists(mPath); }));
}

TEST_F(MacroMarksTest, StartReadsStopWritesAndUnusedMarksGo)
{
    ASSERT_TRUE(PlistWriteFile(QStringList{QStringLiteral("GONE")}, mPath));
    auto macro = std::make_unique<MMacro>();
    MacroMarks::Start();
    EXPECT_TRUE(MacroMarks::GetMarked(QStringLiteral("GONE")));
    MacroMarks::SetMarked(macro->GetUID(), true);
    MacroMarks::RemoveUnused();
    EXPECT_FALSE(MacroMarks::GetMarked(QStringLiteral("GONE")));
    MacroMarks::Stop();
    EXPECT_EQ(Saved(), QStringList{macro->GetUID()});

    // An unreadable file gives no marks.
    ASSERT_TRUE(TestSupport::WriteFile(mPath, "not a property list"));
    MacroMarks::Start();
    EXPECT_FALSE(MacroMarks::GetMarked(macro->GetUID()));
}

} // namespace
