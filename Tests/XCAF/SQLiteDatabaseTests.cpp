// The SQLite connection: typed binding, the statement cache, the one-value query, error
// routing, and opening a file that is not a database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/XSQLiteDatabase.h"

namespace
{

QString TestPath(const QString& name)
{
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/sqlite");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

TEST(SQLiteDatabase, BindsAndReadsEveryKind)
{
    XSQLiteDatabase database(TestPath(QStringLiteral("kinds.sqlite")));
    ASSERT_TRUE(database.Open());
    EXPECT_FALSE(database.FileExistedBeforeOpen());
    database.SetShouldCacheStatements(true);
    ASSERT_TRUE(database.ExecuteUpdate(QStringLiteral("CREATE TABLE t (a, b, c, d, e)")));
    const QString text = QStringLiteral("Grüße \U0001F600");
    const QByteArray data("\0\1\2", 3);
    for (int i = 0; i < 2; ++i) // the second round runs on the cached statement
        ASSERT_TRUE(database.ExecuteUpdate(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                                           {text, 1LL << 40, 2.5, data, nullptr}));
    XSQLiteResultSet rows = database.ExecuteQuery(QStringLiteral("SELECT a, b, c, d, e FROM t"));
    int count = 0;
    while (rows.Next())
    {
        ++count;
        EXPECT_EQ(rows.StringForColumn(0), text);
        EXPECT_EQ(rows.LongLongIntForColumn(1), 1LL << 40);
        EXPECT_EQ(rows.DoubleForColumn(2), 2.5);
        EXPECT_EQ(rows.DataForColumn(3), data);
        EXPECT_TRUE(rows.ColumnIsNull(4));
        EXPECT_TRUE(rows.StringForColumn(4).isNull());
        // The same query while the cached statement is busy gets a statement of its own.
        XSQLiteResultSet inner = database.ExecuteQuery(QStringLiteral("SELECT a, b, c, d, e FROM t"));
        EXPECT_TRUE(inner.Next());
    }
    EXPECT_EQ(count, 2);
    rows.Close();
    EXPECT_EQ(database.UnsignedLongLongIntForSimpleQuery(QStringLiteral("SELECT count(*) FROM t")), 2u);
    // A wrong number of arguments is refused, not run with missing values.
    EXPECT_FALSE(database.ExecuteUpdate(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"), {text}));
}

TEST(SQLiteDatabase, ErrorsAreRoutedAndReported)
{
    XSQLiteDatabase database(TestPath(QStringLiteral("errors.sqlite")));
    ASSERT_TRUE(database.Open());
    QStringList messages;
    XSQLiteDatabase::SetLogHook([&](const QString& message) { messages << message; });
    EXPECT_FALSE(database.ExecuteUpdate(QStringLiteral("INSERT INTO missing VALUES (1)")));
    EXPECT_EQ(database.LastErrorCode(), 1);
    EXPECT_TRUE(database.LastErrorMessage().contains(QStringLiteral("no such table")));
    XSQLiteDatabase::SetLogHook({});
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("DB Error: 1 ")));

    ScopedLogPreferences log({});
    EXPECT_EQ(database.UnsignedLongLongIntForSimpleQuery(QStringLiteral("SELECT nothing FROM missing")), 0u);
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QStringLiteral("Simple query failed: SELECT nothing FROM missing"));
    }));
}

TEST(SQLiteDatabase, UnreadableFileMovesAside)
{
    const QString path = TestPath(QStringLiteral("broken.sqlite"));
    const QByteArray junk = QByteArray("definitely not SQLite ").repeated(100);
    ASSERT_TRUE(TestSupport::WriteFile(path, junk));
    ASSERT_TRUE(TestSupport::WriteFile(path + QStringLiteral("-journal"), "stale journal"));

    XSQLiteDatabase::OpenOutcome outcome;
    QString moved;
    auto database = XSQLiteDatabase::OpenWithRecovery(path, QStringLiteral("Test"), &outcome, &moved);
    ASSERT_TRUE(database);
    EXPECT_EQ(outcome, XSQLiteDatabase::OpenOutcome::OpenedMovedAside);
    EXPECT_TRUE(QFileInfo(moved).fileName().startsWith(QStringLiteral("broken (unreadable ")));
    EXPECT_EQ(TestSupport::ReadFile(moved), junk);
    // SQLite itself may drop a journal it finds meaningless; what it keeps travels along, and
    // none is left to be played back into the new file.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_TRUE(database->ExecuteUpdate(QStringLiteral("CREATE TABLE t (a)")));

    // A second broken file gets a name of its own beside the first.
    database.reset();
    ASSERT_TRUE(TestSupport::WriteFile(path, junk));
    QString movedAgain;
    database = XSQLiteDatabase::OpenWithRecovery(path, QStringLiteral("Test"), &outcome, &movedAgain);
    ASSERT_TRUE(database);
    EXPECT_NE(moved, movedAgain);
    EXPECT_TRUE(QFileInfo::exists(moved));

    // A folder that cannot hold the file: nothing opens, nothing is lost.
    const QString impossible = TestPath(QStringLiteral("no such folder/x.sqlite"));
    EXPECT_FALSE(XSQLiteDatabase::OpenWithRecovery(impossible, QStringLiteral("Test"), &outcome, nullptr));
    EXPECT_EQ(outcome, XSQLiteDatabase::OpenOutcome::NotOpened);
}

} // namespace
