// A thin connection to one SQLite database file: cached prepared statements, typed binding
// and reading, custom collations, and an opening procedure that tells a busy database from a
// broken one. A connection is used by one thread at a time (its owner's serial queue).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One bound parameter: text, 64-bit integer, real, data or NULL.
class XSQLiteValue
{
public:
    enum class Kind
    {
        Null,
        Text,
        Integer,
        Real,
        Data,
    };

    XSQLiteValue() = default;
    XSQLiteValue(std::nullptr_t) {}
    XSQLiteValue(const QString& text) : mKind(text.isNull() ? Kind::Null : Kind::Text), mText(text) {}
    XSQLiteValue(const char* text) : mKind(Kind::Text), mText(QString::fromUtf8(text)) {}
    XSQLiteValue(int value) : mKind(Kind::Integer), mInteger(value) {}
    XSQLiteValue(long long value) : mKind(Kind::Integer), mInteger(value) {}
    XSQLiteValue(long value) : mKind(Kind::Integer), mInteger(value) {}
    XSQLiteValue(double value) : mKind(Kind::Real), mReal(value) {}
    XSQLiteValue(const QByteArray& data) : mKind(Kind::Data), mData(data) {}

    Kind kind() const { return mKind; }
    const QString& Text() const { return mText; }
    long long Integer() const { return mInteger; }
    double Real() const { return mReal; }
    const QByteArray& Data() const { return mData; }

private:
    Kind mKind = Kind::Null;
    QString mText;
    long long mInteger = 0;
    double mReal = 0;
    QByteArray mData;
};

class XSQLiteDatabase;

// The rows of one query. The statement stays busy (and cached) until the result set is
// destroyed or Close is called.
class XSQLiteResultSet
{
public:
    XSQLiteResultSet() = default;
    XSQLiteResultSet(XSQLiteResultSet&& other) noexcept;
    XSQLiteResultSet& operator=(XSQLiteResultSet&& other) noexcept;
    ~XSQLiteResultSet();

    // Steps to the next row; false at the end or on an error (the connection's last error
    // then says which).
    bool Next();
    void Close();
    bool IsValid() const { return mStatement != nullptr; }
    // Whether the last Next stopped on an error rather than at the end of the rows.
    bool Failed() const { return mFailed; }

    // A NULL column reads as a null QString, 0, 0.0 or empty data.
    QString StringForColumn(int column) const;
    long long LongLongIntForColumn(int column) const;
    double DoubleForColumn(int column) const;
    QByteArray DataForColumn(int column) const;
    bool ColumnIsNull(int column) const;

private:
    friend class XSQLiteDatabase;
    XSQLiteResultSet(XSQLiteDatabase* database, sqlite3_stmt* statement, const QString& sql, bool cached)
        : mDatabase(database), mStatement(statement), mSQL(sql), mCached(cached)
    {
    }

    XSQLiteDatabase* mDatabase = nullptr;
    sqlite3_stmt* mStatement = nullptr;
    QString mSQL;
    bool mCached = false;
    bool mFailed = false;
};

class XSQLiteDatabase
{
public:
    // How OpenWithRecovery ended.
    enum class OpenOutcome
    {
        Opened,          // the file opened (possibly after waiting for another process)
        OpenedMovedAside, // the old file could not be opened; it was renamed aside, a new one made
        NotOpened,       // no usable database: work without one
    };

    explicit XSQLiteDatabase(const QString& path);
    ~XSQLiteDatabase();

    XSQLiteDatabase(const XSQLiteDatabase&) = delete;
    XSQLiteDatabase& operator=(const XSQLiteDatabase&) = delete;

    const QString& Path() const { return mPath; }

    // Opens the file, creating it (mode 0600) when missing and tightening an existing file of
    // ours to 0600, and reads its schema so that a file that is not a database fails here and
    // not at the first statement. Statements wait up to `busyTimeoutSeconds` for another
    // process's lock.
    bool Open(double busyTimeoutSeconds = 5.0);
    void Close();
    bool IsOpen() const { return mDatabase != nullptr; }
    // Whether the file existed before the last Open created it.
    bool FileExistedBeforeOpen() const { return mExistedBeforeOpen; }

    // Opens `path` the careful way: a busy or locked database is waited for and retried and
    // never counts as broken; a file that really cannot be opened is logged ("Could not open
    // <name> db <path>"), renamed aside with a time stamp (its journal files with it) and a
    // fresh database is opened in its place; when that fails too, "Really could not open
    // <name> db <path>" is logged. Nothing is ever deleted.
    //
    // With MoveAside::OnlyWhenBroken a file is renamed aside only when SQLite says it is damaged
    // or no database (SQLITE_CORRUPT, SQLITE_NOTADB); any other failure (permissions, a full
    // disk, an I/O error) leaves the file where it is and ends in NotOpened, so the user's data
    // is never put aside for a passing condition.
    enum class MoveAside
    {
        OnAnyFailure,
        OnlyWhenBroken,
    };
    static std::unique_ptr<XSQLiteDatabase> OpenWithRecovery(const QString& path, const QString& name,
                                                             OpenOutcome* outcome, QString* movedAsidePath,
                                                             MoveAside moveAside = MoveAside::OnAnyFailure);
    // The name a broken file is renamed to: "<base> (unreadable <time stamp>).<extension>".
    static QString MovedAsidePath(const QString& path);

    void SetShouldCacheStatements(bool cache) { mCacheStatements = cache; }
    bool ShouldCacheStatements() const { return mCacheStatements; }

    // Runs a statement that returns no rows; false on failure (LastErrorCode/Message say why).
    bool ExecuteUpdate(const QString& sql, std::initializer_list<XSQLiteValue> arguments = {});
    // Runs SQL text of one or more statements without parameters.
    bool ExecuteStatements(const QString& sql);
    // Prepares and binds a query; an invalid result set on failure.
    XSQLiteResultSet ExecuteQuery(const QString& sql, std::initializer_list<XSQLiteValue> arguments = {});
    // The first column of the first row as unsigned 64-bit; 0 when the query fails or gives no
    // row (a failure is logged under "always" with the query).
    uint64_t UnsignedLongLongIntForSimpleQuery(const QString& sql);

    bool BeginTransaction();
    bool Commit();
    bool Rollback();
    bool InTransaction() const;

    // Registers a UTF-8 collation; `compare` gets both operands as raw UTF-8 bytes.
    using CollationFunction = std::function<int(const char* a, int aLength, const char* b, int bLength)>;
    bool MakeCollation(const QString& name, CollationFunction compare);

    int LastErrorCode() const;
    int LastExtendedErrorCode() const;
    QString LastErrorMessage() const;
    int64_t Changes() const;

    // A statement that should not fail did: an assertion naming the statement, then the
    // database's error (or that none is open) at "always".
    static void ReportStatementFailure(const XSQLiteDatabase* database, const QString& sql);

    // Busy and locked results: another connection holds the file for now.
    static bool IsTransientError(int code);
    // Damaged or foreign files: the only results that mean the file itself is unusable.
    static bool IsBrokenFileError(int code);

    // Routes the wrapper's own error messages into the log under "always" ("%@"). Until it
    // is installed they go to standard error.
    static void SetGlobalCustomLogBlock();
    // Replaces the routing (tests); an empty function restores standard error.
    static void SetLogHook(std::function<void(const QString&)> hook);

private:
    friend class XSQLiteResultSet;

    sqlite3_stmt* Prepare(const QString& sql, bool* cached);
    bool Bind(sqlite3_stmt* statement, std::initializer_list<XSQLiteValue> arguments);
    void Release(const QString& sql, sqlite3_stmt* statement, bool cached);
    void ReportError(const QString& sql);
    void FinalizeCachedStatements();
    bool ProbeSchema();

    QString mPath;
    sqlite3* mDatabase = nullptr;
    bool mCacheStatements = false;
    bool mExistedBeforeOpen = false;
    struct CachedStatement
    {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::unordered_map<QString, CachedStatement> mStatements;
    std::unordered_map<QString, std::unique_ptr<CollationFunction>> mCollations;
};
