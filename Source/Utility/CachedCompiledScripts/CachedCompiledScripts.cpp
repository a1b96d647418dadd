#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"

#include <sys/random.h>

#include <atomic>
#include <memory>
#include <mutex>

#include <QVariantMap>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XSQLiteDatabase.h"

namespace CachedCompiledScripts
{

namespace
{

// Seconds from 1970 to 2001, the clock's absolute epoch.
constexpr long long kUnixEpochToReference = 978307200;
constexpr unsigned long long kMostFileSize = 2000000;
constexpr double kTrimmedFileSize = 1400000;
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS cache (lastused INTEGER, kind INTEGER, script TEXT, result BLOB)",
    "CREATE INDEX IF NOT EXISTS script ON cache(script)",
    "CREATE INDEX IF NOT EXISTS kind ON cache(kind)",
    "CREATE INDEX IF NOT EXISTS lastused ON cache(lastused)",
    "CREATE UNIQUE INDEX IF NOT EXISTS kind_script ON cache(kind, script)",
};

bool gStarted = false; // main thread
// Only on the database queue after Start.
std::unique_ptr<XSQLiteDatabase> gDatabase;
std::atomic<int> gBusy{0};
std::mutex gHookMutex;
CompileHook gCompileHook; // under gHookMutex

Platform::XDispatchQueue& DatabaseQueue()
{
    static auto* queue = new Platform::XDispatchQueue(QStringLiteral("CachedCompiledScripts.database"));
    return *queue;
}

Platform::XDispatchQueue& CompileQueue()
{
    static auto* queue = new Platform::XDispatchQueue(QStringLiteral("CachedCompiledScripts.compile"), 4);
    return *queue;
}

long long Now()
{
    return static_cast<long long>(Platform::Clock::Get().AbsoluteTime()) + kUnixEpochToReference;
}

void LogError()
{
    QVLog("always", "FMMDB error %d: %@", gDatabase ? gDatabase->LastErrorCode() : 0,
          gDatabase ? gDatabase->LastErrorMessage() : QStringLiteral("no database"));
}

void Start()
{
    if (gStarted)
        return;
    gStarted = true;
    DatabaseQueue().Sync([] {
        XSQLiteDatabase::OpenOutcome outcome = XSQLiteDatabase::OpenOutcome::NotOpened;
        gDatabase = XSQLiteDatabase::OpenWithRecovery(DatabasePath(), QStringLiteral("CachedCompiledScripts"), &outcome,
                                                      nullptr);
        if (!gDatabase || !gDatabase->IsOpen())
        {
            gDatabase.reset();
            return;
        }
        gDatabase->SetShouldCacheStatements(true);
        for (const char* statement : kSchema)
            if (!gDatabase->ExecuteUpdate(QString::fromLatin1(statement)))
            {
                QVAssertText(false, statement);
                LogError();
            }
    });
}

void AsyncWrite(int kind, const QString& source, const std::optional<QByteArray>& data)
{
    ++gBusy;
    DatabaseQueue().Async([kind, source, data] {
        if (!gDatabase)
            QVAssertText(false, "gDatabase");
        else if (!gDatabase->ExecuteUpdate(
                     QStringLiteral("INSERT OR REPLACE INTO cache (lastused, kind, script, result) values (?, ?, ?, ?)"),
                     {Now(), kind, source, data ? XSQLiteValue(*data) : XSQLiteValue(nullptr)}))
        {
            QVAssertText(false, "executeUpdate");
            LogError();
        }
        --gBusy;
    });
}

void Compile(int kind, const QString& source)
{
    ++gBusy;
    CompileQueue().Async([kind, source] {
        const uint64_t started = Platform::Clock::Get().MediaTime();
        CompileHook hook;
        {
            std::lock_guard lock(gHookMutex);
            hook = gCompileHook;
        }
        std::optional<QByteArray> data;
        if (hook && (kind == kCachedCompiledAppleScript || kind == kCachedCompiledJavaScript))
            data = hook(kind, source);
        QVLog("CachedCompiledScripts", "Compile took %llu us",
              static_cast<unsigned long long>(Platform::Clock::Get().MediaTime() - started));
        AsyncWrite(kind, source, data);
        QVariant result = QVariant::fromValue(nullptr);
        if (data && !data->isEmpty())
            if (std::optional<QVStyledText> styled = QVStyledText::qvr_attributedStringForSavedData(*data))
                result = QVariant::fromValue(*styled);
        Platform::RunOnMainThread([kind, source, result] {
            XNotificationCenter::PostApplicationInternalNotification(
                kCompiledTextResultNotification, QVariant(),
                QVariantMap{{QStringLiteral("AppleScript"), kind == kCachedCompiledAppleScript},
                            {QStringLiteral("JavaScript"), kind == kCachedCompiledJavaScript},
                            {QStringLiteral("Source"), source},
                            {QStringLiteral("Result"), result}});
            --gBusy;
        });
    });
}

// On the database queue.
void Vacuum()
{
    if (!gDatabase)
        return;
    const uint64_t started = Platform::Clock::Get().MediaTime();
    const unsigned long long size = gDatabase->UnsignedLongLongIntForSimpleQuery(QStringLiteral("PRAGMA PAGE_SIZE;")) *
                                    gDatabase->UnsignedLongLongIntForSimpleQuery(QStringLiteral("PRAGMA PAGE_COUNT;"));
    if (size <= kMostFileSize)
    {
        QVLog("CachedCompiledScripts", "File size is only %llu, no cleaning required", size);
        return;
    }
    QVLog("CachedCompiledScripts", "File size is %llu ( > %llu)", size, kMostFileSize);
    const float ratio = float(kTrimmedFileSize / double(size));
    const unsigned long long rows = gDatabase->UnsignedLongLongIntForSimpleQuery(QStringLiteral("SELECT COUNT(*) FROM cache;"));
    const auto keep = static_cast<unsigned long long>(float(rows) * ratio);
    QVLog("CachedCompiledScripts", "Cache has %llu rows, keep %llu", rows, keep + 1);
    const unsigned long long cutoff = gDatabase->UnsignedLongLongIntForSimpleQuery(
        QStringLiteral("SELECT lastused FROM cache ORDER BY lastused DESC LIMIT 1 OFFSET %1;").arg(keep));
    QVLog("CachedCompiledScripts", "Delete everything older than lastused %llu", cutoff);
    if (!gDatabase->ExecuteUpdate(QStringLiteral("DELETE FROM cache WHERE lastused < ?"),
                                  {static_cast<long long>(cutoff)}))
    {
        QVAssertText(false, "DELETE");
        LogError();
    }
    QVLog("CachedCompiledScripts", "Clean took %llu us",
          static_cast<unsigned long long>(Platform::Clock::Get().MediaTime() - started));
    if (!gDatabase->ExecuteStatements(QStringLiteral("VACUUM")))
    {
        QVAssertText(false, "VACUUM");
        LogError();
    }
    QVLog("CachedCompiledScripts", "Vacuum 2 took %llu us",
          static_cast<unsigned long long>(Platform::Clock::Get().MediaTime() - started));
}

bool WinsLottery()
{
    uint32_t draw = 0;
    if (getrandom(&draw, sizeof draw, 0) != sizeof draw)
        return false;
    return float(draw % 1000000) / 1000000.0f < 0.02f;
}

enum class Lookup
{
    None,
    Nothing, // compiled before, gave nothing
    Data,
};

std::optional<QVStyledText> GetCompiled(int kind, const QString& source, bool force)
{
    QVAssertMainThread();
    Start();
    if (source.isEmpty())
        return std::nullopt;
    const uint64_t started = Platform::Clock::Get().MediaTime();
    std::optional<QVStyledText> answer;
    if (force)
        Compile(kind, source);
    else
    {
        Lookup found = Lookup::None;
        QByteArray data;
        DatabaseQueue().Sync([&] {
            if (!gDatabase)
            {
                QVAssertText(false, "gDatabase");
                return;
            }
            {
                XSQLiteResultSet row = gDatabase->ExecuteQuery(
                    QStringLiteral("select result from cache where kind = ? and script = ?"), {kind, source});
                if (row.IsValid() && row.Next())
                {
                    data = row.DataForColumn(0);
                    found = data.isEmpty() ? Lookup::Nothing : Lookup::Data;
                }
                else
                {
                    if (!row.IsValid() || row.Failed())
                        LogError();
                    QVLog("CachedCompiledScripts", "No result found, compile needed");
                }
            }
            if (!gDatabase->ExecuteUpdate(QStringLiteral("UPDATE cache SET lastused = ? WHERE kind = ? AND script = ?"),
                                          {Now(), kind, source}))
            {
                QVAssertText(false, "UPDATE");
                LogError();
            }
        });
        if (found == Lookup::None)
            Compile(kind, source);
        else if (found == Lookup::Data)
            answer = QVStyledText::qvr_attributedStringForSavedData(data);
    }
    if (WinsLottery())
    {
        ++gBusy;
        DatabaseQueue().Async([] {
            Vacuum();
            --gBusy;
        });
    }
    QVLog("CachedCompiledScripts", "GetCompiled took %llu us",
          static_cast<unsigned long long>(Platform::Clock::Get().MediaTime() - started));
    return answer;
}

} // namespace

std::optional<QVStyledText> CompiledAppleScript(const QString& source, bool compileNow)
{
    return GetCompiled(kCachedCompiledAppleScript, source, compileNow);
}

std::optional<QVStyledText> CompiledJavaScript(const QString& source, bool compileNow)
{
    return GetCompiled(kCachedCompiledJavaScript, source, compileNow);
}

void Finish()
{
    if (!gStarted)
        return;
    DatabaseQueue().Sync([] { gDatabase.reset(); });
}

void SetCompileHook(CompileHook hook)
{
    std::lock_guard lock(gHookMutex);
    gCompileHook = std::move(hook);
}

QString DatabasePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Cached Compiled Scripts.sqlite"));
}

void CleanUpNowForTesting()
{
    Start();
    DatabaseQueue().Sync(&Vacuum);
}

bool IsIdle()
{
    return gBusy == 0;
}

void ResetForTesting()
{
    CompileQueue().Finish();
    DatabaseQueue().Finish();
    DatabaseQueue().Sync([] { gDatabase.reset(); });
    gStarted = false;
}

} // namespace CachedCompiledScripts
