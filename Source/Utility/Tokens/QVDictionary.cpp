#include "Utility/Tokens/QVDictionary.h"

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XSQLiteDatabase.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <unicode/uchar.h>

namespace
{
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS dictionaries (dictionary TEXT COLLATE UNOCASE, key TEXT COLLATE UNOCASE, value TEXT)",
    "CREATE INDEX IF NOT EXISTS dictionaries_dictionary ON dictionaries(dictionary COLLATE UNOCASE)",
    "CREATE INDEX IF NOT EXISTS dictionaries_key ON dictionaries(key COLLATE UNOCASE)",
    "CREATE UNIQUE INDEX IF NOT EXISTS dictionaries_dictionary_key ON dictionaries(dictionary COLLATE UNOCASE, key "
    "COLLATE UNOCASE)",
};

// The queue is process-wide and never destroyed; the connection lives from Start to Finish.
std::mutex gStartMutex;
bool gStarted = false;
XDispatchQueue* gQueue = nullptr;
std::unique_ptr<XSQLiteDatabase> gDatabase;
// Guards the connection. Writes run on the queue; a read runs on its caller's thread when no
// write of this process is waiting (so it still sees every earlier write of its own thread) and
// on the queue behind the writes otherwise, so a read never pays for a thread hop it does not
// need. Either way statements never overlap.
std::mutex gDatabaseMutex;
std::atomic<int> gPendingWrites{0};
// Set when opening failed for a reason that may pass; cleared by Finish. Under the mutex.
bool gRetryOpen = false;
double gLastOpenAttempt = 0;
constexpr double kSecondsBetweenOpenAttempts = 10;

XDispatchQueue& Queue()
{
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("QVDictionary"));
    return *queue;
}

// On the queue.
// Under the mutex.
void OpenLocked()
{
    gLastOpenAttempt = Platform::Clock::Get().EventTime();
    XSQLiteDatabase::OpenOutcome outcome;
    QString movedAside;
    gDatabase = XSQLiteDatabase::OpenWithRecovery(
        QVPreferences::FilePath(QStringLiteral("Quavrel Dictionaries.sqlite")), QStringLiteral("QVDictionary"),
        &outcome, &movedAside, XSQLiteDatabase::MoveAside::OnlyWhenBroken);
    gRetryOpen = !gDatabase;
    if (!gDatabase)
        return;
    const bool collation = gDatabase->MakeCollation(QStringLiteral("UNOCASE"), QVVariables::UnocaseCollation);
    QVAssertMessage(collation, "[db makeFunctionNamed:@\"UNOCASE\"]");
    gDatabase->SetShouldCacheStatements(true);
    for (const char* statement : kSchema)
        if (!gDatabase->ExecuteUpdate(QString::fromUtf8(statement)))
            XSQLiteDatabase::ReportStatementFailure(gDatabase.get(), QString::fromUtf8(statement));
}

// Under the mutex: the connection, opening it again when an earlier attempt failed for a reason
// that may have passed.
XSQLiteDatabase* Database()
{
    if (!gDatabase && gRetryOpen &&
        Platform::Clock::Get().EventTime() - gLastOpenAttempt >= kSecondsBetweenOpenAttempts)
        OpenLocked();
    return gDatabase.get();
}

void Open()
{
    gQueue = &Queue();
    gQueue->Sync([] {
        std::lock_guard lock(gDatabaseMutex);
        OpenLocked();
    });
}

QStringList Column(const QString& sql, std::initializer_list<XSQLiteValue> arguments)
{
    QVDictionary::Start();
    QStringList values;
    const auto query = [&] {
        std::lock_guard lock(gDatabaseMutex);
        XSQLiteDatabase* database = Database();
        if (!database)
            return;
        XSQLiteResultSet rows = database->ExecuteQuery(sql, arguments);
        while (rows.Next())
            values.append(rows.StringForColumn(0));
    };
    if (gPendingWrites.load(std::memory_order_acquire) == 0)
        query();
    else
        Queue().Sync(query);
    return values;
}

QStringList SortedForDisplay(QStringList values)
{
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return QVLocalizedStandardCompare(a, b) < 0; });
    return values;
}

std::optional<QString> CheckedName(const QString& dictionary)
{
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(dictionary);
    QVAssertMessage(name.has_value(), "!IsEmpty( dictionary )");
    return name;
}
} // namespace

void QVDictionary::Start()
{
    std::lock_guard lock(gStartMutex);
    if (gStarted)
        return;
    gStarted = true;
    Open();
}

void QVDictionary::RestartForTesting()
{
    Finish();
    std::lock_guard lock(gStartMutex);
    gStarted = false;
}

void QVDictionary::Finish()
{
    if (!gQueue)
        return;
    gQueue->Sync([] {
        std::lock_guard lock(gDatabaseMutex);
        if (gDatabase)
            gDatabase->Close();
        gDatabase.reset();
        gRetryOpen = false;
    });
}

std::optional<QString> QVDictionary::ValidDictionaryName(const QString& name)
{
    // "\A\p{Alpha}[\p{alnum} _]*\z" by hand: every token and JSON read validates its name.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool first = true;
    for (qsizetype i = 0; i < trimmed.size();)
    {
        char32_t c = trimmed.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < trimmed.size() && trimmed.at(i + 1).isLowSurrogate())
        {
            c = QChar::surrogateToUcs4(trimmed.at(i), trimmed.at(i + 1));
            i += 2;
        }
        else
            ++i;
        const bool alpha = u_isUAlphabetic(UChar32(c));
        const bool allowed =
            first ? alpha
                  : alpha || u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER || c == U' ' || c == U'_';
        if (!allowed)
            return std::nullopt;
        first = false;
    }
    return trimmed;
}

QStringList QVDictionary::Dictionaries()
{
    return SortedForDisplay(Column(QStringLiteral("SELECT DISTINCT dictionary FROM dictionaries ORDER BY dictionary"), {}));
}

QStringList QVDictionary::Keys(const QString& dictionary)
{
    const std::optional<QString> name = CheckedName(dictionary);
    if (!name)
        return {};
    return SortedForDisplay(Column(QStringLiteral("SELECT key FROM dictionaries WHERE dictionary = ?"), {*name}));
}

std::optional<QString> QVDictionary::Value(const QString& dictionary, const QString& key)
{
    const std::optional<QString> name = CheckedName(dictionary);
    if (!name)
        return std::nullopt;
    const QStringList values =
        Column(QStringLiteral("SELECT value FROM dictionaries WHERE dictionary = ? AND key = ?"), {*name, key});
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

bool QVDictionary::SetValue(const QString& dictionary, const QString& key, const QString& value,
                            WriteCompletion done)
{
    const std::optional<QString> name = CheckedName(dictionary);
    if (!name)
        return false;
    Start();
    gPendingWrites.fetch_add(1, std::memory_order_acq_rel);
    Queue().Async([name = *name, key, value, done = std::move(done)] {
        std::unique_lock lock(gDatabaseMutex);
        const QString sql = value.isEmpty()
                                ? QStringLiteral("DELETE FROM dictionaries WHERE dictionary = ? and key = ?")
                                : QStringLiteral("INSERT OR REPLACE INTO dictionaries (dictionary, key, value) VALUES (?, ?, ?)");
        XSQLiteDatabase* database = Database();
        const bool stored = database && (value.isEmpty() ? database->ExecuteUpdate(sql, {name, key})
                                                         : database->ExecuteUpdate(sql, {name, key, value}));
        if (!stored)
        {
            XSQLiteDatabase::ReportStatementFailure(database, sql);
            // The value itself stays out of the log: it may be anything the macro was given.
            QVLog("always", "Could not write the key \"%@\" of the dictionary \"%@\"", key, name);
        }
        lock.unlock();
        gPendingWrites.fetch_sub(1, std::memory_order_acq_rel);
        if (done)
            Platform::RunOnMainThread([done, stored] { done(stored); });
    });
    return true;
}
