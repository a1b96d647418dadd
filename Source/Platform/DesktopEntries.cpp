#include "Platform/DesktopEntries.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "Platform/Folders.h"
#include "Platform/Platform.h"

namespace Platform
{

namespace
{

qint64 ModifiedNanoseconds(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The general escapes of a desktop-entry string value.
QString Unescape(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i)
    {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size())
        {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's')
            result += u' ';
        else if (next == u'n')
            result += u'\n';
        else if (next == u't')
            result += u'\t';
        else if (next == u'r')
            result += u'\r';
        else if (next == u'\\')
            result += next;
        else
        {
            result += c; // not a string escape: left for the quoting rule
            result += next;
        }
    }
    return result;
}

} // namespace

QString ResolveExecProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {};
    const QString canonical = QFileInfo(found).canonicalFilePath();
    return canonical.isEmpty() ? found : canonical;
}

QString UnescapeDesktopValue(const QString& value)
{
    return Unescape(value);
}

namespace
{
// The keys of the [Desktop Entry] group of a file's bytes as written; none without that group.
std::optional<QHash<QString, QString>> ParseEntryGroup(const QByteArray& bytes)
{
    QHash<QString, QString> keys;
    bool inEntry = false;
    bool found = false;
    for (const QByteArray& raw : bytes.split('\n'))
    {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
        {
            inEntry = line == QLatin1String("[Desktop Entry]");
            found = found || inEntry;
            continue;
        }
        if (!inEntry || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    if (!found)
        return std::nullopt;
    return keys;
}
} // namespace

std::optional<QHash<QString, QString>> ReadDesktopEntryGroup(const QString& path, qint64 maximumBytes)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maximumBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte past the limit, so a file that grew since the look is refused too.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        return std::nullopt;
    return ParseEntryGroup(bytes);
}

namespace
{

// Reads the entry from `fd` (owned from here on).
std::optional<DesktopEntry> ReadEntry(int fd, const QString& id)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        return std::nullopt;
    }
    const std::optional<QHash<QString, QString>> keys = ParseEntryGroup(file.readAll());
    // Hidden: the user deleted it.
    if (!keys || keys->value(QStringLiteral("Type")) != QLatin1String("Application") ||
        keys->value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    DesktopEntry entry;
    entry.id = id;
    entry.name = Unescape(keys->value(QStringLiteral("Name")));
    entry.startupWMClass = Unescape(keys->value(QStringLiteral("StartupWMClass")));
    const QString exec = keys->value(QStringLiteral("Exec"));
    if (entry.name.isEmpty())
        return std::nullopt;
    QStringList words = SplitExec(exec);
    // "env NAME=value program …" starts the program.
    if (!words.isEmpty() && words.front() == QLatin1String("env"))
    {
        words.removeFirst();
        while (!words.isEmpty() && words.front().contains(u'=') && !words.front().startsWith(u'/'))
            words.removeFirst();
    }
    if (!words.isEmpty())
    {
        entry.program = ResolveExecProgram(words.takeFirst());
        entry.arguments = words;
    }
    return entry;
}

} // namespace

namespace
{
// The words of an Exec value with field codes and "%%" as written.
QStringList ExecWords(const QString& exec)
{
    const QString text = Unescape(exec);
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        if (quoted)
        {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < text.size())
                word += text.at(++i);
            else
                word += c;
            continue;
        }
        if (c == u'"')
        {
            quoted = inWord = true;
            continue;
        }
        if (c == u' ' || c == u'\t')
        {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord)
        words << word;
    return words;
}

bool IsFieldCode(const QString& word, char code)
{
    return word.size() == 2 && word.at(0) == u'%' && word.at(1) == QLatin1Char(code);
}

// One word with its embedded single-item codes filled in: `item` for %f or %u (nothing when
// none), the entry's name for %c and its path for %k; "%%" is a "%", other codes are dropped.
QString ExpandWord(const QString& word, const QString* item, const QString& name, const QString& path)
{
    QString result;
    for (qsizetype i = 0; i < word.size(); ++i)
    {
        if (word.at(i) != u'%' || i + 1 == word.size())
        {
            result += word.at(i);
            continue;
        }
        const QChar code = word.at(++i);
        if (code == u'%')
            result += u'%';
        else if ((code == u'f' || code == u'u') && item)
            result += *item;
        else if (code == u'c')
            result += name;
        else if (code == u'k')
            result += path;
    }
    return result;
}
} // namespace

QList<QStringList> ExpandExec(const QString& exec, const QStringList& items, const QString& name,
                              const QString& path)
{
    const QStringList words = ExecWords(exec);
    bool takesList = false, takesOne = false;
    for (const QString& word : words)
    {
        if (IsFieldCode(word, 'F') || IsFieldCode(word, 'U'))
            takesList = true;
        else if (word.contains(QLatin1String("%f")) || word.contains(QLatin1String("%u")))
            takesOne = true;
    }
    // A program that takes one item at a time is started once per item.
    const qsizetype runs = (takesOne && !takesList && items.size() > 1) ? items.size() : 1;
    QList<QStringList> commands;
    for (qsizetype run = 0; run < runs; ++run)
    {
        const QString* item = items.isEmpty() ? nullptr : &items[takesList ? 0 : run];
        QStringList command;
        for (const QString& word : words)
        {
            if (IsFieldCode(word, 'F') || IsFieldCode(word, 'U'))
                command << items;
            else if ((IsFieldCode(word, 'f') || IsFieldCode(word, 'u')) && !item)
                continue; // no item: no empty argument either
            else if (IsFieldCode(word, 'i') || IsFieldCode(word, 'd') || IsFieldCode(word, 'D') ||
                     IsFieldCode(word, 'n') || IsFieldCode(word, 'N') || IsFieldCode(word, 'v') ||
                     IsFieldCode(word, 'm'))
                continue;
            else
                command << ExpandWord(word, item, name, path);
        }
        if (!command.isEmpty())
            commands << command;
    }
    return commands;
}

QString QuoteExecWord(const QString& word)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : word)
    {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // The value's own escapes: each backslash doubled, then a literal "%" as "%%".
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return quoted;
}

QStringList SplitExec(const QString& exec)
{
    const QStringList words = ExecWords(exec);
    QStringList result;
    for (QString w : words)
    {
        // A field code stands for what the launcher passes, never for a fixed argument.
        if (w.size() == 2 && w.at(0) == u'%' && w.at(1) != u'%')
            continue;
        w.replace(QLatin1String("%%"), QLatin1String("%"));
        result << w;
    }
    return result;
}

DesktopEntries::DesktopEntries(QStringList applicationFolders) : mRoots(std::move(applicationFolders)) {}

DesktopEntries::~DesktopEntries()
{
    if (mReader.joinable())
        mReader.join();
    if (mWatch >= 0)
        ::close(mWatch);
}

DesktopEntries& DesktopEntries::Installed()
{
    static DesktopEntries* installed = [] {
        QStringList roots{DataHomeFolder() + QStringLiteral("/applications")};
        for (const QString& folder : DataFolders())
            roots << folder + QStringLiteral("/applications");
        return new DesktopEntries(roots);
    }();
    return *installed;
}

int DesktopEntries::Reads()
{
    std::lock_guard lock(mMutex);
    return mReads;
}

int DesktopEntries::EntryFileReads()
{
    std::lock_guard lock(mMutex);
    return mFileReads;
}

bool DesktopEntries::ChangedSinceRead()
{
    if (!mRead)
        return true;
    if (mWatch >= 0)
        return WatchSaysChanged();
    for (const Folder& folder : mFolders)
        if (ModifiedNanoseconds(folder.path) != folder.modified)
            return true;
    return false;
}

bool DesktopEntries::WatchSaysChanged()
{
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(mWatch, buffer, sizeof buffer);
        if (got <= 0)
            break;
        changed = true;
    }
    return changed;
}

void DesktopEntries::CloseWatchAside(int watch)
{
    if (watch < 0)
        return;
    // Closing a watch waits for the kernel to retire its marks: milliseconds, and far longer on a
    // busy machine, which neither the reader holding the lock nor the next reading's start (which
    // joins the reader) may wait for, since a look-up on the main thread waits on both.
    try
    {
        std::thread([watch] { ::close(watch); }).detach();
    }
    catch (const std::system_error&)
    {
        ::close(watch);
    }
}

void DesktopEntries::StartReading(std::unique_lock<std::mutex>& /*held*/)
{
    // Called with the lock held and no reading under way: the last reader has handed over its
    // results and only returns, so it is joined here, under the lock, before the next starts.
    // (Letting the lock go meanwhile would let a second reading start, and its thread be
    // assigned over a running one.)
    mReading = true;
    mReadingStarted = std::chrono::steady_clock::now();
    if (mReader.joinable())
        mReader.join();
    mReader = std::thread([this, previous = mFiles]() mutable {
        Reading reading = ReadFolders(std::move(previous));
        std::lock_guard done(mMutex);
        CloseWatchAside(mWatch);
        mWatch = reading.watch;
        mFolders = std::move(reading.folders);
        mEntries = std::move(reading.entries);
        mFiles = std::move(reading.files);
        mFileReads += reading.fileReads;
        mRead = true;
        ++mReads;
        mReading = false;
        mReadingDone.notify_all();
    });
}

void DesktopEntries::WatchFolder(int& watch, const Folder& folder)
{
    if (watch < 0)
        return;
    constexpr uint32_t kChanges =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
    QString path = folder.path;
    // A folder that does not exist yet is seen being made from the nearest one above it.
    if (folder.modified < 0)
        while (!path.isEmpty() && path != QLatin1String("/") && ModifiedNanoseconds(path) < 0)
            path = QFileInfo(path).path();
    if (::inotify_add_watch(watch, QFile::encodeName(path).constData(), kChanges) < 0)
    {
        // Out of watches: the modification times serve.
        ::close(watch);
        watch = -1;
    }
}

DesktopEntries::Reading DesktopEntries::ReadFolders(QHash<QString, CachedFile> previous) const
{
    Reading reading;
    // Each folder is watched before it is read, so nothing changed meanwhile goes unseen.
    reading.watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QSet<QString> seen;
    for (const QString& root : mRoots)
    {
        reading.folders.push_back({root, ModifiedNanoseconds(root)});
        WatchFolder(reading.watch, reading.folders.back());
        if (reading.folders.back().modified < 0)
            continue;
        QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (folders.hasNext())
        {
            const QString folder = folders.next();
            reading.folders.push_back({folder, ModifiedNanoseconds(folder)});
            WatchFolder(reading.watch, reading.folders.back());
        }
        QDirIterator files(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
        {
            const QString path = files.next();
            QString id = QDir(root).relativeFilePath(path);
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(u'/', u'-');
            // An earlier folder's entry hides (or, when unusable, deletes) a later one.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            // Opened without blocking (a FIFO opens at once) and measured through the descriptor.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            struct stat info
            {
            };
            if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            {
                if (fd >= 0)
                    ::close(fd);
                continue;
            }
            CachedFile file;
            file.device = quint64(info.st_dev);
            file.inode = quint64(info.st_ino);
            file.size = qint64(info.st_size);
            file.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
            const auto known = previous.constFind(path);
            if (known != previous.constEnd() && known->device == file.device && known->inode == file.inode &&
                known->size == file.size && known->modified == file.modified)
            {
                ::close(fd);
                file.entry = known->entry;
                // The ID depends on the root the file was found under, not on the file.
                if (file.entry)
                    file.entry->id = id;
            }
            else if (file.size > kMaximumEntrySize)
            {
                ::close(fd);
                Log("always", QStringLiteral("Skipped the desktop entry %1: %2 bytes, more than %3")
                                  .arg(path)
                                  .arg(file.size)
                                  .arg(kMaximumEntrySize));
            }
            else
            {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                ++reading.fileReads;
                file.entry = ReadEntry(fd, id);
            }
            if (file.entry)
                reading.entries.push_back(*file.entry);
            reading.files.insert(path, std::move(file));
        }
    }
    return reading;
}

void DesktopEntries::ReadInBackground()
{
    std::unique_lock lock(mMutex);
    if (!mReading && ChangedSinceRead())
        StartReading(lock);
}

std::optional<DesktopEntry> DesktopEntries::Find(const QString& wmInstance, const QString& wmClass,
                                                 const QString& executable, const QStringList& commandLine)
{
    std::unique_lock lock(mMutex);
    if (!mReading && ChangedSinceRead())
        StartReading(lock);
    if (mReading)
    {
        // A first reading is waited for; a later one only briefly, and that once for all the
        // look-ups it overlaps (the asking thread is often the main thread, describing several
        // windows in a row), the entries read before answering meanwhile.
        const auto patience = mRead ? std::chrono::milliseconds(250) : std::chrono::milliseconds(10000);
        mReadingDone.wait_until(lock, mReadingStarted + patience, [this] { return !mReading; });
    }
    QStringList names;
    for (const QString& name : {wmClass, wmInstance})
        if (!name.isEmpty())
            names << name;
    for (const QString& name : names)
        for (const DesktopEntry& entry : mEntries)
            if (entry.startupWMClass == name)
                return entry;
    for (const QString& name : names)
        for (const DesktopEntry& entry : mEntries)
            if (entry.id.compare(name, Qt::CaseInsensitive) == 0)
                return entry;
    if (executable.isEmpty() || commandLine.isEmpty())
        return std::nullopt;
    const QString running = QFileInfo(executable).canonicalFilePath();
    // The written arguments must start the command line too, so that the entry of one script
    // does not name every program its interpreter runs.
    for (const DesktopEntry& entry : mEntries)
    {
        if (entry.program.isEmpty() || (entry.program != running && entry.program != executable))
            continue;
        if (entry.arguments.size() > commandLine.size() - 1)
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < entry.arguments.size(); ++i)
            same = entry.arguments.at(i) == commandLine.at(i + 1);
        if (same)
            return entry;
    }
    return std::nullopt;
}

} // namespace Platform
