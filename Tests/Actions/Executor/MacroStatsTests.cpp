// The macro statistics: their file, its conversion from the older one, counting, the timed
// save, the purge at quit and the editor's notifications.
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <QFile>
#include <QFileInfo>

#include "Actions/Executor/HMacroStats.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MUIDEverSeen.h"
#include "Platform/Workspace.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace MacroStatsTests
{
const QString kKnown = QStringLiteral("5A0E0000-0000-4000-8000-000000000001");
const QString kOther = QStringLiteral("5A0E0000-0000-4000-8000-000000000002");
const QString kGone = QStringLiteral("5A0E0000-0000-4000-8000-000000000003");
constexpr double kStart = 800000000; // the test clock's absolute time at start

QString StatsFile()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Macro Stats.plist"));
}
QString OlderFile()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Last Executed.plist"));
}
QString Journal()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Last Executed.journal"));
}

// The statistics file as libplist reads it: key -> (count, last, saved).
struct Read
{
    qint64 count = -1;
    double last = -1;
    double saved = -1;
};
std::map<QString, Read> ReadWithLibplist()
{
    std::map<QString, Read> result;
    const QByteArray bytes = TestSupport::ReadFile(StatsFile());
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return result;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    char* key = nullptr;
    plist_t value = nullptr;
    for (plist_dict_next_item(root, it, &key, &value); key; plist_dict_next_item(root, it, &key, &value))
    {
        Read read;
        if (plist_t count = plist_dict_get_item(value, "ExecutedCount"); count && plist_get_node_type(count) == PLIST_UINT)
        {
            uint64_t n = 0;
            plist_get_uint_val(count, &n);
            read.count = qint64(n);
        }
        if (plist_t last = plist_dict_get_item(value, "LastExecuted"); last && plist_get_node_type(last) == PLIST_REAL)
            plist_get_real_val(last, &read.last);
        if (plist_t saved = plist_dict_get_item(value, "TimeSaved"); saved && plist_get_node_type(saved) == PLIST_REAL)
            plist_get_real_val(saved, &read.saved);
        result[QString::fromUtf8(key)] = read;
        free(key);
        key = nullptr;
    }
    free(it);
    plist_free(root);
    return result;
}

class MacroStats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        mClock->SetAbsoluteTime(kStart);
        QFile::remove(StatsFile());
        QFile::remove(OlderFile());
        QFile::remove(Journal());
        mObserver = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_MacroStatsUpdated"),
            [this](const std::optional<QVariantMap>& info) { mPosts.push_back(info.value_or(QVariantMap())); });
    }
    void TearDown() override
    {
        HMacroStats::Stop();
        mObserver.reset();
    }

    // Starts the statistics and waits for the load's post.
    void Start()
    {
        HMacroStats::Start();
        HMacroStats::FinishForTesting();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mPosts.empty(); }));
    }
    // Lets the queue and then the bus deliver what is pending.
    void Settle()
    {
        HMacroStats::FinishForTesting();
        ASSERT_TRUE(TestSupport::DrainBus());
    }

    TestSupport::ScopedTestClock mClock;
    std::vector<QVariantMap> mPosts;
    std::shared_ptr<BlockNotificationObserver> mObserver;
};

QVariantMap Entry(qint64 count, double last, double saved)
{
    return {{QStringLiteral("ExecutedCount"), count},
            {QStringLiteral("LastExecuted"), last},
            {QStringLiteral("TimeSaved"), saved}};
}

TEST_F(MacroStats, StartsWithOnlyTheTotalOrConvertsTheOlderFile)
{
    const QVariantMap total{{kAllStatsUID, Entry(0, kStart, 0)}};
    const struct
    {
        const char* name;
        QVariant older;   // the older file's contents; invalid for none
        QVariant current; // the statistics file's contents; invalid for none
        QVariantMap expected;
        bool olderTrashed;
    } cases[] = {
        {"first start", {}, {}, total, false},
        {"conversion",
         QVariantMap{{kKnown, 700000000.5}, {kOther, qint64(600000000)}, {kGone, QStringLiteral("not a time")}},
         {},
         {{kAllStatsUID, Entry(0, kStart, 0)},
          {kKnown, Entry(0, 700000000.5, 0)},
          {kOther, Entry(0, 600000000, 0)},
          {kGone, Entry(0, 0, 0)}},
         true},
        {"unreadable older file", QVariant(QVariantList{1, 2}), {}, total, true},
        // A file of ours wins over the older one, and gains a total when it lacks one.
        {"file without a total",
         QVariantMap{{kOther, 1.0}},
         QVariantMap{{kKnown, Entry(3, 5, 1.5)}},
         {{kKnown, Entry(3, 5, 1.5)}, {kAllStatsUID, Entry(0, kStart, 0)}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(StatsFile());
        QFile::remove(Journal());
        if (c.older.isValid())
        {
            ASSERT_TRUE(PlistWriteFile(c.older, OlderFile()).ok());
            ASSERT_TRUE(TestSupport::WriteFile(Journal(), "journal"));
        }
        if (c.current.isValid())
        {
            ASSERT_TRUE(PlistWriteFile(c.current, StatsFile()).ok());
        }
        mPosts.clear();
        Start();
        // The load posts everything it holds.
        EXPECT_TRUE(PlistEqual(mPosts.front(), c.expected)) << QVFormat("%@", mPosts.front()).toStdString();
        if (!c.current.isValid())
        {
            // A converted start writes its file at once, as another program reads it.
            const std::map<QString, Read> read = ReadWithLibplist();
            EXPECT_EQ(read.size(), size_t(c.expected.size()));
            for (auto want = c.expected.cbegin(); want != c.expected.cend(); ++want)
            {
                SCOPED_TRACE(want.key().toStdString());
                ASSERT_TRUE(read.count(want.key()));
                const QVariantMap entry = want.value().toMap();
                EXPECT_EQ(read.at(want.key()).count, 0);
                EXPECT_DOUBLE_EQ(read.at(want.key()).last, *PlistReal(entry.value(QStringLiteral("LastExecuted"))));
                EXPECT_DOUBLE_EQ(read.at(want.key()).saved, 0);
            }
        }
        HMacroStats::Stop();
        // The last save's post arrives before the next case starts counting posts.
        TestSupport::RunPendingEvents();
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(QFile::exists(OlderFile()), c.older.isValid() && !c.olderTrashed);
        if (c.olderTrashed)
        {
            EXPECT_TRUE(QFile::exists(Platform::TrashFolder() + QStringLiteral("/files/Quavrel Last Executed.plist")));
            EXPECT_FALSE(QFile::exists(Journal()));
        }
        QFile::remove(OlderFile());
    }
}

TEST_F(MacroStats, CountingPostsAtOnceAndReachesTheFileWithinTenSeconds)
{
    MUIDEverSeen::AddUID(kKnown);
    MUIDEverSeen::AddUID(kOther);
    Start();
    mPosts.clear();
    mClock.Advance(5);

    HMacroStats::Executed(kKnown);
    Settle();
    mClock.Advance(1);
    HMacroStats::Executed(kKnown);
    Settle();
    // Each run posts its entry and the total at once.
    ASSERT_EQ(mPosts.size(), 2u);
    EXPECT_TRUE(PlistEqual(mPosts[1], QVariantMap{{kKnown, Entry(2, kStart + 6, 0)}, {kAllStatsUID, Entry(2, kStart + 6, 0)}}));
    EXPECT_EQ(HTimeSaved::GetExecutedCount(kKnown), 2);
    EXPECT_DOUBLE_EQ(HTimeSaved::GetLastExecuted(kKnown), kStart + 6);

    // Time saved before any run creates the entry with one run, and says so.
    {
        ScopedLogPreferences log({});
        HMacroStats::Add(kOther, 2.5);
        Settle();
        EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: execute or d")).size(), 1);
    }
    EXPECT_EQ(HTimeSaved::GetExecutedCount(kOther), 1);
    EXPECT_DOUBLE_EQ(HTimeSaved::GetTimeSaved(kOther), 2.5);
    EXPECT_DOUBLE_EQ(HTimeSaved::GetTimeSaved(kAllStatsUID), 2.5);
    EXPECT_EQ(HTimeSaved::GetExecutedCount(kAllStatsUID), 2);

    // The counts are in the file within one period of the timer, without a quit.
    mClock.Advance(10);
    Settle();
    std::map<QString, Read> read = ReadWithLibplist();
    ASSERT_TRUE(read.count(kKnown));
    EXPECT_EQ(read[kKnown].count, 2);
    EXPECT_DOUBLE_EQ(read[kOther].saved, 2.5);
    EXPECT_EQ(read[kAllStatsUID].count, 2);

    // An empty UID counts in the total alone.
    {
        ScopedLogPreferences log({});
        HMacroStats::Executed(QString());
        Settle();
        EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: uid and !IsEmpty( uid )")).size(), 1);
    }
    EXPECT_EQ(HTimeSaved::GetExecutedCount(kAllStatsUID), 3);
    mClock.Advance(10);
    Settle();
    EXPECT_EQ(ReadWithLibplist()[kAllStatsUID].count, 3);
}

// The save timer is armed only while a change waits to be written: between runs nothing is
// left on the queue to wake the engine, and the file still gets each change within ten seconds.
TEST_F(MacroStats, SavesAreScheduledOnlyWhileAChangeWaits)
{
    MUIDEverSeen::AddUID(kKnown);
    Start();
    const auto savedCount = [] { return ReadWithLibplist()[kKnown].count; };

    HMacroStats::Executed(kKnown);
    Settle();
    EXPECT_EQ(savedCount(), 1); // the first change is written at once
    EXPECT_EQ(HMacroStats::PendingForTesting(), 0u);

    // A change within ten seconds of that write waits for the end of them.
    mClock.Advance(3);
    HMacroStats::Executed(kKnown);
    Settle();
    EXPECT_EQ(savedCount(), 1);
    EXPECT_EQ(HMacroStats::PendingForTesting(), 1u);
    mClock.Advance(6.5);
    Settle();
    EXPECT_EQ(savedCount(), 1);
    mClock.Advance(0.5);
    Settle();
    EXPECT_EQ(savedCount(), 2);
    EXPECT_EQ(HMacroStats::PendingForTesting(), 0u);

    // Long after, nothing fired in between and the next change is written at once again.
    mClock.Advance(60);
    Settle();
    HMacroStats::Add(kKnown, 1.5);
    Settle();
    EXPECT_DOUBLE_EQ(ReadWithLibplist()[kKnown].saved, 1.5);
    EXPECT_EQ(HMacroStats::PendingForTesting(), 0u);
}

TEST_F(MacroStats, QuitDropsMacrosNoLongerKnownAndTheEditorGetsEverything)
{
    MUIDEverSeen::AddUID(kKnown);
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{kAllStatsUID, Entry(9, 1, 4)},
                                           {kKnown, Entry(4, 2, 3)},
                                           {kGone, Entry(5, 3, 1)}},
                               StatsFile())
                    .ok());
    Start();
    mPosts.clear();
    XNotificationCenter::PostNotification(QStringLiteral("QV_SendAllMacroStats"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mPosts.empty(); }));
    EXPECT_TRUE(PlistEqual(mPosts.front(), QVariantMap{{kAllStatsUID, Entry(9, 1, 4)},
                                                       {kKnown, Entry(4, 2, 3)},
                                                       {kGone, Entry(5, 3, 1)}}));
    // Counting does not purge within the run; the save at quit does.
    HMacroStats::Executed(kGone);
    Settle();
    EXPECT_EQ(HTimeSaved::GetExecutedCount(kGone), 6);
    mPosts.clear();
    HMacroStats::Stop();
    // The editor hears the final total.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mPosts.empty(); }));
    EXPECT_TRUE(PlistEqual(mPosts.back().value(kAllStatsUID), Entry(10, kStart, 4)));
    const std::map<QString, Read> read = ReadWithLibplist();
    EXPECT_FALSE(read.count(kGone));
    ASSERT_TRUE(read.count(kKnown));
    EXPECT_EQ(read.at(kKnown).count, 4);
    EXPECT_EQ(read.at(kAllStatsUID).count, 10);
    // Stopped, nothing is read or counted.
    EXPECT_EQ(HTimeSaved::GetExecutedCount(kKnown), 0);
}

} // namespace MacroStatsTests
