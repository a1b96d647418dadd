#include "XCAF/XSQLiteDatabase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::mutex gLogMutex;
std::function<void(const QString&)> gLogHook;

void WrapperLog(const QString& message)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(gLogMutex);
        hook = gLogHook;
    }
    if (hook)
        hook(message);
    else
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

int CollationTrampoline(void* context, int aLength, const void* a, int bLength, const void* b)
{
    const auto* compare = static_cast<XSQLiteDatabase::CollationFunction*>(context);
    return (*compare)(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

constexpr double kSecondsFrom1970To2001 = 978307200.0;

// The journal files that belong to a database and must travel with it: a hot journal left
// behind would be rolled back into whatever file later takes the name.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};
} // namespace

// MARK: - XSQLiteResultSet

XSQLiteResultSet::XSQLiteResultSet(XSQLiteResultSet&& other) noexcept
    : mDatabase(other.mDatabase), mStatement(other.mStatement), mSQL(std::move(other.mSQL)), mCached(other.mCached),
      mFailed(other.mFailed)
{
    other.mStatement = nullptr;
    other.mDatabase = nullptr;
}

XSQLiteResultSet& XSQLiteResultSet::operator=(XSQLiteResultSet&& other) noexcept
{
    if (this != &other)
    {
        Close();
        mDatabase = other.mDatabase;
        mStatement = other.mStatement;
        mSQL = std::move(other.mSQL);
        mCached = other.mCached;
        mFailed = other.mFailed;
        other.mStatement = nullptr;
        other.mDatabase = nullptr;
    }
    return *this;
}

XSQLiteResultSet::~XSQLiteResultSet()
{
    Close();
}

bool XSQLiteResultSet::Next()
{
    if (!mStatement)
        return false;
    const int rc = sqlite3_step(mStatement);
    if (rc == SQLITE_ROW)
        return true;
    mFailed = rc != SQLITE_DONE;
    if (mFailed && mDatabase)
        mDatabase->ReportError(mSQL);
    return false;
}

void XSQLiteResultSet::Close()
{
    if (mStatement && mDatabase)
        mDatabase->Release(mSQL, mStatement, mCached);
    mStatement = nullptr;
    mDatabase = nullptr;
}

QString XSQLiteResultSet::StringForColumn(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(mStatement, column));
}

long long XSQLiteResultSet::LongLongIntForColumn(int column) const
{
    return sqlite3_column_int64(mStatement, column);
}

double XSQLiteResultSet::DoubleForColumn(int column) const
{
    return sqlite3_column_double(mStatement, column);
}

QByteArray XSQLiteResultSet::DataForColumn(int column) const
{
    const void* blob = sqlite3_column_blob(mStatement, column);
    if (!blob)
        return QByteArray();
    return QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(mStatement, column));
}

bool XSQLiteResultSet::ColumnIsNull(int column) const
{
    return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

// MARK: - XSQLiteDatabase

XSQLiteDatabase::XSQLiteDatabase(const QString& path) : mPath(path) {}

XSQLiteDatabase::~XSQLiteDatabase()
{
    Close();
}

bool XSQLiteDatabase::Open(double busyTimeoutSeconds)
{
    Close();
    const QByteArray path = QFile::encodeName(mPath);
    struct stat info;
    mExistedBeforeOpen = ::stat(path.constData(), &info) == 0;
    if (!mExistedBeforeOpen)
    {
        // Made here rather than by SQLite so that the file (and the journals SQLite gives the
        // same mode) is never readable by others, whatever the umask.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    else if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
    {
        ::chmod(path.constData(), 0600);
    }

    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                   nullptr);
    mDatabase = handle;
    if (!handle)
        return false;
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, int(busyTimeoutSeconds * 1000));
    if (rc != SQLITE_OK)
    {
        // Keep the handle until the caller has read the error; the next Open or Close drops it.
        return false;
    }
    return ProbeSchema();
}

bool XSQLiteDatabase::ProbeSchema()
{
    // Preparing reads the schema, which is where a file that is not a database shows itself.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(mDatabase, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
        sqlite3_finalize(statement);
    }
    return rc == SQLITE_OK;
}

void XSQLiteDatabase::Close()
{
    if (!mDatabase)
        return;
    FinalizeCachedStatements();
    const int rc = sqlite3_close(mDatabase);
    if (rc != SQLITE_OK)
    {
        WrapperLog(QVFormat("Unable to close database %@: %d \"%@\"", mPath, rc, QString::fromUtf8(sqlite3_errmsg(mDatabase))));
        sqlite3_close_v2(mDatabase);
    }
    mDatabase = nullptr;
    mCollations.clear();
}

void XSQLiteDatabase::FinalizeCachedStatements()
{
    for (auto& entry : mStatements)
        sqlite3_finalize(entry.second.statement);
    mStatements.clear();
}

QString XSQLiteDatabase::MovedAsidePath(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(
        qint64((Platform::Clock::Get().AbsoluteTime() + kSecondsFrom1970To2001) * 1000.0));
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString candidate = QVFormat("%@/%@ (unreadable %@)%@", folder, base, stamp, suffix);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QVFormat("%@/%@ (unreadable %@ %d)%@", folder, base, stamp, n, suffix);
    return candidate;
}

std::unique_ptr<XSQLiteDatabase> XSQLiteDatabase::OpenWithRecovery(const QString& path, const QString& name,
                                                                   OpenOutcome* outcome, QString* movedAsidePath,
                                                                   MoveAside moveAside)
{
    OpenOutcome ignoredOutcome;
    if (!outcome)
        outcome = &ignoredOutcome;
    if (movedAsidePath)
        movedAsidePath->clear();
    auto database = std::make_unique<XSQLiteDatabase>(path);

    // Another process writing (or a crashed one's hot journal being rolled back) is not a
    // broken file: wait for it, twice, and then go on with the connection rather than touch
    // the file.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (database->Open())
        {
            *outcome = OpenOutcome::Opened;
            return database;
        }
        if (!IsTransientError(database->LastErrorCode()))
            break;
    }
    if (database->IsOpen() && IsTransientError(database->LastErrorCode()))
    {
        QVLog("always", "%@ db %@ is busy; going on and waiting at each statement", name, path);
        *outcome = OpenOutcome::Opened;
        return database;
    }

    QVLog("always", "Could not open %@ db %@", name, path);
    QVLog("always", "FMMDB error %d: %@", database->LastErrorCode(), database->LastErrorMessage());
    const bool broken = IsBrokenFileError(database->LastErrorCode());
    database->Close();
    if (moveAside == MoveAside::OnlyWhenBroken && !broken)
    {
        *outcome = OpenOutcome::NotOpened;
        return nullptr;
    }

    // Keep the unreadable file (and its journals) under a new name; never delete it.
    QString moved;
    const QByteArray from = QFile::encodeName(path);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
    {
        moved = MovedAsidePath(path);
        if (::rename(from.constData(), QFile::encodeName(moved).constData()) != 0)
        {
            QVLog("always", "Could not move %@ aside: %s", path, std::strerror(errno));
            QVLog("always", "Really could not open %@ db %@", name, path);
            *outcome = OpenOutcome::NotOpened;
            return nullptr;
        }
        for (const char* companion : kCompanionSuffixes)
        {
            const QByteArray companionPath = from + companion;
            if (::access(companionPath.constData(), F_OK) == 0)
                ::rename(companionPath.constData(), QFile::encodeName(moved + QString::fromLatin1(companion)).constData());
        }
        QVLog("always", "Moved %@ db aside to %@", name, moved);
    }

    if (database->Open())
    {
        *outcome = moved.isEmpty() ? OpenOutcome::Opened : OpenOutcome::OpenedMovedAside;
        if (movedAsidePath)
            *movedAsidePath = moved;
        return database;
    }
    QVLog("always", "Really could not open %@ db %@", name, path);
    QVLog("always", "FMMDB error %d: %@", database->LastErrorCode(), database->LastErrorMessage());
    if (movedAsidePath)
        *movedAsidePath = moved;
    *outcome = OpenOutcome::NotOpened;
    return nullptr;
}

sqlite3_stmt* XSQLiteDatabase::Prepare(const QString& sql, bool* cached)
{
    *cached = false;
    if (!mDatabase)
        return nullptr;
    if (mCacheStatements)
    {
        const auto found = mStatements.find(sql);
        if (found != mStatements.end() && !found->second.inUse)
        {
            found->second.inUse = true;
            *cached = true;
            return found->second.statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const unsigned flags = mCacheStatements ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(mDatabase, utf8.constData(), int(utf8.size()), flags, &statement, nullptr) != SQLITE_OK)
    {
        ReportError(sql);
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (mCacheStatements && mStatements.find(sql) == mStatements.end())
    {
        mStatements.emplace(sql, CachedStatement{statement, true});
        *cached = true;
    }
    return statement;
}

bool XSQLiteDatabase::Bind(sqlite3_stmt* statement, std::initializer_list<XSQLiteValue> arguments)
{
    if (int(arguments.size()) != sqlite3_bind_parameter_count(statement))
    {
        WrapperLog(QVFormat("Error: the bind count is not correct for the # of variables (%@)",
                            QString::fromUtf8(sqlite3_sql(statement))));
        return false;
    }
    int index = 1;
    for (const XSQLiteValue& argument : arguments)
    {
        int rc = SQLITE_OK;
        switch (argument.kind())
        {
        case XSQLiteValue::Kind::Null:
            rc = sqlite3_bind_null(statement, index);
            break;
        case XSQLiteValue::Kind::Text:
        {
            const QByteArray utf8 = argument.Text().toUtf8();
            rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case XSQLiteValue::Kind::Integer:
            rc = sqlite3_bind_int64(statement, index, argument.Integer());
            break;
        case XSQLiteValue::Kind::Real:
            rc = sqlite3_bind_double(statement, index, argument.Real());
            break;
        case XSQLiteValue::Kind::Data:
            rc = sqlite3_bind_blob(statement, index, argument.Data().constData(), int(argument.Data().size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

void XSQLiteDatabase::Release(const QString& sql, sqlite3_stmt* statement, bool cached)
{
    if (!cached)
    {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    const auto found = mStatements.find(sql);
    if (found != mStatements.end() && found->second.statement == statement)
        found->second.inUse = false;
}

void XSQLiteDatabase::ReportError(const QString& sql)
{
    if (!mDatabase)
        return;
    WrapperLog(QVFormat("DB Error: %d \"%@\"", sqlite3_errcode(mDatabase), QString::fromUtf8(sqlite3_errmsg(mDatabase))));
    WrapperLog(QVFormat("DB Query: %@", sql));
    WrapperLog(QVFormat("DB Path: %@", mPath));
}

bool XSQLiteDatabase::ExecuteUpdate(const QString& sql, std::initializer_list<XSQLiteValue> arguments)
{
    bool cached = false;
    sqlite3_stmt* statement = Prepare(sql, &cached);
    if (!statement)
        return false;
    if (!Bind(statement, arguments))
    {
        Release(sql, statement, cached);
        return false;
    }
    int rc;
    do
        rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW);
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        ReportError(sql);
    // Resetting repeats the step's error code, so what LastErrorCode reports stays the
    // failure's own.
    Release(sql, statement, cached);
    return ok;
}

bool XSQLiteDatabase::ExecuteStatements(const QString& sql)
{
    if (!mDatabase)
        return false;
    const int rc = sqlite3_exec(mDatabase, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ReportError(sql);
    return rc == SQLITE_OK;
}

XSQLiteResultSet XSQLiteDatabase::ExecuteQuery(const QString& sql, std::initializer_list<XSQLiteValue> arguments)
{
    bool cached = false;
    sqlite3_stmt* statement = Prepare(sql, &cached);
    if (!statement)
        return XSQLiteResultSet();
    if (!Bind(statement, arguments))
    {
        Release(sql, statement, cached);
        return XSQLiteResultSet();
    }
    return XSQLiteResultSet(this, statement, sql, cached);
}

uint64_t XSQLiteDatabase::UnsignedLongLongIntForSimpleQuery(const QString& sql)
{
    XSQLiteResultSet rows = ExecuteQuery(sql);
    if (rows.IsValid() && rows.Next())
        return uint64_t(rows.LongLongIntForColumn(0));
    QVLog("always", "Simple query failed: %@", sql);
    return 0;
}

bool XSQLiteDatabase::BeginTransaction()
{
    // Immediate: the write lock is taken (waiting for the busy time-out) at the start, so a
    // transaction never fails half-way for want of it, and readers are not shut out.
    return ExecuteUpdate(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
}

bool XSQLiteDatabase::Commit()
{
    return ExecuteUpdate(QStringLiteral("COMMIT TRANSACTION"));
}

bool XSQLiteDatabase::Rollback()
{
    return ExecuteUpdate(QStringLiteral("ROLLBACK TRANSACTION"));
}

bool XSQLiteDatabase::InTransaction() const
{
    return mDatabase && !sqlite3_get_autocommit(mDatabase);
}

bool XSQLiteDatabase::MakeCollation(const QString& name, CollationFunction compare)
{
    if (!mDatabase)
        return false;
    auto function = std::make_unique<CollationFunction>(std::move(compare));
    const int rc = sqlite3_create_collation_v2(mDatabase, name.toUtf8().constData(), SQLITE_UTF8, function.get(),
                                               CollationTrampoline, nullptr);
    if (rc != SQLITE_OK)
        return false;
    mCollations[name] = std::move(function);
    return true;
}

bool XSQLiteDatabase::IsBrokenFileError(int code)
{
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

int XSQLiteDatabase::LastErrorCode() const
{
    return mDatabase ? (sqlite3_errcode(mDatabase) & 0xff) : SQLITE_CANTOPEN;
}

int XSQLiteDatabase::LastExtendedErrorCode() const
{
    return mDatabase ? sqlite3_extended_errcode(mDatabase) : SQLITE_CANTOPEN;
}

QString XSQLiteDatabase::LastErrorMessage() const
{
    return mDatabase ? QString::fromUtf8(sqlite3_errmsg(mDatabase)) : QStringLiteral("no database is open");
}

void XSQLiteDatabase::ReportStatementFailure(const XSQLiteDatabase* database, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    QVAssertFailed(text.constData());
    QVLog("always", "FMMDB error %d: %@", database ? database->LastErrorCode() : 0,
          database ? database->LastErrorMessage() : QStringLiteral("no database is open"));
}

int64_t XSQLiteDatabase::Changes() const
{
    return mDatabase ? sqlite3_changes64(mDatabase) : 0;
}

bool XSQLiteDatabase::IsTransientError(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void XSQLiteDatabase::SetGlobalCustomLogBlock()
{
    SetLogHook([](const QString& message) { QVLog("always", "%@", message); });
}

void XSQLiteDatabase::SetLogHook(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(gLogMutex);
    gLogHook = std::move(hook);
}
