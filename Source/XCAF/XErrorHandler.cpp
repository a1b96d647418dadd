#include "XCAF/XErrorHandler.h"

#include <QStringList>

#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "Platform/SoundPlayer.h"
#include "Platform/XDispatchQueue.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t kMaxCodeLength = 100;
constexpr size_t kDebugBufferSize = 253;
constexpr qint64 kTrimThreshold = 13000000;
constexpr qint64 kTrimKeep = 7000000;

std::mutex gHookMutex;
std::function<QVariant(const QString&)> gPreferenceHook;
std::function<void(const QString&, const QString&)> gEditorAlertHook;
std::function<void(const QString&, const QString&)> gEditorCriticalAlertHook;

// Once-per-process reads.
std::mutex gOnceMutex;
std::atomic<bool> gDebugRead{false};
std::atomic<bool> gZanyRead{false};
std::atomic<bool> gAssertBeepRead{false};
std::string gDebugList; // padded with one blank before and after, or empty
std::atomic<bool> gDebugListEmpty{true};
std::atomic<bool> gDebugAll{false};
std::atomic<bool> gAccurateTime{false};
std::atomic<bool> gZany{false};
std::atomic<bool> gAssertBeep{false};

// Folding state and the log queue.
std::mutex gWriterMutex;
QString gLastText;
int32_t gRepeatCount = 0;
std::atomic<bool> gQuitting{false};
std::atomic<bool> gTrimQueued{false};
std::once_flag gQueueOnce;
XDispatchQueue* gLogQueue = nullptr;

// Lines announcing a macro run are never folded, so that three runs of one macro leave three
// lines. The run line is written from a localised format, so the program that has the localised
// texts adds the run line's beginning to these (guarded by gWriterMutex).
QStringList gNeverFoldedPrefixes{QStringLiteral("Execute macro ")};

bool IsNeverFolded(const QString& text)
{
    for (const QString& prefix : gNeverFoldedPrefixes)
        if (text.startsWith(prefix))
            return true;
    return false;
}

XDispatchQueue& LogQueue()
{
    std::call_once(gQueueOnce, [] { gLogQueue = new XDispatchQueue(QStringLiteral("LogToLogFile")); });
    return *gLogQueue;
}

bool PlatformBoolean(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString:
    {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return text.toLongLong() != 0;
    }
    default:
        return false;
    }
}

void ReadDebugList()
{
    if (gDebugRead.load(std::memory_order_acquire))
        return;
    bool wroteNow = false;
    {
        std::lock_guard lock(gOnceMutex);
        if (gDebugRead.load(std::memory_order_relaxed))
            return;
        gDebugList.clear();
        const QVariant value = XErrorHandler::ReadPreference(QStringLiteral("Debug"));
        if (value.typeId() == QMetaType::QString)
        {
            const QByteArray utf8 = value.toString().toUtf8();
            if (!utf8.isEmpty() && size_t(utf8.size()) < kDebugBufferSize)
                gDebugList.append(1, ' ').append(utf8.constData(), size_t(utf8.size())).append(1, ' ');
        }
        gDebugListEmpty = gDebugList.empty();
        gDebugAll = gDebugList == " all ";
        gAccurateTime = gDebugList.find(" AccurateTime ") != std::string::npos;
        gDebugRead.store(true, std::memory_order_release);
        wroteNow = true;
    }
    if (wroteNow)
        XErrorHandler::PrivateMaybeLogFormat("any", "Debugging level set to '%s'", gDebugList.c_str());
}

void ReadZany()
{
    if (gZanyRead.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(gOnceMutex);
    if (gZanyRead.load(std::memory_order_relaxed))
        return;
    const QVariant value = XErrorHandler::ReadPreference(QStringLiteral("Zany"));
    gZany = value.typeId() == QMetaType::Bool && value.toBool();
    gZanyRead.store(true, std::memory_order_release);
}

QString CleanText(const QString& text)
{
    QString cleaned = text;
    if (cleaned.contains(QLatin1Char('\r')))
    {
        cleaned.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        cleaned.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    static const QString prefix = QString::fromUtf8(QV_SOURCE_PREFIX);
    if (!prefix.isEmpty() && cleaned.contains(prefix))
        cleaned.replace(prefix, QStringLiteral("…/"));
    return cleaned;
}

QString TimePrefix()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char buffer[64];
    strftime(buffer, sizeof buffer, "%F %T", &local);
    return QString::fromLatin1(buffer);
}

void Echo(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Keeps the last 7,000,000 bytes of a log file over 13,000,000 bytes, starting at a whole line.
void TrimLogFile(const QString& path)
{
    const QByteArray file = path.toUtf8();
    struct stat info;
    if (::stat(file.constData(), &info) != 0 || info.st_size <= kTrimThreshold)
        return;
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    QByteArray tail(kTrimKeep, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, tail.data(), size_t(kTrimKeep), info.st_size - kTrimKeep);
    ::close(fd);
    if (got != kTrimKeep)
        return;
    qsizetype start = tail.indexOf('\n');
    QByteArray kept;
    if (start >= 0)
    {
        while (start < tail.size() && tail.at(start) == '\n')
            ++start;
        kept = tail.mid(start);
    }
    const QByteArray temp = file + ".trim";
    const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    const bool ok = WriteAll(out, kept.constData(), size_t(kept.size())) && ::fsync(out) == 0;
    ::close(out);
    if (!ok || ::rename(temp.constData(), file.constData()) != 0)
        ::unlink(temp.constData());
}

QString LogsFolder()
{
    return Platform::StateHomeFolder() + QStringLiteral("/Quavrel");
}

QString LogFileName()
{
    return Platform::IsEditorBuild() ? QStringLiteral("/Editor.log") : QStringLiteral("/Engine.log");
}

// Appends the lines, in order, with one opening of the file and one write.
void AppendLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
    {
        // UTF-8 cannot carry an unpaired surrogate: such a line is left out rather than altered.
        if (!line.isValidUtf16())
            continue;
        bytes += line.toUtf8();
        bytes += '\n';
    }
    if (bytes.isEmpty())
        return;
    const QByteArray folder = LogsFolder().toUtf8();
    const QByteArray file = folder + LogFileName().toUtf8();
    // The log is private to the user: the first append creates it 0600. Its folder is made when
    // the file cannot be opened for want of it (at the first write, or after someone removed it),
    // not before every write; another thread asking for the folder may make it meanwhile.
    const auto open = [&file] { return ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600); };
    int fd = open();
    if (fd < 0 && errno == ENOENT && (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST))
        fd = open();
    if (fd < 0)
        return;
    WriteAll(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

// Lines wait here for the log's queue, which takes all that are waiting in one job: a busy
// caller pays for a short lock and an append, not for a job (and a wake-up of the queue's
// thread) and an opening of the file per line.
std::mutex gPendingLinesMutex;
QStringList gPendingLines;

void AppendPendingLines()
{
    QStringList lines;
    {
        std::lock_guard lock(gPendingLinesMutex);
        lines.swap(gPendingLines);
    }
    AppendLines(lines);
}

void AppendLine(const QString& line)
{
    // Whatever is still waiting was logged before this line.
    AppendPendingLines();
    AppendLines(QStringList{line});
}
} // namespace

// -------------------------------------------------------------------------------------------------

namespace
{
template <size_t N>
inline bool IsCode(const char* category, size_t length, const char (&code)[N])
{
    return length == N - 1 && std::memcmp(category, code, N - 1) == 0;
}
} // namespace

bool XErrorHandler::MaybeShouldLogByRules(const char* category)
{
    const size_t length = strnlen(category, kMaxCodeLength);
    if (length < 3)
    {
        QVAssertFailed("strlen( code ) >= 3");
        return true;
    }
    if (length >= kMaxCodeLength)
    {
        QVAssertFailed("strlen( code ) < MAXCODELEN");
        return true;
    }
    if (IsCode(category, length, "always") || IsCode(category, length, "display") || IsCode(category, length, "debug"))
        return true;
    ReadDebugList();
    ReadZany();
    if (gDebugListEmpty.load(std::memory_order_relaxed) && !gZany.load(std::memory_order_relaxed) &&
        !sNothingDebugged.load(std::memory_order_relaxed))
    {
        // Under the lock, so that a reset in between cannot leave the flag set over lists not
        // yet read.
        std::lock_guard lock(gOnceMutex);
        sNothingDebugged.store(gDebugRead && gZanyRead && gDebugListEmpty && !gZany, std::memory_order_relaxed);
    }
    if (gZany.load(std::memory_order_relaxed) && IsCode(category, length, "zany"))
        return true;
    if (gDebugListEmpty.load(std::memory_order_relaxed))
        return false;
    // A category named "Private…" sees what the user types (the global key stream): only a
    // Debug list that names it turns it on, never "all" or "any".
    const bool privateCategory = length > 7 && std::memcmp(category, "Private", 7) == 0;
    if (!privateCategory && (IsCode(category, length, "any") || gDebugAll.load(std::memory_order_relaxed)))
        return true;
    char padded[kMaxCodeLength + 3];
    padded[0] = ' ';
    std::memcpy(padded + 1, category, length);
    padded[length + 1] = ' ';
    padded[length + 2] = '\0';
    return gDebugList.find(padded) != std::string::npos;
}

void XErrorHandler::AddNeverFoldedPrefix(const QString& prefix)
{
    if (prefix.isEmpty())
        return;
    std::lock_guard lock(gWriterMutex);
    if (!gNeverFoldedPrefixes.contains(prefix))
        gNeverFoldedPrefixes.append(prefix);
}

void XErrorHandler::LogFormatted(const char* category, const QString& text)
{
    const bool echo = std::strcmp(category, "always") == 0 || std::strcmp(category, "zany") == 0 ||
                      MaybeShouldLog("LOG");
    PrivateLogMessage(echo, text);
}

void XErrorHandler::PrivateLogMessage(bool echo, const QString& text)
{
    const QString cleaned = CleanText(text);
    std::lock_guard lock(gWriterMutex);
    if (!gLastText.isNull() && cleaned == gLastText)
    {
        ++gRepeatCount;
        return;
    }
    if (gRepeatCount > 0)
    {
        const QString repeated = QVFormat("Last message repeated %d times", gRepeatCount + 1);
        LogToLogFile(repeated);
        if (echo)
            Echo(repeated);
    }
    gRepeatCount = 0;
    gLastText = IsNeverFolded(cleaned) ? QString() : cleaned;

    QString line;
    if (gAccurateTime.load(std::memory_order_relaxed))
        line = QVFormat("%s %llu %@", TimePrefix(), static_cast<unsigned long long>(Platform::Clock::Get().MediaTime()),
                        cleaned);
    else
        line = QVFormat("%s %@", TimePrefix(), cleaned);
    LogToLogFile(line);
    if (echo)
        Echo(cleaned);
}

void LogToLogFile(const QString& line)
{
    XDispatchQueue& queue = LogQueue();
    if (!gTrimQueued.exchange(true))
        queue.Async([] { TrimLogFile(LogFilePath()); });
    if (gQuitting.load())
    {
        if (queue.IsCurrent())
            AppendLine(line);
        else
            queue.Sync([line] { AppendLine(line); });
    }
    else
    {
        bool first = false;
        {
            std::lock_guard lock(gPendingLinesMutex);
            first = gPendingLines.isEmpty();
            gPendingLines.append(line);
        }
        if (first)
            queue.Async(&AppendPendingLines);
    }
}

QString LogsFolderPath()
{
    const QString path = LogsFolder();
    ::mkdir(path.toUtf8().constData(), 0700);
    return path;
}

QString LogFilePath()
{
    return LogsFolderPath() + LogFileName();
}

void XErrorHandler::Quitting()
{
    gQuitting = true;
    Flush();
}

bool XErrorHandler::IsQuitting()
{
    return gQuitting;
}

bool XErrorHandler::IsZany()
{
    ReadZany();
    return gZany;
}

void XErrorHandler::Flush()
{
    XDispatchQueue& queue = LogQueue();
    if (!queue.IsCurrent())
        queue.Finish();
}

void XErrorHandler::Alert(const QString& text)
{
    AlertText(text, text);
}

void XErrorHandler::AlertText(const QString& title, const QString& text)
{
    if (!Platform::IsEditorBuild())
    {
        XErrorBeep("%@", text);
        return;
    }
    Platform::RunOnMainThread([title, text] {
        std::function<void(const QString&, const QString&)> hook;
        {
            std::lock_guard lock(gHookMutex);
            hook = gEditorAlertHook;
        }
        if (hook)
            hook(title, text);
        else
            XErrorHandler::PrivateLogMessage(true, text);
    });
}

std::function<QVariant(const QString&)> XErrorHandler::SetPreferenceHook(std::function<QVariant(const QString&)> hook)
{
    std::lock_guard lock(gHookMutex);
    std::swap(gPreferenceHook, hook);
    return hook;
}

void XErrorHandler::SetEditorAlertHook(std::function<void(const QString&, const QString&)> hook)
{
    std::lock_guard lock(gHookMutex);
    gEditorAlertHook = std::move(hook);
}

void XErrorHandler::SetEditorCriticalAlertHook(std::function<void(const QString&, const QString&)> hook)
{
    std::lock_guard lock(gHookMutex);
    gEditorCriticalAlertHook = std::move(hook);
}

QVariant XErrorHandler::ReadPreference(const QString& key)
{
    std::function<QVariant(const QString&)> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gPreferenceHook;
    }
    return hook ? hook(key) : QVariant();
}

bool XErrorHandler::AssertBeep()
{
    if (!gAssertBeepRead.load(std::memory_order_acquire))
    {
        std::lock_guard lock(gOnceMutex);
        if (!gAssertBeepRead.load(std::memory_order_relaxed))
        {
            gAssertBeep = PlatformBoolean(ReadPreference(QStringLiteral("AssertBeep")));
            gAssertBeepRead.store(true, std::memory_order_release);
        }
    }
    return gAssertBeep;
}

void XErrorHandler::PlayAlertSound()
{
    Platform::SoundPlayer::Beep();
}

void XErrorHandler::ShowEditorCriticalAlert(const QString& title, const QString& text)
{
    std::function<void(const QString&, const QString&)> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gEditorCriticalAlertHook;
    }
    if (hook)
        hook(title, text);
}

void XErrorHandler::ResetForTesting()
{
    Flush();
    {
        std::lock_guard lock(gOnceMutex);
        sNothingDebugged = false;
        gDebugRead = false;
        gZanyRead = false;
        gAssertBeepRead = false;
        gDebugList.clear();
        gDebugListEmpty = true;
        gDebugAll = false;
        gAccurateTime = false;
        gZany = false;
        gAssertBeep = false;
    }
    {
        std::lock_guard lock(gWriterMutex);
        gLastText = QString();
        gRepeatCount = 0;
    }
    gQuitting = false;
    gTrimQueued = false;
}

void XErrorHandlerReportAssertion(const char* condition, const char* message, const char* file, long line, long value)
{
    XErrorHandlerDebugAssertMessage("Assertion Failed: %s, %s file: %s:%ld, value: %ld", condition, message, file,
                                    line, value);
}

// -------------------------------------------------------------------------------------------------

XException::XException(const QString& message, const char* file, int line)
    : mLocation(QVFormat("%s:%d", file, line)), mMessage(message)
{
}

void XException::Log(const QString& where) const
{
    XErrorHandler::PrivateLogMessage(true, QVFormat("WARNING: Uncaught Exception in %@: %@, %@", where, mMessage,
                                                    mLocation));
}

void XException::WarnUncaught(const QString& where) const
{
    if (Platform::IsEditorBuild())
        XErrorHandler::ShowEditorCriticalAlert(QVFormat("WARNING: Uncaught Exception in %@", where),
                                               QVFormat("%@ \n%@", mMessage, mLocation));
    Log(where);
}

XObject::~XObject() = default;

void InstallFoundationHooks()
{
    Platform::SetReportProblemHook([](const char* condition, const char* file, int line) {
        XErrorHandlerReportAssertion(condition, "", file, line, 0);
    });
    Platform::SetLogHook([](const char* category, const QString& text) {
        if (XErrorHandler::MaybeShouldLog(category))
            XErrorHandler::LogFormatted(category, text);
    });
}
