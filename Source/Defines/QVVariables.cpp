#include "Defines/QVVariables.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "Defines/QVPreferences.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "Platform/DesktopNotifications.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Collections/CaseInsensitiveMutableDictionary.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVCaseFolding.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XSQLiteDatabase.h"

namespace
{

// MARK: - Characters

// The whitespace and newlines that qvr_stringByTrimmingWhitespace removes; trimmed here
// without copying, since every variable access starts with it.
bool IsWhitespaceOrNewline(char16_t c)
{
    return QChar::isSpace(c);
}

bool IsAlpha(char32_t c)
{
    if (c < 0x80)
        return unsigned((c | 0x20) - 'a') < 26;
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool IsAlnum(char32_t c)
{
    if (c < 0x80)
        return unsigned((c | 0x20) - 'a') < 26 || unsigned(c - '0') < 10;
    return u_hasBinaryProperty(UChar32(c), UCHAR_POSIX_ALNUM);
}

// "\A\p{Alpha}[\p{alnum} _]*\z" over code points; an unpaired surrogate fails.
bool MatchesNamePattern(QStringView name)
{
    const qsizetype length = name.size();
    if (length == 0)
        return false;
    const char16_t* units = reinterpret_cast<const char16_t*>(name.data());
    for (qsizetype i = 0; i < length; ++i)
    {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            if (c >= 0xDC00 || i + 1 >= length || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (i == 0 || (i == 1 && c >= 0x10000))
        {
            if (!IsAlpha(c))
                return false;
        }
        else if (c != u' ' && c != u'_' && !IsAlnum(c))
            return false;
    }
    return true;
}

QStringView Trimmed(QStringView name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && IsWhitespaceOrNewline(name[start].unicode()))
        ++start;
    while (end > start && IsWhitespaceOrNewline(name[end - 1].unicode()))
        --end;
    return name.mid(start, end - start);
}

// Case-insensitive match of an ASCII lower-case word, by simple case folding of each unit (so
// the Kelvin sign matches k and the long s matches s, as the regular expressions would).
char16_t FoldUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

template <size_t N> bool HasFoldedPrefix(QStringView name, const char (&word)[N])
{
    constexpr qsizetype length = qsizetype(N - 1);
    if (name.size() < length)
        return false;
    for (qsizetype i = 0; i < length; ++i)
        if (FoldUnit(name[i].unicode()) != char16_t(word[i]))
            return false;
    return true;
}

template <size_t N> bool HasFoldedSuffix(QStringView name, const char (&word)[N])
{
    constexpr qsizetype length = qsizetype(N - 1);
    if (name.size() < length)
        return false;
    const qsizetype offset = name.size() - length;
    for (qsizetype i = 0; i < length; ++i)
        if (FoldUnit(name[offset + i].unicode()) != char16_t(word[i]))
            return false;
    return true;
}

enum class NameKind
{
    Password,
    Local,
    Instance,
    Global,
};

// `name` is a valid (trimmed) name.
NameKind Classify(QStringView name)
{
    if (HasFoldedPrefix(name, "pw") || HasFoldedPrefix(name, "password") || HasFoldedSuffix(name, "pw") ||
        HasFoldedSuffix(name, "password"))
        return NameKind::Password;
    if (HasFoldedPrefix(name, "local"))
        return NameKind::Local;
    if (HasFoldedPrefix(name, "instance"))
        return NameKind::Instance;
    return NameKind::Global;
}

// MARK: - Comparisons

// The case-insensitive comparison of names (the UNOCASE collation and the in-memory tables):
// ordering by case-folded UTF-16 units, with a fast path while both texts are ASCII.
int CompareFolded(const QString& a, const QString& b)
{
    const int result = QVCaseInsensitiveCompare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int UnocaseCompare(const char* a, int aLength, const char* b, int bLength)
{
    const int common = std::min(aLength, bLength);
    for (int i = 0; i < common; ++i)
    {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) & 0x80)
            return CompareFolded(QString::fromUtf8(a, aLength), QString::fromUtf8(b, bLength));
        if (ca >= 'A' && ca <= 'Z')
            ca |= 0x20;
        if (cb >= 'A' && cb <= 'Z')
            cb |= 0x20;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (aLength == bLength)
        return 0;
    // The rest of the longer text may still hold units that fold differently; only the
    // length decides once the common part is equal, since folding never empties a character.
    return aLength < bLength ? -1 : 1;
}

// The platform's localised standard comparison; texts it calls equal are ordered by their
// units, so distinct names never tie (the access record's keys rely on that).
int LocalizedStandardCompare(const QString& a, const QString& b)
{
    if (const int result = QVLocalizedStandardCompare(a, b))
        return result < 0 ? -1 : 1;
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// MARK: - In-memory tables

using VariableTable = CaseInsensitiveMutableDictionary<QString>;

template <typename Function>
void ForEachVariable(const VariableTable& table, Function function)
{
    for (const QString& name : table.allKeys())
        function(name, table.objectForKey(name).value_or(QString()));
}

// MARK: - Store state

const QString kSelectValue = QStringLiteral("SELECT value FROM variables WHERE name = ?");
const QString kInsertOrReplace = QStringLiteral("INSERT OR REPLACE INTO variables VALUES( ? , ? )");
const QString kDeleteByName = QStringLiteral("DELETE FROM variables WHERE name = ?");
const QString kCountChange = QStringLiteral("UPDATE changes SET count = (count % 1000000) + 1 WHERE name = ?");
const QString kSelectAll = QStringLiteral("SELECT name, value FROM variables");

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS variables (name TEXT COLLATE UNOCASE, value TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS variables_name ON variables(name COLLATE UNOCASE)",
    "CREATE TABLE IF NOT EXISTS changes (name TEXT, count INTEGER)",
    "CREATE UNIQUE INDEX IF NOT EXISTS changes_name ON changes(name)",
};

// Global values already read, so that a read while nothing changed costs no transaction (a
// calculation in a loop reads its variables on every pass). Our own writes update it as they
// commit. Another process (the editor) writing the file modifies it, which the inotify watch
// reports at once, so the first read after any report asks SQLite whether another connection
// committed ("PRAGMA data_version" ignores this connection's own commits) and forgets every
// value when one did. Without a watch nothing is kept.
struct GlobalValueCache
{
    // By the name as the reader spelled it (no folding on the way), the stored text or
    // nullopt for no row; `spellings` finds every spelling of one name (by its folded form, the
    // UNOCASE equality) when that name is written.
    QHash<QString, std::optional<QString>> values;
    QHash<QString, QStringList> spellings;
    // Every row (by folded name: spelling and value) once a listing has read them all, so that a
    // script's environment, listed at each launch, costs no query while nothing changed.
    QHash<QString, std::pair<QString, QString>> rows;
    bool rowsComplete = false;
    int watch = -1;
    long long dataVersion = -1;
};

// Enough for every variable a large macro set reads; past it the values are read again.
constexpr qsizetype kMostCachedGlobals = 16384;

// Everything here is touched on the queue only (Start and Finish run while it is idle).
struct Store
{
    std::unique_ptr<XSQLiteDatabase> database;
    GlobalValueCache globals;
    bool keepsMemoryTables = false;
    VariableTable passwords;
    QHash<QUuid, VariableTable> locals;
    QHash<QUuid, VariableTable> instances;
    QHash<QUuid, QHash<int, QString>> specialValues;
};

// The queue is process-wide and never destroyed; the store is replaced by each Start.
std::once_flag gQueueOnce;
XDispatchQueue* gQueue = nullptr;
Store* gStore = nullptr;
std::atomic<bool> gEditorBehaviour{false};

XDispatchQueue& Queue()
{
    std::call_once(gQueueOnce, [] { gQueue = new XDispatchQueue(QStringLiteral("Variables")); });
    return *gQueue;
}

// The store is serialised by its queue: every job holds gStoreMutex while it runs. A read
// from the main thread when nothing is queued runs on the calling thread under the same
// mutex instead of waiting for a round trip through the queue's thread (as a synchronous
// dispatch onto an idle serial queue does); writes come only from the main thread, so "nothing
// queued" there means every earlier write has been applied.
std::mutex gStoreMutex;
std::atomic<int> gQueuedJobs{0};

void Submit(std::function<void()> job)
{
    ++gQueuedJobs;
    Queue().Async([job = std::move(job)] {
        {
            std::lock_guard lock(gStoreMutex);
            job();
        }
        --gQueuedJobs;
    });
}

template <typename Job> void RunOnStore(const Job& job)
{
    if (gQueuedJobs.load() == 0 && !Queue().IsCurrent())
    {
        std::lock_guard lock(gStoreMutex);
        job();
        return;
    }
    Queue().Sync([&] {
        std::lock_guard lock(gStoreMutex);
        job();
    });
}

bool RunStatement(XSQLiteDatabase* database, const QString& sql, std::initializer_list<XSQLiteValue> arguments = {})
{
    if (database && database->ExecuteUpdate(sql, arguments))
        return true;
    XSQLiteDatabase::ReportStatementFailure(database, sql);
    return false;
}

// MARK: - Listeners and hooks

// By folded name: a write under another spelling is a write of the same variable.
std::mutex gListenerMutex;
QHash<QString, int> gListeners;

bool HasListeners(const QString& name)
{
    const QString folded = QVCaseFold(name);
    std::lock_guard lock(gListenerMutex);
    return gListeners.contains(folded);
}

std::mutex gQVVariablesHookMutex;
std::function<bool()> gIsDebuggingHook;
std::function<void()> gNoteVariableAccessedHook;
std::atomic<bool> gHasDebuggerHook{false};

bool IsDebugging()
{
    std::function<bool()> hook;
    {
        std::lock_guard lock(gQVVariablesHookMutex);
        hook = gIsDebuggingHook;
    }
    return hook && hook();
}

void NoteVariableAccessed()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(gQVVariablesHookMutex);
        hook = gNoteVariableAccessedHook;
    }
    if (hook)
        hook();
}

// Main thread: tells an open debugger, later on the main queue, that variables changed.
void TellDebugger()
{
    if (IsDebugging())
        Platform::RunOnMainThread([] { NoteVariableAccessed(); });
}

void PostVariableChanged(const QString& name)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_VariableChanged"),
                                          QVariantMap{{QStringLiteral("Variable"), name}}, true);
}

// MARK: - Access record (main thread only)

struct AccessKey
{
    QUuid group;
    QUuid macroInstance;
    QString name;
};

// Orders like the upper-case UUID texts would: field by field, then the node bytes.
int CompareUuid(const QUuid& a, const QUuid& b)
{
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3)
        return a.data3 < b.data3 ? -1 : 1;
    const int nodes = std::memcmp(a.data4, b.data4, sizeof a.data4);
    return nodes < 0 ? -1 : (nodes > 0 ? 1 : 0);
}

struct AccessKeyLess
{
    bool operator()(const AccessKey& a, const AccessKey& b) const
    {
        if (const int group = CompareUuid(a.group, b.group))
            return group < 0;
        // A null UUID is all zeros, so a missing macro instance sorts first.
        if (const int instance = CompareUuid(a.macroInstance, b.macroInstance))
            return instance < 0;
        if (a.name.isNull() || b.name.isNull())
            return a.name.isNull() && !b.name.isNull();
        return LocalizedStandardCompare(a.name, b.name) < 0;
    }
};

using AccessRecord = std::map<AccessKey, uint64_t, AccessKeyLess>;
AccessRecord gAccessRecord;
uint64_t gAccessCounter = 0;

// The record's entry for a key spelled exactly so, found again without collating: a loop that
// reads the same variables on every pass would otherwise pay several collator comparisons per
// read. Emptied whenever entries leave the record (map iterators stay valid until then).
struct ExactAccessKeyHash
{
    size_t operator()(const AccessKey& key) const
    {
        return qHashMulti(0, key.group, key.macroInstance, key.name);
    }
};
struct ExactAccessKeyEqual
{
    bool operator()(const AccessKey& a, const AccessKey& b) const
    {
        return a.group == b.group && a.macroInstance == b.macroInstance && a.name == b.name;
    }
};
std::unordered_map<AccessKey, AccessRecord::iterator, ExactAccessKeyHash, ExactAccessKeyEqual> gAccessShortcuts;

void NoteAccess(AccessKey key, uint64_t counter)
{
    const auto shortcut = gAccessShortcuts.find(key);
    if (shortcut != gAccessShortcuts.end())
    {
        shortcut->second->second = counter;
        return;
    }
    const auto entry = gAccessRecord.insert_or_assign(key, counter).first;
    gAccessShortcuts.emplace(std::move(key), entry);
}

void ForgetAllAccess()
{
    gAccessShortcuts.clear();
    gAccessRecord.clear();
}

void ForgetGroupAccess(const QUuid& group)
{
    gAccessShortcuts.clear();
    auto it = gAccessRecord.lower_bound(AccessKey{group, QUuid(), QString()});
    while (it != gAccessRecord.end() && it->first.group == group)
        it = gAccessRecord.erase(it);
}

void ForgetMacroInstanceAccess(const QUuid& macroInstance)
{
    if (macroInstance.isNull())
        return;
    gAccessShortcuts.clear();
    std::erase_if(gAccessRecord, [&](const auto& entry) { return entry.first.macroInstance == macroInstance; });
}

// Records a read or write of a name already checked valid (and classified) by the caller.
void RecordValidVariableAccess(const VariableInstanceInformation& scope, const QString& name, bool local);

// MARK: - Global value cache (under the store's mutex)

long long DataVersion(XSQLiteDatabase* database)
{
    XSQLiteResultSet rows = database->ExecuteQuery(QStringLiteral("PRAGMA data_version"));
    return rows.IsValid() && rows.Next() ? rows.LongLongIntForColumn(0) : -1;
}

void StartWatchingGlobals(Store& store)
{
    GlobalValueCache& cache = store.globals;
    cache.watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (cache.watch >= 0 &&
        ::inotify_add_watch(cache.watch, QFile::encodeName(store.database->Path()).constData(), IN_MODIFY) < 0)
    {
        ::close(cache.watch);
        cache.watch = -1;
    }
    if (cache.watch < 0)
    {
        QVLog("always", "Variables are read from the database each time: cannot watch it (%@)",
              QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    cache.dataVersion = DataVersion(store.database.get());
}

void ForgetAllGlobals(GlobalValueCache& cache)
{
    cache.values.clear();
    cache.spellings.clear();
    cache.rows.clear();
    cache.rowsComplete = false;
}

void StopWatchingGlobals(Store& store)
{
    GlobalValueCache& cache = store.globals;
    if (cache.watch >= 0)
        ::close(cache.watch);
    cache.watch = -1;
    ForgetAllGlobals(cache);
}

// Whether the kept values may be used: true unless there is no watch or SQLite cannot say.
bool RefreshGlobals(Store& store)
{
    GlobalValueCache& cache = store.globals;
    if (cache.watch < 0)
        return false;
    bool touched = false;
    alignas(inotify_event) char events[4096];
    while (::read(cache.watch, events, sizeof events) > 0)
        touched = true;
    if (!touched && cache.dataVersion >= 0)
        return true;
    const long long version = DataVersion(store.database.get());
    if (version != cache.dataVersion || version < 0)
        ForgetAllGlobals(cache);
    cache.dataVersion = version;
    return version >= 0;
}

void RememberGlobal(Store& store, const QString& name, std::optional<QString> value)
{
    GlobalValueCache& cache = store.globals;
    if (cache.watch < 0)
        return;
    if (cache.values.size() >= kMostCachedGlobals)
    {
        cache.values.clear();
        cache.spellings.clear();
    }
    cache.values.insert(name, std::move(value));
    QStringList& spellings = cache.spellings[QVCaseFold(name)];
    if (!spellings.contains(name))
        spellings.append(name);
}

void ForgetGlobal(Store& store, const QString& name)
{
    GlobalValueCache& cache = store.globals;
    const auto found = cache.spellings.find(QVCaseFold(name));
    if (found == cache.spellings.end())
        return;
    for (const QString& spelling : *found)
        cache.values.remove(spelling);
    cache.spellings.erase(found);
}

// After our own write of `name` has committed (or failed), the kept value follows the row.
void NoteGlobalWrite(Store& store, const QString& name, const QString& value, bool stored)
{
    ForgetGlobal(store, name);
    if (stored)
        RememberGlobal(store, name, value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    GlobalValueCache& cache = store.globals;
    if (!cache.rowsComplete)
        return;
    if (!stored)
    {
        // What the failed write left in the file is not known for certain.
        cache.rows.clear();
        cache.rowsComplete = false;
        return;
    }
    const QString folded = QVCaseFold(name);
    cache.rows.remove(folded);
    if (!value.isEmpty())
        cache.rows.insert(folded, {name, value});
}

// Every global row, from memory when a listing since the last outside change read them all:
// `function(folded, name, value, distinct)`, where `distinct` says that no other row of this
// listing folds to the same name (true of the rows kept in memory, not of the table's).
template <typename Function> void ForEachGlobalRow(Store& store, Function function)
{
    GlobalValueCache& cache = store.globals;
    const bool cached = RefreshGlobals(store);
    if (cached && cache.rowsComplete)
    {
        for (auto row = cache.rows.cbegin(); row != cache.rows.cend(); ++row)
            function(row.key(), row->first, row->second, true);
        return;
    }
    XSQLiteResultSet rows = store.database->ExecuteQuery(kSelectAll);
    QHash<QString, std::pair<QString, QString>> kept;
    bool complete = cached && rows.IsValid();
    while (rows.IsValid() && rows.Next())
    {
        const QString name = rows.StringForColumn(0);
        const QString value = rows.StringForColumn(1);
        QString folded = QVCaseFold(name);
        if (complete && kept.size() < kMostCachedGlobals)
            kept.insert(folded, {name, value});
        else
            complete = false;
        function(folded, name, value, false);
    }
    if (!complete || rows.Failed())
        return;
    cache.rows = std::move(kept);
    cache.rowsComplete = true;
}

// MARK: - Queue work

std::optional<QString> ReadOnQueue(NameKind kind, const QString& name, const QUuid& group, const QUuid& macroInstance,
                                   bool conceal)
{
    Store* store = gStore;
    if (!store)
        return std::nullopt;
    std::optional<QString> found;
    switch (kind)
    {
    case NameKind::Password:
        if (store->keepsMemoryTables)
            found = store->passwords.objectForKey(name);
        if (conceal && !(found && *found == QVVariables::kDeleteValue))
            return QVVariables::kPasswordNotVisibleValue;
        break;
    case NameKind::Local:
        if (store->keepsMemoryTables && !macroInstance.isNull())
        {
            const auto table = store->locals.constFind(macroInstance);
            if (table != store->locals.cend())
                found = table->objectForKey(name);
        }
        break;
    case NameKind::Instance:
        if (store->keepsMemoryTables && !group.isNull())
        {
            const auto table = store->instances.constFind(group);
            if (table != store->instances.cend())
                found = table->objectForKey(name);
        }
        break;
    case NameKind::Global:
    {
        if (!store->database)
            return std::nullopt;
        const bool cached = RefreshGlobals(*store);
        if (cached)
        {
            const auto kept = store->globals.values.constFind(name);
            if (kept != store->globals.values.cend())
                return *kept;
            if (store->globals.rowsComplete)
            {
                const auto row = store->globals.rows.constFind(QVCaseFold(name));
                std::optional<QString> value;
                if (row != store->globals.rows.cend() && !row->second.isNull())
                    value = row->second;
                RememberGlobal(*store, name, value);
                return value;
            }
        }
        XSQLiteResultSet rows = store->database->ExecuteQuery(kSelectValue, {name});
        if (!rows.IsValid())
            return std::nullopt;
        std::optional<QString> value;
        if (rows.Next() && !rows.ColumnIsNull(0))
            value = rows.StringForColumn(0);
        // A failed step is not a missing row.
        else if (rows.Failed())
            return std::nullopt;
        if (cached)
            RememberGlobal(*store, name, value);
        return value;
    }
    }
    return found;
}

// The statements of one global write: the value and its change count. A failed count alone
// still keeps the value.
bool WriteGlobalStatements(XSQLiteDatabase* database, const QString& name, const QString& value, const QString& writer)
{
    bool stored;
    if (value.isEmpty())
        stored = RunStatement(database, kDeleteByName, {name});
    else
        stored = RunStatement(database, kInsertOrReplace, {name, value});
    if (stored)
        RunStatement(database, kCountChange, {writer});
    return stored;
}

// One global write in a single transaction. A failed statement rolls the transaction back (the
// count must not claim a change that did not happen) and reports failure.
bool WriteGlobalOnQueue(XSQLiteDatabase* database, const QString& name, const QString& value, const QString& writer)
{
    const bool began = RunStatement(database, QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
    const bool stored = WriteGlobalStatements(database, name, value, writer);
    if (!began)
        return stored;
    if (stored)
        return RunStatement(database, QStringLiteral("COMMIT TRANSACTION"));
    RunStatement(database, QStringLiteral("ROLLBACK TRANSACTION"));
    return false;
}

// Global writes wait here for the queue and are committed together: one transaction (and one
// sync to disk) for every write that arrived while the previous commit ran, so the store keeps
// up with writers however fast they come, and a writer told "stored" can rely on it surviving
// a crash. Each write keeps its own outcome through a savepoint.
struct PendingGlobalWrite
{
    QString name;
    QString value;
    QString writer;
    std::function<void(bool stored)> finished;
};

std::mutex gBatchMutex;
std::vector<PendingGlobalWrite> gBatch;
// Past this many waiting writes the main thread waits for the queue rather than let memory
// grow without bound.
constexpr size_t kMostPendingGlobalWrites = 4096;

void CommitBatchOnQueue()
{
    std::vector<PendingGlobalWrite> batch;
    {
        std::lock_guard lock(gBatchMutex);
        batch.swap(gBatch);
    }
    if (batch.empty())
        return;
    Store* store = gStore;
    XSQLiteDatabase* database = store ? store->database.get() : nullptr;
    std::vector<char> stored(batch.size(), 0);
    if (!database)
    {
        // Nothing can be stored; each write still hears so.
    }
    else if (batch.size() == 1)
    {
        stored[0] = WriteGlobalOnQueue(database, batch[0].name, batch[0].value, batch[0].writer);
    }
    else
    {
        const bool began = RunStatement(database, QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
        for (size_t i = 0; i < batch.size(); ++i)
        {
            const PendingGlobalWrite& write = batch[i];
            if (!began)
            {
                stored[i] = WriteGlobalStatements(database, write.name, write.value, write.writer);
                continue;
            }
            RunStatement(database, QStringLiteral("SAVEPOINT globalwrite"));
            stored[i] = WriteGlobalStatements(database, write.name, write.value, write.writer);
            if (!stored[i])
                RunStatement(database, QStringLiteral("ROLLBACK TO SAVEPOINT globalwrite"));
            RunStatement(database, QStringLiteral("RELEASE SAVEPOINT globalwrite"));
        }
        if (began && !RunStatement(database, QStringLiteral("COMMIT TRANSACTION")))
        {
            RunStatement(database, QStringLiteral("ROLLBACK TRANSACTION"));
            std::fill(stored.begin(), stored.end(), 0);
        }
    }
    if (store)
        for (size_t i = 0; i < batch.size(); ++i)
            NoteGlobalWrite(*store, batch[i].name, batch[i].value, stored[i] != 0);
    for (size_t i = 0; i < batch.size(); ++i)
        if (batch[i].finished)
            batch[i].finished(stored[i] != 0);
}

bool WriteOnQueue(NameKind kind, const QString& name, const QString& value, const QUuid& group,
                  const QUuid& macroInstance, const QString& writer)
{
    Store* store = gStore;
    if (!store)
        return false;
    const bool remove = value.isEmpty();
    VariableTable* table = nullptr;
    switch (kind)
    {
    case NameKind::Password:
        if (!store->keepsMemoryTables)
            return false;
        table = &store->passwords;
        break;
    case NameKind::Local:
        if (!store->keepsMemoryTables || macroInstance.isNull())
            return false;
        if (remove)
        {
            const auto found = store->locals.find(macroInstance);
            if (found != store->locals.end())
                found->removeObjectForKey(name);
            return true;
        }
        table = &store->locals[macroInstance];
        break;
    case NameKind::Instance:
        if (!store->keepsMemoryTables || group.isNull())
            return false;
        if (remove)
        {
            const auto found = store->instances.find(group);
            if (found != store->instances.end())
                found->removeObjectForKey(name);
            return true;
        }
        table = &store->instances[group];
        break;
    case NameKind::Global:
    {
        const bool stored = WriteGlobalOnQueue(store->database.get(), name, value, writer);
        NoteGlobalWrite(*store, name, value, stored);
        return stored;
    }
    }
    if (remove)
        table->removeObjectForKey(name);
    else
        table->setObject(value, name);
    return true;
}

void CleanOnQueue()
{
    Store* store = gStore;
    if (!store || !store->database)
        return;
    XSQLiteDatabase* database = store->database.get();
    QStringList rowids;
    {
        XSQLiteResultSet rows = database->ExecuteQuery(QStringLiteral("SELECT rowid, name, value FROM variables"));
        if (!rows.IsValid())
        {
            XSQLiteDatabase::ReportStatementFailure(database, QStringLiteral("SELECT rowid, name, value FROM variables"));
            return;
        }
        while (rows.Next())
        {
            const QString name = rows.StringForColumn(1);
            const QString value = rows.StringForColumn(2);
            const bool keep = QVVariables::IsStrictlyValidVariable(name) && Classify(name) == NameKind::Global &&
                              !value.isEmpty();
            if (!keep)
                rowids << QVFormat("%lld", rows.LongLongIntForColumn(0));
        }
    }
    if (rowids.isEmpty())
        return;
    const QString joined = rowids.join(QLatin1Char(','));
    QVLog("always", "Removing extraneous variables in rows %@", joined);
    RunStatement(database, QVFormat("DELETE FROM variables WHERE rowid IN (%@)", joined));
    ForgetAllGlobals(store->globals);
}

// MARK: - Opening

// The folder holds the variables of every macro: nobody else may list or read it.
void TightenFolder(const QString& folder)
{
    struct stat info;
    const QByteArray path = QFile::encodeName(folder);
    if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(path.constData(), info.st_mode & 0700);
}

QString AbbreviatedPath(const QString& path)
{
    const QString home = Platform::HomeFolder();
    if (!home.isEmpty() && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

void TellUser(const QString& header, const QString& text)
{
    QVLog("always", "%@ %@", header, text);
    Platform::ShowSystemNotice(header, text);
}

void ImportLegacyVariables(XSQLiteDatabase* database, const QString& folder);

} // namespace

// MARK: - Names

std::optional<QString> QVVariables::ValidVariable(const QString& name)
{
    const QStringView trimmed = Trimmed(name);
    if (!MatchesNamePattern(trimmed))
        return std::nullopt;
    if (trimmed.size() == name.size())
        return name;
    return trimmed.toString();
}

bool QVVariables::IsStrictlyValidVariable(const QString& name)
{
    return MatchesNamePattern(name);
}

bool QVVariables::IsPasswordVariable(const QString& name)
{
    const QStringView trimmed = Trimmed(name);
    return MatchesNamePattern(trimmed) && Classify(trimmed) == NameKind::Password;
}

bool QVVariables::IsLocalVariable(const QString& name)
{
    const QStringView trimmed = Trimmed(name);
    return MatchesNamePattern(trimmed) && Classify(trimmed) == NameKind::Local;
}

bool QVVariables::IsInstanceVariable(const QString& name)
{
    const QStringView trimmed = Trimmed(name);
    return MatchesNamePattern(trimmed) && Classify(trimmed) == NameKind::Instance;
}

namespace
{
QString& LastSelectedName()
{
    static QString name = QStringLiteral("VarName");
    return name;
}
} // namespace

void QVVariables::SetLastSelected(const QString& name)
{
    QVAssertMessage(!name.isNull(), "variable");
    if (const std::optional<QString> valid = ValidVariable(name))
        LastSelectedName() = *valid;
}

QString QVVariables::LastSelected()
{
    return LastSelectedName();
}

QHash<QString, int64_t> QVVariables::ChangeCounts()
{
    QHash<QString, int64_t> counts;
    RunOnStore([&] {
        Store* store = gStore;
        if (!store || !store->database)
            return;
        XSQLiteResultSet rows = store->database->ExecuteQuery(QStringLiteral("SELECT name, count FROM changes"));
        if (!rows.IsValid())
            return;
        while (rows.Next())
            counts.insert(rows.StringForColumn(0), int64_t(rows.LongLongIntForColumn(1)));
        if (rows.Failed())
            counts.clear();
    });
    return counts;
}

QString QVVariables::ChangeHash(const std::optional<QString>& leaveOut)
{
    const QHash<QString, int64_t> counts = ChangeCounts();
    QStringList names = counts.keys();
    names.sort(Qt::CaseSensitive);
    QString hash;
    for (const QString& name : names)
        if (!leaveOut || name != *leaveOut)
            hash += name + u':' + QString::number(counts.value(name)) + u':';
    return hash;
}

QString QVVariables::CleanVariableNameForDisplay(const QString& name)
{
    const std::optional<QString> valid = ValidVariable(name);
    if (!valid)
        return QStringLiteral("Unknown");
    QStringView result = *valid;
    const qsizetype separator = valid->lastIndexOf(QLatin1String("__"));
    if (separator >= 0)
        result = result.mid(separator + 2);
    else
    {
        qsizetype prefix = 0;
        if (HasFoldedPrefix(result, "instance"))
            prefix = 8;
        else if (HasFoldedPrefix(result, "local"))
            prefix = 5;
        if (prefix > 0)
        {
            while (prefix < result.size() && (result[prefix] == u' ' || result[prefix] == u'_'))
                ++prefix;
            result = result.mid(prefix);
        }
    }
    if (result.isEmpty())
        return *valid;
    return result.toString();
}

// MARK: - Store

int QVVariables::UnocaseCollation(const char* a, int aLength, const char* b, int bLength)
{
    return UnocaseCompare(a, aLength, b, bLength);
}

QString QVVariables::DatabasePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Variables.sqlite"));
}

void QVVariables::Start()
{
    XDispatchQueue& queue = Queue();
    queue.Finish();
    QVAssertText(!gStore || !gStore->database, "!gDatabase");
    if (gStore)
        StopWatchingGlobals(*gStore);

    const bool editor = Platform::IsEditorBuild();
    gEditorBehaviour = editor;
    auto store = std::make_unique<Store>();
    store->keepsMemoryTables = !editor;

    const QString folder = QVPreferences::FolderPath();
    TightenFolder(folder);
    const QString path = DatabasePath();

    XSQLiteDatabase::OpenOutcome outcome;
    QString movedAside;
    store->database = XSQLiteDatabase::OpenWithRecovery(path, QStringLiteral("Variables"), &outcome, &movedAside);
    const QString header = QStringLiteral("Could not open the Variables database.");
    if (outcome == XSQLiteDatabase::OpenOutcome::OpenedMovedAside)
    {
        TellUser(header, QVFormat("The file could not be read and was kept as “%@”; a new, empty database "
                                  "was created in its place.",
                                  AbbreviatedPath(movedAside)));
    }
    else if (outcome == XSQLiteDatabase::OpenOutcome::NotOpened)
    {
        TellUser(header, QVFormat("Check the ownership and permissions of the %@ folder and files.",
                                  AbbreviatedPath(folder)));
    }

    if (XSQLiteDatabase* database = store->database.get())
    {
        const bool collation = database->MakeCollation(QStringLiteral("UNOCASE"), UnocaseCompare);
        QVAssertText(collation, "[db makeFunctionNamed:@\"UNOCASE\"]");
        database->SetShouldCacheStatements(true);
        for (const char* statement : kSchema)
            RunStatement(database, QString::fromUtf8(statement));
        for (const QString& writer : {kFromEngineAction, kFromEngineAppleScript, kFromEngineUnitTest, kFromEditorPreferences})
            RunStatement(database, QStringLiteral("INSERT OR IGNORE INTO changes VALUES( ? , 1 )"), {writer});
        if (editor)
        {
            RunStatement(database, QStringLiteral("VACUUM"));
            if (!database->FileExistedBeforeOpen())
                ImportLegacyVariables(database, folder);
        }
        StartWatchingGlobals(*store);
    }

    gStore = store.release();
    Submit(CleanOnQueue);
}

void QVVariables::Finish()
{
    if (!gQueue)
        return;
    gQueue->Finish();
    RunOnStore([] {
        if (gStore && gStore->database)
        {
            StopWatchingGlobals(*gStore);
            gStore->database->Close();
            gStore->database.reset();
        }
    });
}

bool QVVariables::Set(const VariableInstanceInformation& scope, const QString& name, const QString& value,
                      const QString& writer, WriteCompletion done)
{
    QVAssertMainThread();
    const std::optional<QString> valid = ValidVariable(name);
    if (!valid)
        return false;
    const NameKind kind = Classify(*valid);
    RecordValidVariableAccess(scope, *valid, kind == NameKind::Local);
    const bool editor = gEditorBehaviour;
    // On the queue, once the write has been applied (and, for a global, committed).
    auto finished = [name = *valid, done = std::move(done), editor](bool stored) mutable {
        const bool post = editor || HasListeners(name);
        if (!post && !done && (editor || !gHasDebuggerHook))
            return;
        Platform::RunOnMainThread([name, post, stored, done = std::move(done), editor] {
            if (post)
                PostVariableChanged(name);
            if (!editor)
                TellDebugger();
            if (done)
                done(stored);
        });
    };
    if (kind == NameKind::Global)
    {
        bool first = false;
        size_t waiting = 0;
        {
            std::lock_guard lock(gBatchMutex);
            first = gBatch.empty();
            gBatch.push_back({*valid, value, writer, std::move(finished)});
            waiting = gBatch.size();
        }
        // The first write of a batch queues its commit; later ones ride along until it runs.
        // Either way the commit stands in the queue, so reads still wait for it.
        if (first)
            Submit(CommitBatchOnQueue);
        if (waiting >= kMostPendingGlobalWrites)
            Queue().Sync([] {});
        return true;
    }
    Submit([kind, name = *valid, value, group = scope.GetThisExecutionInstance(),
            macroInstance = scope.GetThisExecutionMacro(), writer, finished = std::move(finished)]() mutable {
        finished(WriteOnQueue(kind, name, value, group, macroInstance, writer));
    });
    return true;
}

bool QVVariables::Remove(const VariableInstanceInformation& scope, const QString& name, const QString& writer,
                         WriteCompletion done)
{
    return Set(scope, name, QStringLiteral(""), writer, std::move(done));
}

bool QVVariables::Append(const VariableInstanceInformation& scope, const QString& name, const QString& text,
                         const QString& writer, WriteCompletion done)
{
    const QString current = GetWithPassword(scope, name, AllowNil::No).value_or(QString());
    return Set(scope, name, current + text, writer, std::move(done));
}

std::optional<QString> QVVariables::GetWithPassword(const VariableInstanceInformation& scope, const QString& name,
                                                    AllowNil allowNil)
{
    return GetEither(scope, name, ConcealPasswords::No, allowNil, RecordAccess::Yes);
}

std::optional<QString> QVVariables::GetEither(const VariableInstanceInformation& scope, const QString& name,
                                              ConcealPasswords conceal, AllowNil allowNil, RecordAccess record)
{
    QVAssertMainThread();
    QVAssertText(!name.isNull(), "variable");
    std::optional<QString> result;
    if (const std::optional<QString> valid = ValidVariable(name))
    {
        const NameKind kind = Classify(*valid);
        if (record == RecordAccess::Yes)
            RecordValidVariableAccess(scope, *valid, kind == NameKind::Local);
        const QUuid& group = scope.GetThisExecutionInstance();
        const QUuid& macroInstance = scope.GetThisExecutionMacro();
        const bool concealed = conceal == ConcealPasswords::Yes;
        RunOnStore([&] { result = ReadOnQueue(kind, *valid, group, macroInstance, concealed); });
    }
    if (result && *result == kDeleteValue)
        result.reset();
    if (!result && allowNil == AllowNil::No)
        result = QStringLiteral("");
    return result;
}

QString QVVariables::GetConcealPassword(const VariableInstanceInformation& scope, const QString& name)
{
    return *GetEither(scope, name, ConcealPasswords::Yes, AllowNil::No, RecordAccess::Yes);
}

QStringList QVVariables::List(const VariableInstanceInformation& scope, IncludeLocalVariables includeLocal)
{
    QStringList result = ListUnsorted(scope, includeLocal);
    SortForDisplay(result);
    return result;
}

void QVVariables::SortForDisplay(QStringList& names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return LocalizedStandardCompare(a, b) < 0; });
}

QStringList QVVariables::ListUnsorted(const VariableInstanceInformation& scope, IncludeLocalVariables includeLocal)
{
    QVAssertMainThread();
    // The names of the few password, Local and Instance variables by folded name, with the
    // spelling last added and whether any table deletes that name. The many global rows go
    // straight to the result unless one of these shares their name, so that a listing of a
    // large store folds and indexes no global name a second time.
    struct Merged
    {
        QString name;
        bool named = false;
        bool deleted = false;
    };
    QHash<QString, Merged> merged;
    const auto merge = [&](const QString& folded, const QString& name, const QString& value) {
        Merged& entry = merged[folded];
        if (value == kDeleteValue)
            entry.deleted = true;
        else
        {
            entry.name = name;
            entry.named = true;
        }
    };
    const auto mergeTable = [&](const VariableTable& table) {
        ForEachVariable(table,
                        [&](const QString& name, const QString& value) { merge(QVCaseFold(name), name, value); });
    };
    QStringList result;
    const QUuid group = scope.GetThisExecutionInstance();
    const QUuid macroInstance = scope.GetThisExecutionMacro();
    RunOnStore([&] {
        Store* store = gStore;
        if (!store)
            return;
        mergeTable(store->passwords);
        if (includeLocal == IncludeLocalVariables::Yes)
        {
            if (const auto table = store->locals.constFind(macroInstance); table != store->locals.cend())
                mergeTable(*table);
            if (const auto table = store->instances.constFind(group); table != store->instances.cend())
                mergeTable(*table);
        }
        if (!store->database)
            return;
        result.reserve(store->globals.rows.size());
        // Globals are added last: their spelling wins.
        ForEachGlobalRow(*store, [&](const QString& folded, const QString& name, const QString& value, bool distinct) {
            if (!distinct || merged.contains(folded))
                merge(folded, name, value);
            else if (value != kDeleteValue)
                result.append(name);
        });
    });
    for (const Merged& entry : std::as_const(merged))
        if (entry.named && !entry.deleted)
            result.append(entry.name);
    return result;
}

void QVVariables::SetExecutionGroupSpecialValue(const VariableInstanceInformation& scope, QVVariablesSpecialValues kind,
                                                const std::optional<QString>& value)
{
    QVAssertMainThread();
    QVAssertText(value.has_value(), "newValue");
    const QString text = value.value_or(QStringLiteral(""));
    switch (kind)
    {
    case kQVVariablesAlertButton:
        Set(scope, QStringLiteral("Alert Button"), text, kFromEngineAction);
        break;
    case kQVVariablesResultButton:
        Set(scope, QStringLiteral("Result Button"), text, kFromEngineAction);
        break;
    case kQVVariablesHTMLResultButton:
        Set(scope, QStringLiteral("HTML Result Button"), text, kFromEngineAction);
        break;
    default:
        break;
    }
    const QUuid group = scope.GetThisExecutionInstance();
    QVAssertText(!group.isNull(), "instance.GetThisExecutionInstance()");
    if (group.isNull())
        return;
    Submit([group, kind, text] {
        if (gStore)
            gStore->specialValues[group].insert(int(kind), text);
    });
}

QString QVVariables::GetExecutionGroupSpecialValue(const VariableInstanceInformation& scope,
                                                   QVVariablesSpecialValues kind)
{
    QVAssertMainThread();
    const QUuid group = scope.GetThisExecutionInstance();
    QString result = QStringLiteral("");
    if (group.isNull())
        return result;
    RunOnStore([&] {
        if (!gStore)
            return;
        const auto values = gStore->specialValues.constFind(group);
        if (values != gStore->specialValues.cend())
            result = values->value(int(kind), result);
    });
    return result;
}

void QVVariables::ListenForChanges(const QString& name)
{
    QVAssertText(!name.isNull(), "variable");
    if (name.isNull())
        return;
    const QString folded = QVCaseFold(name);
    std::lock_guard lock(gListenerMutex);
    ++gListeners[folded];
}

void QVVariables::UnlistenForChanges(const QString& name)
{
    QVAssertText(!name.isNull(), "variable");
    if (name.isNull())
        return;
    const QString folded = QVCaseFold(name);
    std::lock_guard lock(gListenerMutex);
    const auto found = gListeners.find(folded);
    QVAssertText(found != gListeners.end(), "v");
    if (found == gListeners.end())
        return;
    if (found.value() < 2)
        gListeners.erase(found);
    else
        --found.value();
}

void QVVariables::ExecutionAllFinished()
{
    QVAssertMainThread();
    Submit([] {
        if (!gStore)
            return;
        gStore->locals.clear();
        gStore->instances.clear();
        gStore->specialValues.clear();
    });
    ForgetAllAccess();
}

void QVVariables::ExecutionGroupFinished(const QUuid& executionGroup)
{
    QVAssertMainThread();
    Submit([executionGroup] {
        if (!gStore)
            return;
        gStore->instances.remove(executionGroup);
        gStore->specialValues.remove(executionGroup);
    });
    ForgetGroupAccess(executionGroup);
}

void QVVariables::ExecutionMacroInstanceFinished(const QUuid& executionGroup, const QUuid& macroInstance)
{
    QVAssertMainThread();
    Submit([macroInstance] {
        if (gStore)
            gStore->locals.remove(macroInstance);
    });
    ForgetMacroInstanceAccess(macroInstance);
}

// MARK: - Access report

void QVVariables::RecordVariableAccess(const VariableInstanceInformation& scope, const QString& name)
{
    QVAssertMainThread();
    if (scope.GetThisExecutionInstance().isNull())
        return;
    const bool valid = ValidVariable(name).has_value();
    QVAssertText(valid, "ValidVariable( variable )");
    if (!valid)
        return;
    RecordValidVariableAccess(scope, name, IsLocalVariable(name));
}

namespace
{
void RecordValidVariableAccess(const VariableInstanceInformation& scope, const QString& name, bool local)
{
    QVAssertMainThread();
    const QUuid& group = scope.GetThisExecutionInstance();
    if (group.isNull())
        return;
    ++gAccessCounter;
    const QUuid macroInstance = local ? scope.GetThisExecutionMacro() : QUuid();
    NoteAccess(AccessKey{group, macroInstance, name}, gAccessCounter);
    TellDebugger();
}
} // namespace

void QVVariables::AccessReportForExecutionGroup(const QUuid& executionGroup, std::vector<AccessReportEntry>& out)
{
    std::vector<std::pair<uint64_t, AccessReportEntry>> found;
    for (auto it = gAccessRecord.lower_bound(AccessKey{executionGroup, QUuid(), QString()});
         it != gAccessRecord.end() && it->first.group == executionGroup; ++it)
        found.push_back({it->second, {it->first.group, it->first.macroInstance, it->first.name}});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.reserve(out.size() + found.size());
    for (auto& entry : found)
        out.push_back(std::move(entry.second));
}

void QVVariables::SetIsDebuggingHook(std::function<bool()> hook)
{
    std::lock_guard lock(gQVVariablesHookMutex);
    gHasDebuggerHook = bool(hook);
    gIsDebuggingHook = std::move(hook);
}

void QVVariables::SetNoteVariableAccessedHook(std::function<void()> hook)
{
    std::lock_guard lock(gQVVariablesHookMutex);
    gNoteVariableAccessedHook = std::move(hook);
}

// MARK: - Pieces that wait for neighbouring facilities

namespace
{

void ImportLegacyVariables(XSQLiteDatabase* database, const QString& folder)
{
    const QString legacyPath = folder + QStringLiteral("/Quavrel Variables.plist");
    if (!QFileInfo::exists(legacyPath))
        return;
    const QVResult<QVariant> root = PlistReadFile(legacyPath);
    const std::optional<QVariantMap> entries = root ? PlistDictionary(*root) : std::nullopt;
    if (!entries)
    {
        // Left in place under its own name, so a later version can still read it.
        QVLog("always", "Could not import the variables of %@: %@", legacyPath,
              root ? QStringLiteral("not a dictionary") : root.error());
        return;
    }
    const bool began = RunStatement(database, QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
    for (auto it = entries->cbegin(); it != entries->cend(); ++it)
    {
        const std::optional<QVariantMap> entry = PlistDictionary(it.value());
        if (!entry)
            continue;
        const std::optional<QString> name = PlistString(entry->value(QStringLiteral("name")));
        const std::optional<QString> value = PlistString(entry->value(QStringLiteral("value")));
        if (!name || !value || value->isEmpty())
            continue;
        const std::optional<QString> valid = QVVariables::ValidVariable(*name);
        if (!valid || Classify(*valid) != NameKind::Global)
            continue;
        RunStatement(database, QStringLiteral("INSERT OR REPLACE INTO variables (name, value) VALUES (?, ?)"),
                     {*valid, *value});
    }
    if (began)
        RunStatement(database, QStringLiteral("COMMIT TRANSACTION"));
    const QString savedPath = folder + QStringLiteral("/Quavrel Variables Saved Version 7.plist");
    if (QFileInfo::exists(savedPath) || !QFile::rename(legacyPath, savedPath))
        QVLog("always", "Could not rename %@ to %@", legacyPath, savedPath);
}

} // namespace
