#include "Utility/Tokens/QVDictionary.h"

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XSQLiteDatabase.h"

#include <algorithm>
#include <memory>
#include <mutex>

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
// Set when opening failed for a reason that may pass; cleared by Finish. Queue only.
bool gRetryOpen = false;
double gLastOpenAttempt = 0;
constexpr double kSecondsBetweenOpenAttempts = 10;

XDispatchQueue& Queue()
{
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("QVDictionary"));
    return *queue;
}

// On the queue.
void OpenOnQueue()
{
    gLastOpenAttempt = Platform::Clock::Get().EventTime();
    XSQLiteDatabase::OpenOutcome outcome;
    QString movedAside;
    gDatabase = XSQLiteDatabase::OpenWithRecovery(QVPreferences::FilePath(QStringLiteral("Quavrel Dictionaries.sqlite")),
                                                  QStringLiteral("QVDictionary"), &outcome, &movedAside,
                                                  XSQLiteDatabase::MoveAside::OnlyWhenBroken);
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

// On the queue: the connection, opening it again when an earlier attempt failed for a reason
// that may have passed.
XSQLiteDatabase* Database()
{
    if (!gDatabase && gRetryOpen &&
        Platform::Clock::Get().EventTime() - gLastOpenAttempt >= kSecondsBetweenOpenAttempts)
        OpenOnQueue();
    return gDatabase.get();
}

void Open()
{
    gQueue = &Queue();
    gQueue->Sync(OpenOnQueue);
}

QStringList Column(const QString& sql, std::initializer_list<XSQLiteValue> arguments)
{
    QVDictionary::Start();
    QStringList values;
    Queue().Sync([&] {
        XSQLiteDatabase* database = Database();
        if (!database)
            return;
        XSQLiteResultSet rows = database->ExecuteQuery(sql, arguments);
        while (rows.Next())
            values.append(rows.StringForColumn(0));
    });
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
        if (gDatabase)
            gDatabase->Close();
        gDatabase.reset();
        gRetryOpen = false;
    });
}

std::optional<QString> QVDictionary::ValidDictionaryName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !qvr::isMatchedByRegex(trimmed, QStringLiteral(R"(\A\p{Alpha}[\p{alnum} _]*\z)")))
        return std::nullopt;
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

bool QVDictionary::SetValue(const QString& dictionary, const QString& key, const QString& value, WriteCompletion done)
{
    const std::optional<QString> name = CheckedName(dictionary);
    if (!name)
        return false;
    Start();
    Queue().Async([name = *name, key, value, done = std::move(done)] {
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
        if (done)
            Platform::RunOnMainThread([done, stored] { done(stored); });
    });
    return true;
}
