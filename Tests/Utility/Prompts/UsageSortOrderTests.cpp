// The by-name usage order: the weights one choice leaves under every beginning of the typed
// text, how they fade with later choices until a row goes, the order lookups give, the file's
// recovery when it cannot be opened, the 2 % compaction, and the process-wide start and finish.
// Rows are read back through a connection of sqlite3's own, beside the one under test.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Platform/Workspace.h"
#include "TestSupport.h"
#include "Utility/Prompts/ByNameWidth.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Prompts/UsageSortOrderDatabase.h"

namespace UsageSortOrderTests
{
using DB = UsageSortOrderDatabase;

QString UsageOrderPath(const char* name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}

// Runs SQL on its own connection; for a query, the rows' columns joined by "|", one row a line.
QStringList RawUsageOrder(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return rows;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
        rows << columns.join(u'|');
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The weight of one row, or -1 when there is no such row.
double WeightInUsageOrder(const QString& path, const QString& kind, const QString& typed, const QString& result)
{
    const QByteArray sql = QStringLiteral("SELECT weight FROM sortorder WHERE kind = '%1' AND typed = '%2' AND result = '%3'")
                               .arg(kind, typed, result)
                               .toUtf8();
    const QStringList rows = RawUsageOrder(path, sql.constData());
    return rows.isEmpty() ? -1 : rows.first().toDouble();
}

class UsageOrderDatabase : public ::testing::Test
{
protected:
    void TearDown() override { DB::SetRandomSource({}); }
};

TEST_F(UsageOrderDatabase, OneChoiceWeighsEveryBeginningAndASecondChoiceFadesTheFirst)
{
    // No compaction: it must not change what the rows say.
    DB::SetRandomSource([] { return 999999u; });
    const QString path = UsageOrderPath("order.sqlite");
    DB db(path, QStringLiteral("UsageSortOrder.Test"));
    db.AddKind(QStringLiteral("PromptWithList"), QStringLiteral("sa"), QStringLiteral("Safari"));
    EXPECT_EQ(db.GetKind(QStringLiteral("PromptWithList"), QStringLiteral("s")), QStringList{QStringLiteral("Safari")});
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PromptWithList", "s", "Safari"), 1.0f * 0.97f * 0.99f);
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PromptWithList", "sa", "Safari"), 3.0f * 0.97f * 0.99f);
    EXPECT_EQ(RawUsageOrder(path, "SELECT count(*) FROM sortorder"), QStringList{QStringLiteral("2")});

    // Another result for the same text: the first fades under both beginnings and for the
    // kind; the new one leads where it was typed in full.
    db.AddKind(QStringLiteral("PromptWithList"), QStringLiteral("sa"), QStringLiteral("Samba"));
    EXPECT_EQ(db.GetKind(QStringLiteral("PromptWithList"), QStringLiteral("sa")),
              (QStringList{QStringLiteral("Samba"), QStringLiteral("Safari")}));
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PromptWithList", "s", "Safari"), 1.0f * 0.97f * 0.99f * 0.97f * 0.99f);
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PromptWithList", "sa", "Safari"), 3.0f * 0.97f * 0.99f * 0.97f * 0.99f);
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PromptWithList", "sa", "Samba"), 3.0f * 0.97f * 0.99f);
    // Lookups are by kind and by the whole typed text.
    EXPECT_TRUE(db.GetKind(QStringLiteral("Trigger"), QStringLiteral("sa")).isEmpty());
    EXPECT_TRUE(db.GetKind(QStringLiteral("PromptWithList"), QStringLiteral("saf")).isEmpty());

    // A choice in another kind leaves this kind's weights alone.
    db.AddKind(QStringLiteral("Trigger"), QStringLiteral("sa"), QStringLiteral("Save All"));
    EXPECT_EQ(db.GetKind(QStringLiteral("Trigger"), QStringLiteral("s")), QStringList{QStringLiteral("Save All")});
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PromptWithList", "sa", "Samba"), 3.0f * 0.97f * 0.99f);
}

TEST_F(UsageOrderDatabase, ARowNeverChosenAgainFadesBelowTheKillLevelAndGoes)
{
    DB::SetRandomSource([] { return 999999u; });
    const QString path = UsageOrderPath("fade.sqlite");
    DB db(path, QStringLiteral("UsageSortOrder.Test"));
    db.AddKind(QStringLiteral("PasteByName"), QStringLiteral("sa"), QStringLiteral("Safari"));
    // Each later choice of other text fades the whole kind by 0.99 once; the row goes with
    // the first choice that takes it under 0.02, not before.
    double expected = double(1.0f) * double(0.97f) * double(0.99f);
    int choices = 0;
    while (expected * double(0.99f) >= double(0.02f))
    {
        db.AddKind(QStringLiteral("PasteByName"), QStringLiteral("x"), QStringLiteral("Xcode"));
        expected *= double(0.99f);
        ++choices;
        ASSERT_LT(choices, 1000);
    }
    EXPECT_EQ(db.GetKind(QStringLiteral("PasteByName"), QStringLiteral("s")), QStringList{QStringLiteral("Safari")});
    EXPECT_FLOAT_EQ(WeightInUsageOrder(path, "PasteByName", "s", "Safari"), float(expected));
    db.AddKind(QStringLiteral("PasteByName"), QStringLiteral("x"), QStringLiteral("Xcode"));
    EXPECT_TRUE(db.GetKind(QStringLiteral("PasteByName"), QStringLiteral("s")).isEmpty());
    EXPECT_EQ(WeightInUsageOrder(path, "PasteByName", "s", "Safari"), -1);
    // The whole-text row weighed three times as much and is still there.
    EXPECT_EQ(db.GetKind(QStringLiteral("PasteByName"), QStringLiteral("sa")), QStringList{QStringLiteral("Safari")});
}

TEST_F(UsageOrderDatabase, TypingNothingRecordsNothingAndTextIsCountedInUTF16Units)
{
    const QString path = UsageOrderPath("empty.sqlite");
    DB db(path, QStringLiteral("UsageSortOrder.Test"));
    db.AddKind(QStringLiteral("Trigger"), QString(), QStringLiteral("Safari"));
    EXPECT_TRUE(db.GetKind(QStringLiteral("Trigger"), QString()).isEmpty());
    EXPECT_EQ(RawUsageOrder(path, "SELECT count(*) FROM sortorder"), QStringList{QStringLiteral("0")});

    // Statements bind their values: quotes and SQL in the texts are only texts.
    db.AddKind(QStringLiteral("Trigger"), QStringLiteral("a'; DROP TABLE sortorder; --"), QStringLiteral("x\"y"));
    EXPECT_EQ(db.GetKind(QStringLiteral("Trigger"), QStringLiteral("a'")), QStringList{QStringLiteral("x\"y")});

    // An emoji is two units: its first half alone is a beginning of its own.
    const QString typed = QStringLiteral("\U0001F600");
    db.AddKind(QStringLiteral("Trigger"), typed, QStringLiteral("Smile"));
    EXPECT_EQ(db.GetKind(QStringLiteral("Trigger"), typed.left(1)), QStringList{QStringLiteral("Smile")});
    EXPECT_EQ(db.GetKind(QStringLiteral("Trigger"), typed), QStringList{QStringLiteral("Smile")});
}

TEST_F(UsageOrderDatabase, ASchemaOfSixStatementsInAFileOnlyTheUserReads)
{
    const QString path = UsageOrderPath("schema.sqlite");
    DB db(path, QStringLiteral("UsageSortOrder.Test"));
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.QueueLabel(), QStringLiteral("com.tollmere.quavrel.UsageSortOrder.Test"));
    EXPECT_EQ(RawUsageOrder(path, "SELECT name FROM sqlite_master ORDER BY rowid"),
              (QStringList{"sortorder", "sortorder_kind", "sortorder_weight", "sortorder_typed", "sortorder_result",
                           "sortorder_kind_typed_result"}));
    EXPECT_EQ(RawUsageOrder(path, "SELECT sql FROM sqlite_master WHERE name = 'sortorder'"),
              QStringList{QStringLiteral("CREATE TABLE sortorder (kind TEXT, weight REAL, typed TEXT, result TEXT)")});
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UsageOrderDatabase, AnUnreadableFileGoesToTheTrashAndAFreshOneServes)
{
    const ScopedLogPreferences log({});
    const QString path = UsageOrderPath("broken.sqlite");
    const QByteArray garbage(8192, 'x');
    TestSupport::WriteFile(path, garbage);
    {
        DB db(path, QStringLiteral("UsageSortOrder.Test"));
        ASSERT_TRUE(db.IsOpen());
        db.AddKind(QStringLiteral("Trigger"), QStringLiteral("q"), QStringLiteral("Quit"));
        EXPECT_EQ(db.GetKind(QStringLiteral("Trigger"), QStringLiteral("q")), QStringList{QStringLiteral("Quit")});
    }
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not open UsageSortOrder db ") + path)) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Really could not open")).size());
    QFile trashed(Platform::TrashFolder() + QStringLiteral("/files/broken.sqlite"));
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), garbage);
}

TEST_F(UsageOrderDatabase, AFileThatCannotBeOpenedTwiceLeavesTheOrderEmpty)
{
    const ScopedLogPreferences log({});
    // In a folder that does not exist: neither the file nor a fresh one can be opened.
    const QString path = UsageOrderPath("missing/order.sqlite");
    DB db(path, QStringLiteral("UsageSortOrder.Test"));
    EXPECT_FALSE(db.IsOpen());
    db.AddKind(QStringLiteral("Trigger"), QStringLiteral("q"), QStringLiteral("Quit"));
    EXPECT_TRUE(db.GetKind(QStringLiteral("Trigger"), QStringLiteral("q")).isEmpty());
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not open UsageSortOrder db ") + path)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Really could not open UsageSortOrder db ") + path));
}

TEST_F(UsageOrderDatabase, CompactsTheFileOnTwoChoicesInAHundred)
{
    // The draw is a 32-bit number modulo a million, below 20000 out of a million.
    struct Case
    {
        uint32_t draw;
        bool compacts;
    } cases[] = {{0, true}, {19999, true}, {20000, false}, {1019999, true}, {1020000, false}, {4294967295u, false}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.draw);
        DB::SetRandomSource([&c] { return c.draw; });
        const QString path = UsageOrderPath(QStringLiteral("vacuum%1.sqlite").arg(index++).toUtf8().constData());
        DB db(path, QStringLiteral("UsageSortOrder.Test"));
        ASSERT_TRUE(db.IsOpen());
        // Faded rows of many pages, put there by another writer; the next choice deletes them.
        RawUsageOrder(path,
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                      "INSERT INTO sortorder SELECT 'Trigger', 0.001, 'old' || i, printf('%0200d', i) FROM n");
        ASSERT_EQ(RawUsageOrder(path, "PRAGMA freelist_count"), QStringList{QStringLiteral("0")});
        db.AddKind(QStringLiteral("Trigger"), QStringLiteral("n"), QStringLiteral("New"));
        db.GetKind(QStringLiteral("Trigger"), QStringLiteral("n"));
        EXPECT_EQ(RawUsageOrder(path, "SELECT count(*) FROM sortorder"), QStringList{QStringLiteral("1")});
        const bool freePages = RawUsageOrder(path, "PRAGMA freelist_count").value(0) != QStringLiteral("0");
        EXPECT_EQ(freePages, !c.compacts);
    }
}

TEST(UsageOrder, StartsOncePerProcessRecordsPerKindAndFinishes)
{
    UsageSortOrder::AddPromptWithListMapping(QStringLiteral("sa"), QStringLiteral("Safari"));
    EXPECT_TRUE(UsageSortOrder::GetOrderedAddPromptWithListMapping(QStringLiteral("sa")).isEmpty());
    EXPECT_EQ(UsageSortOrder::Database(), nullptr);

    UsageSortOrder::Start();
    UsageSortOrderDatabase* database = UsageSortOrder::Database();
    ASSERT_NE(database, nullptr);
    UsageSortOrder::Start();
    EXPECT_EQ(UsageSortOrder::Database(), database);
    EXPECT_EQ(database->Path(), QVPreferences::FilePath(QStringLiteral("Quavrel By Name Sort Order.sqlite")));
    EXPECT_EQ(database->QueueLabel(), QStringLiteral("com.tollmere.quavrel.UsageSortOrder.ByName"));

    // Each pair records under its own kind.
    struct Pair
    {
        const char* kind;
        void (*add)(const QString&, const QString&);
        QStringList (*get)(const QString&);
    } pairs[] = {
        {"Trigger", UsageSortOrder::AddTriggerMacroByNameMapping, UsageSortOrder::GetOrderedTriggerMacroByNameMapping},
        {"PromptWithList", UsageSortOrder::AddPromptWithListMapping,
         UsageSortOrder::GetOrderedAddPromptWithListMapping},
        {"PasteByName", UsageSortOrder::AddPasteByNameMapping, UsageSortOrder::GetOrderedAddPasteByNameMapping},
        {"SelectMenuByName", UsageSortOrder::AddSelectMenuByNameMapping,
         UsageSortOrder::GetOrderedAddSelectMenuByNameMapping},
        // The editor's kinds.
        {"Macro", UsageSortOrder::AddSelectMacroMapping, UsageSortOrder::GetOrderedSelectMacroMapping},
        {"Action", UsageSortOrder::AddActionMapping, UsageSortOrder::GetOrderedAddActionMapping},
        {"Token", UsageSortOrder::AddTokenMapping, UsageSortOrder::GetOrderedAddTokenMapping},
        {"Variable", UsageSortOrder::AddVariableMapping, UsageSortOrder::GetOrderedAddVariableMapping},
        {"ICUDateField", UsageSortOrder::AddICUDateFieldMapping, UsageSortOrder::GetOrderedAddICUDateFieldMapping},
        {"Function", UsageSortOrder::AddFunctionMapping, UsageSortOrder::GetOrderedAddFunctionMapping},
    };
    for (const Pair& pair : pairs)
        pair.add(QStringLiteral("k"), QString::fromLatin1(pair.kind) + QStringLiteral(" choice"));
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.kind);
        EXPECT_EQ(pair.get(QStringLiteral("k")), QStringList{QString::fromLatin1(pair.kind) + QStringLiteral(" choice")});
    }
    EXPECT_EQ(RawUsageOrder(database->Path(), "SELECT kind FROM sortorder ORDER BY kind"),
              (QStringList{"Action", "Function", "ICUDateField", "Macro", "PasteByName", "PromptWithList",
                           "SelectMenuByName", "Token", "Trigger", "Variable"}));

    // Finished, it records and answers nothing, and a second start does not reopen it.
    UsageSortOrder::Finish();
    UsageSortOrder::AddTriggerMacroByNameMapping(QStringLiteral("z"), QStringLiteral("Zoom"));
    EXPECT_TRUE(UsageSortOrder::GetOrderedTriggerMacroByNameMapping(QStringLiteral("k")).isEmpty());
    UsageSortOrder::Start();
    EXPECT_EQ(UsageSortOrder::Database(), nullptr);
    EXPECT_EQ(RawUsageOrder(QVPreferences::FilePath(QStringLiteral("Quavrel By Name Sort Order.sqlite")),
                            "SELECT count(*) FROM sortorder WHERE result = 'Zoom'"),
              QStringList{QStringLiteral("0")});
}

TEST(ByNameWidthSetting, WidthsAndStoredNames)
{
    struct Case
    {
        int type;
        int width;
    } widths[] = {{-1, 0}, {0, 0}, {1, 300}, {2, 500}, {3, 750}, {4, 0}};
    for (const Case& c : widths)
        EXPECT_EQ(ByNameWidth::Width(ByNameWidth::Type(c.type)), c.width) << c.type;

    struct Load
    {
        QVariant stored;
        ByNameWidth::Type type;
    } loads[] = {
        {QVariant(), ByNameWidth::kNormal},
        {QStringLiteral("wide"), ByNameWidth::kNormal},
        {QStringLiteral("Wide"), ByNameWidth::kWide},
        {QStringLiteral("Automatic"), ByNameWidth::kAutomatic},
        {QStringLiteral("Narrow"), ByNameWidth::kNarrow},
        {qint64(3), ByNameWidth::kNormal},
    };
    for (const Load& c : loads)
        EXPECT_EQ(ByNameWidth::InitializeFromDictionary({{QStringLiteral("W"), c.stored}}, QStringLiteral("W")), c.type)
            << c.stored.toString().toStdString();

    QVariantMap saved;
    ByNameWidth::SaveToDictionary(saved, ByNameWidth::kNormal, QStringLiteral("W"));
    EXPECT_TRUE(saved.isEmpty());
    ByNameWidth::SaveToDictionary(saved, ByNameWidth::kWide, QStringLiteral("W"));
    EXPECT_EQ(saved.value(QStringLiteral("W")).toString(), QStringLiteral("Wide"));
}

} // namespace UsageSortOrderTests
