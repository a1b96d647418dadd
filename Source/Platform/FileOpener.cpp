#include "Platform/FileOpener.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QHash>
#include <QSet>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "Platform/EngineEnvironment.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "Platform/Processes.h"
#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{
const QString kFileManagerName = QStringLiteral("org.freedesktop.FileManager1");

QString Gio()
{
    return QStandardPaths::findExecutable(QStringLiteral("gio"));
}

// What a file or folder was when gio was last asked: its identity, size and times.
struct Stamp
{
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modified = -1; // nanoseconds; -1: it did not exist
    qint64 changed = -1;

    bool operator==(const Stamp&) const = default;
};

qint64 Nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

Stamp StampOf(const QString& path)
{
    Stamp stamp;
    stamp.path = path;
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
    {
        stamp.device = status.st_dev;
        stamp.inode = status.st_ino;
        stamp.size = status.st_size;
        stamp.modified = Nanoseconds(status.st_mtim);
        stamp.changed = Nanoseconds(status.st_ctim);
    }
    return stamp;
}

// Everything gio reads to name a default application: the mimeapps lists of the configuration
// folders (and of the desktops named in XDG_CURRENT_DESKTOP), and the applications folders of
// the data folders with their lists, caches and desktop entries. A list that does not exist is
// stamped as missing, so its coming shows; the applications folders' own times show entries
// that came or went. The folders above them change with every program's files and are left out.
std::vector<Stamp> DefaultsStamps(const QProcessEnvironment& environment)
{
    QStringList lists{QStringLiteral("mimeapps.list")};
    for (const QString& desktop :
         environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        lists << desktop.toLower() + QStringLiteral("-mimeapps.list");
    QStringList configFolders{ConfigHomeFolder()};
    configFolders << environment.value(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"))
                         .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    std::vector<Stamp> stamps;
    for (const QString& folder : configFolders)
        for (const QString& list : lists)
            stamps.push_back(StampOf(folder + QLatin1Char('/') + list));
    for (const QString& data : QStringList{DataHomeFolder()} + DataFolders())
    {
        const QString applications = data + QStringLiteral("/applications");
        stamps.push_back(StampOf(applications));
        QStringList names = lists;
        names << QStringLiteral("defaults.list") << QStringLiteral("mimeinfo.cache");
        for (const QString& name : names)
            stamps.push_back(StampOf(applications + QLatin1Char('/') + name));
        QDirIterator entries(applications, {QStringLiteral("*.desktop")}, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            stamps.push_back(StampOf(entries.next()));
    }
    return stamps;
}

std::optional<QString> AskGioForDefault(const QString& gio, const QProcessEnvironment& environment,
                                        const QString& mimeType)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(gio, {QStringLiteral("mime"), QStringLiteral("--"), mimeType});
    // gio answers from the MIME cache at once; the bound keeps a stuck one from holding the engine.
    if (!process.waitForFinished(2000))
    {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    // "Default application for “inode/directory”: org.gnome.Nautilus.desktop"
    static const QRegularExpression line(QStringLiteral("^Default application for .*: (\\S+)\\.desktop\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// The answers gio gave, kept while nothing it reads has changed since.
struct DefaultsCache
{
    std::mutex mutex;
    QString gio;
    QStringList environment;
    std::vector<Stamp> stamps;
    QHash<QString, std::optional<QString>> answers;
    QSet<QString> asking;
    std::condition_variable asked;
};

DefaultsCache& Defaults()
{
    static DefaultsCache cache;
    return cache;
}

// A file written shortly before gio read it may be written again within the same tick of the
// file times without its stamp showing it, so an answer is kept only when every stamp is older
// than gio's question by more than a tick: any later write then moves the time on. A time with
// no fraction of a second comes from a file system that keeps whole seconds (or coarser); the
// others tick with the kernel's coarse clock, a few milliseconds.
constexpr qint64 kWholeSecondsTick = 2'000'000'000;
constexpr qint64 kFineTick = 50'000'000;

bool Settled(const std::vector<Stamp>& stamps, qint64 asked)
{
    return std::all_of(stamps.begin(), stamps.end(),
                       [&](const Stamp& stamp)
                       {
                           const qint64 tick =
                               stamp.modified % 1'000'000'000 == 0 ? kWholeSecondsTick : kFineTick;
                           return stamp.modified < asked - tick;
                       });
}

qint64 Now()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}
} // namespace

QVResult<void> OpenWithDefaultApplication(const QString& target)
{
    const QString gio = Gio();
    if (gio.isEmpty())
        return QVFailure(QStringLiteral("Opening files is not available on this system (gio is not installed)"));
    // "--" keeps a target that starts with "-" from being read as an option.
    const QStringList arguments = {QStringLiteral("open"), QStringLiteral("--"), target};
    // gio and the handler it starts stay in the engine's session, as launched applications do.
    if (IsMainThread())
    {
        if (const std::optional<QString> error = StartApplicationProcess(gio, arguments))
            return QVFailure(QStringLiteral("Cannot open \"%1\": %2").arg(target, *error));
        return {};
    }
    // Off the main thread no event loop collects a child when it ends: it starts detached.
    QProcess process;
    process.setProgram(gio);
    process.setArguments(arguments);
    process.setProcessEnvironment(EngineEnvironment::ProcessEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return QVFailure(QStringLiteral("Cannot open \"%1\": %2").arg(target, process.errorString()));
    return {};
}

QVResult<void> OpenWithDefaultApplication(const QString& target, std::function<void(bool opened)> done)
{
    const QString gio = Gio();
    if (gio.isEmpty())
        return QVFailure(QStringLiteral("Opening files is not available on this system (gio is not installed)"));
    // gio returns as soon as the handler has started, so the process is short-lived.
    // "--" keeps a target that starts with "-" from being read as an option.
    if (const auto error = StartUnwaitedProcess(gio, {QStringLiteral("open"), QStringLiteral("--"), target},
                                                std::move(done)))
        return QVFailure(QStringLiteral("Cannot open \"%1\": %2").arg(target, *error));
    return {};
}

std::optional<QString> DefaultApplicationID(const QString& mimeType)
{
    const QString gio = Gio();
    if (gio.isEmpty())
        return std::nullopt;
    const QProcessEnvironment environment = EngineEnvironment::ProcessEnvironment();
    const QStringList environmentKey = environment.toStringList();
    DefaultsCache& cache = Defaults();
    // One question at a time for each type: a caller that finds gio being asked (the engine asks
    // ahead at launch) waits for that answer rather than starting gio again.
    for (int round = 0;; ++round)
    {
        std::vector<Stamp> stamps = DefaultsStamps(environment);
        std::unique_lock lock(cache.mutex);
        if (cache.gio != gio || cache.environment != environmentKey || cache.stamps != stamps)
        {
            cache.answers.clear();
            cache.gio = gio;
            cache.environment = environmentKey;
            cache.stamps = stamps;
        }
        else if (const auto known = cache.answers.constFind(mimeType); known != cache.answers.cend())
            return *known;
        if (round < 2 && cache.asking.contains(mimeType))
        {
            cache.asked.wait_for(lock, std::chrono::seconds(3), [&] { return !cache.asking.contains(mimeType); });
            continue;
        }
        cache.asking.insert(mimeType);
        lock.unlock();
        const qint64 asked = Now();
        const std::optional<QString> answer = AskGioForDefault(gio, environment, mimeType);
        lock.lock();
        cache.asking.remove(mimeType);
        if (Settled(stamps, asked) && cache.stamps == stamps)
            cache.answers.insert(mimeType, answer);
        lock.unlock();
        cache.asked.notify_all();
        return answer;
    }
}

QVResult<void> RevealInFileManager(const QString& path)
{
    const QDBusConnection bus = SessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kFileManagerName).value())
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerName, QStringLiteral("/org/freedesktop/FileManager1"),
                                                          kFileManagerName, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        if (bus.send(call))
            return {};
    }
    return OpenWithDefaultApplication(QFileInfo(path).absolutePath());
}

} // namespace Platform
