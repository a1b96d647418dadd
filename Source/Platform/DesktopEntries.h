// The installed desktop entries (the `.desktop` files of the applications folders in
// $XDG_DATA_HOME and $XDG_DATA_DIRS), as far as they name running programs.
//
// The entries are read once and kept. The folders read (and, for a folder that does not exist
// yet, the nearest one above it) are watched through inotify; a look-up first drains that
// watch without waiting and reads every folder again only after something in them changed, so
// installing, editing or removing an entry is seen without reading every file on every
// question. Without inotify the folders' modification times are compared instead.
//
// A reading runs on a thread of its own and reads again only the files whose identity, size or
// modification time changed; a look-up waits for it a short while (a first reading longer) and
// otherwise answers from the entries it has, so thousands of entries or a slow disk never hold
// the thread that asks. Files over kMaximumEntrySize are skipped, logged once each.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

namespace Platform
{

struct DesktopEntry
{
    QString id;             // the desktop-file ID: the path under applications/, "/" as "-", no ".desktop"
    QString name;           // its Name
    QString startupWMClass; // its StartupWMClass; empty: none
    // The program its Exec starts (an absolute path, resolved on the PATH where it named none)
    // and the arguments written in Exec, without field codes.
    QString program;
    QStringList arguments;
};

class DesktopEntries
{
public:
    // The folders searched, in order: an entry of an earlier folder hides one with the same ID.
    explicit DesktopEntries(QStringList applicationFolders);
    ~DesktopEntries();
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;
    // The applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, shared by the process.
    static DesktopEntries& Installed();

    // Starts reading the folders on the reading thread when they changed (or were never read),
    // without waiting: a desktop that will describe windows asks this as it starts, so that its
    // first look-up finds the entries read instead of waiting for thousands of files.
    void ReadInBackground();

    // The entry of a window's program: the first whose StartupWMClass is the window's WM_CLASS
    // class (or instance); else whose ID is that class (or instance), ignoring case; else whose
    // Exec starts this very command line (`executable` is the process's program, `commandLine`
    // its arguments, the program's name first). Any thread.
    std::optional<DesktopEntry> Find(const QString& wmInstance, const QString& wmClass, const QString& executable,
                                     const QStringList& commandLine);

    // How many times the folders were read (once, plus once per change seen).
    int Reads();
    // How many entry files were read in all (a file is read again only when it changed).
    int EntryFileReads();

    static constexpr qint64 kMaximumEntrySize = 1024 * 1024;

private:
    struct Folder
    {
        QString path;
        qint64 modified = -1; // nanoseconds; -1: the folder did not exist
    };
    // What a file was when it was last read, and what it gave.
    struct CachedFile
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = -1;
        std::optional<DesktopEntry> entry;
    };
    struct Reading
    {
        std::vector<Folder> folders;
        std::vector<DesktopEntry> entries;
        QHash<QString, CachedFile> files;
        int watch = -1;
        int fileReads = 0;
    };
    bool ChangedSinceRead();
    void StartReading(std::unique_lock<std::mutex>& lock);
    Reading ReadFolders(QHash<QString, CachedFile> previous) const;
    static void WatchFolder(int& watch, const Folder& folder);
    static void CloseWatchAside(int watch);
    bool WatchSaysChanged();

    std::mutex mMutex;
    std::condition_variable mReadingDone;
    std::thread mReader;
    bool mReading = false;
    std::chrono::steady_clock::time_point mReadingStarted;
    QStringList mRoots;
    std::vector<Folder> mFolders; // every folder read, subfolders included
    std::vector<DesktopEntry> mEntries;
    QHash<QString, CachedFile> mFiles;
    bool mRead = false;
    int mWatch = -1; // inotify; -1: the modification times are compared
    int mReads = 0;
    int mFileReads = 0;
};

// The words of an Exec value as the desktop-entry rules quote them, field codes dropped
// ("%%" stays a "%").
QStringList SplitExec(const QString& exec);
// One word as an Exec value writes it: in double quotes, the characters the quoting rule
// reserves escaped, the string escapes applied and "%" doubled, so SplitExec gives it back.
QString QuoteExecWord(const QString& word);
// The program an Exec word starts: its canonical path (looked up on the PATH when the word
// names no folder); empty when there is none.
QString ResolveExecProgram(const QString& program);

// The keys and values of a desktop-entry file's [Desktop Entry] group as written (comments and
// other groups skipped, string escapes not undone); none when the file cannot be read, is not a
// regular file, holds more than `maximumBytes` or has no such group.
std::optional<QHash<QString, QString>> ReadDesktopEntryGroup(const QString& path, qint64 maximumBytes);
// A string value with its escapes undone (\s, \n, \t, \r, \\).
QString UnescapeDesktopValue(const QString& value);

// The command lines that start an entry's Exec `exec` on `items` (files or URLs, passed as
// given), with its field codes expanded as the desktop-entry rules say: %F and %U take every
// item, %f and %u one each (one command line per item), %c the entry's `name`, %k its `path`;
// an item code without items gives no argument. Never passed through a shell.
QList<QStringList> ExpandExec(const QString& exec, const QStringList& items, const QString& name,
                              const QString& path);

} // namespace Platform
