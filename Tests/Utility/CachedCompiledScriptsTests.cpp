// The compiled-script cache against its database file, read back with SQLite directly: what a
// display finds, compiles and stores, what a failed compile leaves, and the trim that keeps the
// file near its limit.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

using namespace CachedCompiledScripts;

QVStyledText Bold(const QString& text)
{
    QVTextAttributes attributes;
    attributes.bold = true;
    return QVStyledText(text, attributes);
}

// A connection of the test's own.
class Direct
{
public:
    Direct() { sqlite3_open(QFile::encodeName(DatabasePath()).constData(), &mDatabase); }
    ~Direct() { sqlite3_close(mDatabase); }
    long long Number(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mDatabase, sql, -1, &statement, nullptr);
        const long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }
    void Run(const char* sql) { ASSERT_EQ(sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    sqlite3* handle() const { return mDatabase; }

private:
    sqlite3* mDatabase = nullptr;
};

class CompiledScriptCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetForTesting();
        QFile::remove(DatabasePath());
        SetCompileHook([this](int kind, const QString& source) -> std::optional<QByteArray> {
            ++compiles;
            if (source.contains(QStringLiteral("broken")))
                return std::nullopt;
            return Bold(QStringLiteral("%1:%2").arg(kind).arg(source)).qvr_savedData();
        });
        XNotificationCenter::AddApplicationInternalObserver(
            this, [this](const XNotification& n) { results << n.userInfo.value_or(QVariantMap()); },
            kCompiledTextResultNotification);
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveApplicationInternalObserver(this);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(&IsIdle));
        SetCompileHook({});
        ResetForTesting();
    }
    // Waits for the background compile and its write.
    ::testing::AssertionResult Settled(qsizetype posts)
    {
        if (!TestSupport::RunMainLoopUntil([&] { return results.size() >= posts && IsIdle(); }))
            return ::testing::AssertionFailure() << results.size() << " results";
        return ::testing::AssertionSuccess();
    }

    std::atomic<int> compiles{0};
    QList<QVariantMap> results;
};

TEST_F(CompiledScriptCache, DisplaysCompileOnceAndFailuresAreRemembered)
{
    // An empty source touches nothing.
    EXPECT_FALSE(CompiledAppleScript(QString(), false));
    EXPECT_FALSE(QFileInfo::exists(DatabasePath()) && Direct().Number("SELECT COUNT(*) FROM cache") > 0);
    EXPECT_EQ(compiles, 0);

    // First display: a miss, one compile, the row and the result.
    EXPECT_FALSE(CompiledAppleScript(QStringLiteral("set x to 1"), false));
    ASSERT_TRUE(Settled(1));
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(results[0].value("Source").toString(), QStringLiteral("set x to 1"));
    EXPECT_TRUE(results[0].value("AppleScript").toBool());
    EXPECT_FALSE(results[0].value("JavaScript").toBool());
    ASSERT_EQ(results[0].value("Result").typeId(), qMetaTypeId<QVStyledText>());
    EXPECT_EQ(results[0].value("Result").value<QVStyledText>().String(), QStringLiteral("1:set x to 1"));
    // Second display: the stored text, no compile.
    const std::optional<QVStyledText> hit = CompiledAppleScript(QStringLiteral("set x to 1"), false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->String(), QStringLiteral("1:set x to 1"));
    EXPECT_TRUE(hit->AttributesAt(0).bold);
    EXPECT_EQ(compiles, 1);

    // The same text as JavaScript is a row of its own.
    EXPECT_FALSE(CompiledJavaScript(QStringLiteral("set x to 1"), false));
    ASSERT_TRUE(Settled(2));
    EXPECT_EQ(CompiledJavaScript(QStringLiteral("set x to 1"), false)->String(), QStringLiteral("2:set x to 1"));

    // A source that does not compile: a NULL row, later displays compile nothing.
    EXPECT_FALSE(CompiledAppleScript(QStringLiteral("broken"), false));
    ASSERT_TRUE(Settled(3));
    EXPECT_EQ(results[2].value("Result").typeId(), QMetaType::Nullptr);
    EXPECT_FALSE(CompiledAppleScript(QStringLiteral("broken"), false));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(&IsIdle));
    EXPECT_EQ(compiles, 3);
    EXPECT_EQ(Direct().Number("SELECT COUNT(*) FROM cache WHERE script = 'broken' AND result IS NULL"), 1);

    // Forced: compiled again and the row replaced.
    EXPECT_FALSE(CompiledAppleScript(QStringLiteral("broken"), true));
    ASSERT_TRUE(Settled(4));
    EXPECT_EQ(compiles, 4);
    EXPECT_FALSE(CompiledAppleScript(QStringLiteral("set x to 1"), true));
    ASSERT_TRUE(Settled(5));
    EXPECT_EQ(compiles, 5);
    EXPECT_EQ(Direct().Number("SELECT COUNT(*) FROM cache"), 3);

    // Sources are bound, never SQL.
    const QString quoted = QStringLiteral("x'); DROP TABLE cache; --");
    EXPECT_FALSE(CompiledAppleScript(quoted, false));
    ASSERT_TRUE(Settled(6));
    EXPECT_EQ(CompiledAppleScript(quoted, false)->String(), QStringLiteral("1:") + quoted);
    EXPECT_EQ(Direct().Number("SELECT COUNT(*) FROM cache"), 4);
}

TEST_F(CompiledScriptCache, TrimKeepsTheNewestRowsWithTiesThenVacuums)
{
    {
        // The file as a long use leaves it: 1,000 rows over 2 MB, two rows to each second.
        ASSERT_FALSE(CompiledAppleScript(QStringLiteral("start"), false));
        ASSERT_TRUE(Settled(1));
        ResetForTesting();
        Direct direct;
        direct.Run("DELETE FROM cache");
        direct.Run("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(direct.handle(), "INSERT INTO cache VALUES (?, 1, ?, ?)", -1, &insert, nullptr);
        const QByteArray blob(2800, 'b');
        for (int i = 0; i < 1000; ++i)
        {
            const QByteArray script = QByteArray::number(i);
            sqlite3_bind_int64(insert, 1, 1000 + i / 2);
            sqlite3_bind_text(insert, 2, script.constData(), int(script.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        direct.Run("COMMIT");
    }
    Direct before;
    const long long size = before.Number("PRAGMA page_size") * before.Number("PRAGMA page_count");
    ASSERT_GT(size, 2000000);
    const long long keep = static_cast<long long>(1000.0f * float(1400000.0 / double(size)));
    const long long cutoff = 1000 + (999 - keep) / 2;
    CleanUpNowForTesting();

    Direct after;
    EXPECT_EQ(after.Number("SELECT MIN(lastused) FROM cache"), cutoff);
    // Both rows of the cut-off second stay: at least keep + 1 rows.
    EXPECT_EQ(after.Number("SELECT COUNT(*) FROM cache"), 1000 - (cutoff - 1000) * 2);
    EXPECT_GE(after.Number("SELECT COUNT(*) FROM cache"), keep + 1);
    EXPECT_LT(QFileInfo(DatabasePath()).size(), size);

    // Under the limit nothing goes.
    const long long rows = after.Number("SELECT COUNT(*) FROM cache");
    CleanUpNowForTesting();
    EXPECT_EQ(Direct().Number("SELECT COUNT(*) FROM cache"), rows);
}

} // namespace
