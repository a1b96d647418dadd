#include "Utility/Prompts/UsageSortOrderDatabase.h"

#include <sys/random.h>

#include <QFileInfo>

#include "Platform/Workspace.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XSQLiteDatabase.h"

namespace
{
const QString kUsageSchema[] = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS sortorder (kind TEXT, weight REAL, typed TEXT, result TEXT)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS sortorder_kind ON sortorder(kind)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS sortorder_weight ON sortorder(weight)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS sortorder_typed ON sortorder(typed)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS sortorder_result ON sortorder(result)"),
    QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS sortorder_kind_typed_result ON sortorder(kind, typed, result)"),
};
const QString kUsageInsert =
    QStringLiteral("INSERT OR IGNORE INTO sortorder (kind, weight, typed, result) VALUES (?, 0, ?, ?)");
const QString kUsageAdd = QStringLiteral("UPDATE sortorder SET weight = weight + ? WHERE kind = ? AND typed = ? AND result = ?");
const QString kUsageDecayTyped = QStringLiteral("UPDATE sortorder SET weight = weight * ? WHERE kind = ? AND typed = ?");
const QString kUsageDecayKind = QStringLiteral("UPDATE sortorder SET weight = weight * ? WHERE kind = ?");
const QString kUsageKill = QStringLiteral("DELETE FROM sortorder WHERE weight < ?");
const QString kUsageLookup = QStringLiteral("SELECT result FROM sortorder WHERE kind = ? AND typed = ? ORDER BY weight DESC");

std::function<uint32_t()>& UsageRandomSource()
{
    static std::function<uint32_t()> source;
    return source;
}

uint32_t UsageRandomNumber()
{
    if (UsageRandomSource())
        return UsageRandomSource()();
    uint32_t value = 0;
    while (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
    {
    }
    return value;
}

void ReportUsageFailure(XSQLiteDatabase& database, const QString& sql)
{
    QVAssertFailed(sql.toUtf8().constData());
    QVLog("always", "FMMDB error %d: %@", database.LastErrorCode(), database.LastErrorMessage());
}

bool ExecuteUsage(XSQLiteDatabase& database, const QString& sql, std::initializer_list<XSQLiteValue> arguments = {})
{
    if (database.ExecuteUpdate(sql, arguments))
        return true;
    ReportUsageFailure(database, sql);
    return false;
}

// The open database, or null with the reason's code in `error`.
std::unique_ptr<XSQLiteDatabase> OpenUsageFile(const QString& path, int* error)
{
    auto database = std::make_unique<XSQLiteDatabase>(path);
    if (database->Open())
        return database;
    *error = database->LastErrorCode();
    database->Close();
    return nullptr;
}
} // namespace

UsageSortOrderDatabase::UsageSortOrderDatabase(const QString& path, const QString& queueName)
    : mPath(path), mQueue(std::make_unique<XDispatchQueue>(queueName))
{
    // Opening may wait for another process's lock; nobody on the main thread waits for it
    // until the first lookup.
    ++mPending;
    mQueue->Async(
        [this]
        {
            {
                const std::lock_guard lock(mConnection);
                OpenOnQueue();
            }
            --mPending;
        });
}

UsageSortOrderDatabase::~UsageSortOrderDatabase()
{
    Finish();
}

void UsageSortOrderDatabase::SetRandomSource(std::function<uint32_t()> source)
{
    UsageRandomSource() = std::move(source);
}

void UsageSortOrderDatabase::OpenOnQueue()
{
    int error = 0;
    mDatabase = OpenUsageFile(mPath, &error);
    if (!mDatabase)
    {
        QVLog("always", "Could not open UsageSortOrder db %@", mPath);
        // A file another process keeps locked past the busy time-out is still a good file, and
        // only a file is ever put in the trash in place of a database.
        if (XSQLiteDatabase::IsTransientError(error))
            QVLog("always", "UsageSortOrder db %@ is busy (%d); working without it", mPath, error);
        else if (QFileInfo(mPath).isFile())
        {
            const QVResult<QString> trashed = Platform::MoveToTrash(mPath);
            if (!trashed)
                QVLog("always", "UsageSortOrder db %@ could not be moved to the trash: %@", mPath, trashed.error());
        }
        if (!XSQLiteDatabase::IsTransientError(error))
            mDatabase = OpenUsageFile(mPath, &error);
        if (!mDatabase)
        {
            QVLog("always", "Really could not open UsageSortOrder db %@", mPath);
            return;
        }
    }
    // Each choice runs the same few statements over and over.
    mDatabase->SetShouldCacheStatements(true);
    RunSchema();
}

void UsageSortOrderDatabase::RunSchema()
{
    for (const QString& statement : kUsageSchema)
        ExecuteUsage(*mDatabase, statement);
}

void UsageSortOrderDatabase::AddKind(const QString& kind, const QString& typed, const QString& result)
{
    QVAssertText(!kind.isEmpty(), "kind.length > 0");
    if (mFinished || typed.isEmpty())
        return;
    ++mPending;
    mQueue->Async(
        [this, kind, typed, result]
        {
            {
                const std::lock_guard lock(mConnection);
                Record(kind, typed, result);
            }
            --mPending;
        });
}

void UsageSortOrderDatabase::Record(const QString& kind, const QString& typed, const QString& result)
{
    if (!mDatabase)
    {
        QVAssertFailed("db");
        return;
    }
    XSQLiteDatabase& db = *mDatabase;
    const qsizetype n = typed.size();
    // One transaction for the whole choice: one journal sync instead of one per statement,
    // and the editor never sees half a choice.
    const bool inTransaction = db.BeginTransaction();
    if (!inTransaction)
        ReportUsageFailure(db, QStringLiteral("BEGIN"));
    for (qsizetype i = 1; i <= n; ++i)
        ExecuteUsage(db, kUsageInsert, {kind, typed.left(i), result});
    for (qsizetype i = 1; i < n; ++i)
        ExecuteUsage(db, kUsageAdd, {double(kAddToSubStrings), kind, typed.left(i), result});
    ExecuteUsage(db, kUsageAdd, {double(kAddToFullStrings), kind, typed, result});
    for (qsizetype i = 1; i <= n; ++i)
        ExecuteUsage(db, kUsageDecayTyped, {double(kDecaySubStrings), kind, typed.left(i)});
    ExecuteUsage(db, kUsageDecayKind, {double(kDecayAll), kind});
    ExecuteUsage(db, kUsageKill, {double(kKillLevel)});
    if (inTransaction && !db.Commit())
        ReportUsageFailure(db, QStringLiteral("COMMIT"));
    // Deleting rows leaves free pages behind; now and then give them back.
    if (double(UsageRandomNumber() % 1000000) / 1000000.0 < 0.02)
        ExecuteUsage(db, QStringLiteral("VACUUM"));
}

QStringList UsageSortOrderDatabase::GetKind(const QString& kind, const QString& typed)
{
    QStringList results;
    if (mFinished)
        return results;
    // Writes are queued only by the callers' thread, this one: none can come in between.
    if (mPending == 0)
    {
        const std::lock_guard lock(mConnection);
        Lookup(kind, typed, results);
    }
    else
        mQueue->Sync(
            [&]
            {
                const std::lock_guard lock(mConnection);
                Lookup(kind, typed, results);
            });
    return results;
}

void UsageSortOrderDatabase::Lookup(const QString& kind, const QString& typed, QStringList& results)
{
    if (!mDatabase)
        return;
    XSQLiteResultSet rows = mDatabase->ExecuteQuery(kUsageLookup, {kind, typed});
    if (!rows.IsValid())
    {
        ReportUsageFailure(*mDatabase, kUsageLookup);
        return;
    }
    while (rows.Next())
        results.append(rows.StringForColumn(0));
    if (rows.Failed())
        ReportUsageFailure(*mDatabase, kUsageLookup);
}

bool UsageSortOrderDatabase::IsOpen()
{
    bool open = false;
    if (!mFinished)
        mQueue->Sync(
            [&]
            {
                const std::lock_guard lock(mConnection);
                open = mDatabase && mDatabase->IsOpen();
            });
    return open;
}

void UsageSortOrderDatabase::Finish()
{
    if (mFinished)
        return;
    mFinished = true;
    mQueue->Sync(
        [this]
        {
            const std::lock_guard lock(mConnection);
            if (mDatabase)
                mDatabase->Close();
            mDatabase.reset();
        });
}
