// The editor's half of the macro file: the one writer. Every save builds the whole file's tree on
// the main thread, and encodes and writes it on the serial "MacroData" queue; the engine hears of
// each write once start-up has settled which engine runs.
#include "Macros/MMacroPreferenceFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroFilesSeen.h"
#include "Macros/MMacroGroupStream.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSearchRecords.h"
#include "Macros/MMacroSharing.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Files/AtomicFileWriter.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XStartMarks.h"

namespace
{
const QString kFailedWriteBannerCode = QStringLiteral("FailedWritePreferences");
const QString kUnreadableBannerCode = QStringLiteral("UnreadableMacroFile");
constexpr uint32_t kCurrentMacroPreferencesVersion = 102;
// A macro file is a few megabytes; past this it is not one, and reading it whole could exhaust
// memory.
constexpr qint64 kLargestMacroFile = qint64(1) << 30;
constexpr qint64 kPreferenceFileAbsoluteEpoch = 978307200;

struct EditorWriteError
{
    QString description;
    QString suggestion;
};

// The bytes last saved and whether they came from a local edit: replaced together, under the
// mutex, by every save (the main thread, and the sharing queue later).
std::mutex gSaveStateMutex;
std::optional<QByteArray> gPrivateLastSavedData;
bool gPrivateLocalChange = false;
// Saves of the whole model whose bytes the save queue has yet to encode. Whoever reads or
// replaces the last saved bytes waits for them first (never from the save queue itself), so those
// bytes are always the latest save's, as if each save had been encoded when it was asked for.
int gPendingEncodes = 0;
std::condition_variable gEncodedCondition;

// The tree an incoming change parsed for its checks, with the bytes it came from: the reload
// that follows the save of those bytes loads it rather than parsing the file again. Taken by the
// next reload whatever it loads; used only while the last saved bytes are still these.
struct ParsedIncoming
{
    QByteArray data;
    QVariant root;
};
std::mutex gParsedIncomingMutex;
std::optional<ParsedIncoming> gParsedIncoming;

XDispatchQueue& MacroDataQueue();

void WaitForPendingEncodes(std::unique_lock<std::mutex>& lock)
{
    // The queue waiting for its own later job would wait for ever.
    if (MacroDataQueue().IsCurrent())
    {
        QVAssertFailed("!MacroDataQueue().IsCurrent()");
        return;
    }
    gEncodedCondition.wait(lock, [] { return gPendingEncodes == 0; });
}

std::atomic<bool> gLoadAllMacrosNeedsSave{false};
std::atomic<bool> gSaveAllMacrosFailedQuitting{false};
std::atomic<bool> gIsInitialLoadAllMacros{false};
// An unreadable file that could not be copied aside: nothing may replace it.
std::atomic<bool> gUnreadableFileNotKept{false};
// When this program started: a temporary of the macro file older than that was left by a save
// that a kill cut short, never by a save of this program.
const time_t gProgramStart = ::time(nullptr);
// The file at the macro file's path could not be read and stays as it is: nothing is saved over
// it until the user's first change (a quit alone does not save).
std::atomic<bool> gUnreadFileLeftInPlace{false};
// Main thread only: loading changed the model and its save waits for RunStartUpSave.
bool gStartUpSavePending = false;
// Main thread only: the first export to the desktop's search index waits for RunStartUpWork.
bool gStartUpExportPending = false;
// Main thread only: the save block hops there before it decides, so a save that ends while
// start-up hands over to the engine still ends in one QV_LoadMacroFiles.
bool gEngineReady = false;
bool gNotificationPending = false;

// Set once a sync file from a newer version was seen: no copies out, no changes in, for the rest
// of the process unless a create copies our file out again.
std::atomic<bool> gSharingDisabledBecauseOfNewerVersion{false};
// The saved date the loaded file carried, for the start-up revisions queued after its save.
QString gStartUpSavedDate;
bool gStartUpRevisionsPending = false;
QString gBuiltInLibraryFolder = QStringLiteral(":/Editor/Libraries");
// An incoming sync file larger than this is not a macro file.
constexpr qint64 kLargestIncomingFile = qint64(256) << 20;

std::set<QString> gDefaultBannersSeen;
MMacroPreferenceFile::EditorHooks gEditorHooks;

XDispatchQueue& MacroDataQueue()
{
    // Never destroyed: saves may be queued until the process ends.
    static auto* queue = new XDispatchQueue(QStringLiteral("MacroData"));
    return *queue;
}

// Writes a save's revision while the save queue encodes; the save queue waits for it, so it runs
// nothing that waits for the save queue.
XDispatchQueue& RevisionWriteQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("MacroDataRevision"));
    return *queue;
}

bool BannerSeen(const QString& code)
{
    if (gEditorHooks.bannerSeen)
        return gEditorHooks.bannerSeen(code);
    return gDefaultBannersSeen.count(code) != 0;
}

void DisplayBanner(const QString& code, const QString& text, const QString& helpURL, const QString& buttonTitle,
                   std::function<void()> button)
{
    if (gEditorHooks.displayBanner)
    {
        gEditorHooks.displayBanner(code, text, helpURL, buttonTitle, std::move(button));
        return;
    }
    gDefaultBannersSeen.insert(code);
    QVLog("always", "Banner %@: %@", code, text);
}

EditorWriteError ErrorFor(const QString& path, const QString& reason)
{
    return {QStringLiteral("The file “%1” couldn’t be saved: %2.").arg(QFileInfo(path).fileName(), reason),
            QStringLiteral("Check that you can write to the folder %1.").arg(QFileInfo(path).absolutePath())};
}

// Readers see the old file or the new one, never part of one.
std::optional<EditorWriteError> WriteMacroBytesAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return EditorWriteError{QStringLiteral("No path could be made for the macro file."),
                                QStringLiteral("Check that the application-support folder exists.")};
    if (const QVResult<void> written = AtomicFileWriter::Write(path, bytes, 0600); !written)
        return ErrorFor(path, written.error());
    return std::nullopt;
}

void AlertUserToFailedWritePreferences(const QString& path, const EditorWriteError& error)
{
    const QString text =
        QVFormat("Preference write failed with error: %@; %@", error.description, error.suggestion);
    if (BannerSeen(kFailedWriteBannerCode))
    {
        XErrorBeep("%@", text);
        return;
    }
    QVLog("always", "%@", text);
    DisplayBanner(kFailedWriteBannerCode,
                  QVFormat(qvr::localized(QStringLiteral("WarnPrefWriteFailedText")).toUtf8().constData(),
                           error.description, error.suggestion),
                  qvr::localized(QStringLiteral("WarnPrefWriteFailedHelpURL")),
                  qvr::localized(QStringLiteral("WarnPrefWriteFailedDefaultButton")), [path] {
                      gSaveAllMacrosFailedQuitting = true;
                      if (!path.isEmpty() && gEditorHooks.revealPath)
                          gEditorHooks.revealPath(path);
                      if (gEditorHooks.terminate)
                          gEditorHooks.terminate();
                  });
}

void PostLoadMacroFiles()
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
}

// On the main thread, after a write: the engine hears of it now, or once start-up hands over.
void NoteSaveFinished()
{
    if (gEngineReady)
        PostLoadMacroFiles();
    else
        gNotificationPending = true;
}

const QString kRevisionsFolder = QStringLiteral("Revisions Version 11");
const QString kOldRevisionsFolder = QStringLiteral("Revisions Version 10");
// Whatever else is in the folder is never read, listed or deleted.
const QRegularExpression kRevisionFileName(QStringLiteral("^[0-9][0-9][0-9][0-9]_[0-9][0-9]_[0-9][0-9][.]plist$"));

QString RevisionFolderPath(const QString& folder)
{
    return QVPreferences::FolderPath() + u'/' + folder;
}

// On the save queue. A "0000" revision, once there, stays as it is.
void PrivateSaveRevision(const QString& name, const QByteArray& data)
{
    const QString path = QVPreferences::FilePath(kRevisionsFolder, name + QStringLiteral(".plist"));
    if (MMacroDomain::IsBeforeVersionSaveDate(name) && QFileInfo::exists(path))
        return;
    if (path.isEmpty() || WriteMacroBytesAtomically(path, data))
        XErrorHandler::Alert(QStringLiteral("Preference revision write failed with exception\n"));
}

void DeleteRevision(const QString& name)
{
    const QString path = RevisionFolderPath(kRevisionsFolder) + u'/' + name + QStringLiteral(".plist");
    // A folder in its place stays.
    if (QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
        QFile::remove(path);
}

void SaveInitialRevisions(const std::optional<QByteArray>& data, const QString& savedDate)
{
    if (!data || data->isEmpty())
        return;
    PrivateSaveRevision(MMacroDomain::BeforeCurrentVersionSaveDate(), *data);
    if (savedDate != MMacroDomain::GetCurrentSaveDate())
        PrivateSaveRevision(savedDate, *data);
    PrivateSaveRevision(MMacroDomain::GetThisLaunchSaveDate(), *data);
}

// Copies the old folder's revisions once, when only the old folder exists; it stays.
void MigrateRevisionFolder()
{
    const QString folder = RevisionFolderPath(kRevisionsFolder);
    const QString old = RevisionFolderPath(kOldRevisionsFolder);
    if (QFileInfo::exists(folder) || !QFileInfo(old).isDir())
        return;
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& name : MMacroPreferenceFile::Revisions(old))
        QFile::copy(old + u'/' + name + QStringLiteral(".plist"), folder + u'/' + name + QStringLiteral(".plist"));
}

bool CopyToRemote(const QByteArray& data, const QString& path)
{
    if (path.isEmpty() || WriteMacroBytesAtomically(path, data))
    {
        XErrorHandler::Alert(QStringLiteral("Preference shared sync write failed\n"));
        return false;
    }
    return true;
}

// The queued part of a save, on the save queue: the revisions of the previous content (by day,
// and before a sync replaced local edits), the file write and what follows it.
void WriteSavedData(const std::optional<QString>& revisionName, const std::optional<QByteArray>& previous,
                    const QByteArray& data, bool previousLocal, bool localChange, bool reloadEditor)
{
    if (revisionName && previous)
        PrivateSaveRevision(*revisionName, *previous);
    if (previousLocal && !localChange && previous)
        PrivateSaveRevision(MMacroDomain::GetBeforeSharingSyncSaveDate(), *previous);
    const QString path = MMacroPreferenceFile::MacroFilePath();
    if (gUnreadableFileNotKept)
    {
        const EditorWriteError error{
            QStringLiteral("The macro file could not be read and could not be copied aside."),
            QStringLiteral("Move “%1” somewhere safe, then start the editor again.").arg(path)};
        Platform::RunOnMainThread([path, error] { AlertUserToFailedWritePreferences(path, error); });
        return;
    }
    MMacroFilesSeen::AddSeen(data);
    if (const auto error = WriteMacroBytesAtomically(path, data))
    {
        Platform::RunOnMainThread([path, error = *error] { AlertUserToFailedWritePreferences(path, error); });
        return;
    }
    if (localChange && !gSharingDisabledBecauseOfNewerVersion)
        if (const std::optional<QString> shared = MMacroSharing::SyncFilePath())
            CopyToRemote(data, *shared);
    Platform::RunOnMainThread(NoteSaveFinished);
    if (reloadEditor)
        Platform::RunOnMainThread([] {
            const bool terminating = gEditorHooks.isTerminating && gEditorHooks.isTerminating();
            if (!terminating && gEditorHooks.reloadWindows)
                gEditorHooks.reloadWindows();
        });
}

void SaveMacroData(const std::optional<QString>& revisionName, const QByteArray& data, bool localChange,
                   bool reloadEditor)
{
    if (data.isEmpty())
    {
        QVAssertFailed("inData");
        return;
    }
    std::optional<QByteArray> previous;
    bool previousLocal = false;
    {
        std::unique_lock<std::mutex> lock(gSaveStateMutex);
        WaitForPendingEncodes(lock);
        previous = std::exchange(gPrivateLastSavedData, data);
        previousLocal = std::exchange(gPrivateLocalChange, localChange);
    }
    MacroDataQueue().Async([revisionName, previous, data, previousLocal, localChange, reloadEditor] {
        WriteSavedData(revisionName, previous, data, previousLocal, localChange, reloadEditor);
    });
}

// The save of the whole model: `root` is encoded on the save queue, and the bytes become the last
// saved ones there, before the write. The day's revision holds the bytes saved before, which are
// known before the encoding starts: it is written meanwhile on another thread, and is on disk
// before the macro file is replaced. The tree is freed on another thread once encoded (for a
// large file, encoding it and freeing it each take about as long as building it).
void SaveMacroRoot(const std::optional<QString>& revisionName, QVariant root)
{
    {
        const std::lock_guard<std::mutex> lock(gSaveStateMutex);
        ++gPendingEncodes;
    }
    MacroDataQueue().Async([revisionName, root = std::move(root)]() mutable {
        // Nothing replaces the last saved bytes while an encode is pending, so these are the
        // ones this save replaces.
        std::optional<QByteArray> earlier;
        if (revisionName)
        {
            const std::lock_guard<std::mutex> lock(gSaveStateMutex);
            earlier = gPrivateLastSavedData;
        }
        std::future<void> revisionWritten;
        if (earlier)
        {
            auto written = std::make_shared<std::promise<void>>();
            revisionWritten = written->get_future();
            RevisionWriteQueue().Async([name = *revisionName, data = *earlier, written] {
                PrivateSaveRevision(name, data);
                written->set_value();
            });
        }
        const QVResult<QByteArray> bytes = PlistToData(root, PlistFormat::Binary);
        XDispatchQueue::Global().Async([tree = std::move(root)] {});
        std::optional<QByteArray> previous;
        bool previousLocal = false;
        {
            const std::lock_guard<std::mutex> lock(gSaveStateMutex);
            if (bytes)
            {
                previous = std::exchange(gPrivateLastSavedData, *bytes);
                previousLocal = std::exchange(gPrivateLocalChange, true);
            }
            --gPendingEncodes;
        }
        gEncodedCondition.notify_all();
        if (revisionWritten.valid())
            revisionWritten.wait();
        if (!bytes)
            QVLog("always", "The macros could not be encoded: %@", bytes.error());
        else
            WriteSavedData(earlier ? std::nullopt : revisionName, previous, *bytes, previousLocal, true, false);
    });
}

void DetectPreferenceFolderPermissionProblems()
{
    const QString path = QVPreferences::FilePath(QStringLiteral("Quavrel Test Write"));
    if (const auto error = WriteMacroBytesAtomically(path, QByteArray()))
        AlertUserToFailedWritePreferences(path.isEmpty() ? path : QFileInfo(path).absolutePath(), *error);
    if (!path.isEmpty())
        QFile::remove(path);
}

QString UniqueUnreadablePath()
{
    const QString base = MMacroPreferenceFile::UnreadableFileName(Platform::Clock::Get().AbsoluteTime());
    QString path = QVPreferences::FilePath(base);
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = QVPreferences::FilePath(base.chopped(6) + QStringLiteral(" %1.plist").arg(n));
    return path;
}

// Keeps a macro file that the editor cannot read from being replaced by the start-up save: its
// bytes go, unchanged, to a file beside it.
void KeepUnreadableFile(const QString& source, const QByteArray* bytes, const QString& why)
{
    gUnreadFileLeftInPlace = true;
    // Not a regular file (a FIFO, a device, a folder): it holds no macros to keep, and reading it
    // to copy it could block for good.
    if (!bytes && !QFileInfo(source).isFile())
    {
        QVLog("always", "The macro file could not be read (%@); it was left as it is and the editor starts with no macros",
              why);
        DisplayBanner(kUnreadableBannerCode,
                      QStringLiteral("Your macro file could not be read (%1). It was left as it is, and the editor "
                                     "started with no macros; your first change replaces it.")
                          .arg(why),
                      QString(), QString(), nullptr);
        return;
    }
    const QString copy = UniqueUnreadablePath();
    bool kept = false;
    if (bytes)
        kept = !WriteMacroBytesAtomically(copy, *bytes).has_value();
    else
        kept = QFile::copy(source, copy);
    gUnreadableFileNotKept = !kept;
    if (kept)
    {
        QVLog("always", "The macro file could not be read (%@); it was kept as %@ and the editor starts with no macros",
              why, copy);
        DisplayBanner(kUnreadableBannerCode,
                      QStringLiteral("Your macro file “%1” could not be read (%2). It is left as it is and a copy "
                                     "was kept as “%3”; the editor started with no macros, and your first change "
                                     "replaces the file.")
                          .arg(source, why, copy),
                      QString(), QString(), nullptr);
    }
    else
    {
        QVLog("always", "The macro file could not be read (%@) and could not be copied to %@; it will not be replaced",
              why, copy);
        DisplayBanner(kUnreadableBannerCode,
                      QStringLiteral("Your macro file could not be read (%1) nor copied aside; the editor will not "
                                     "save until it is moved away.")
                          .arg(why),
                      QString(), QString(), nullptr);
    }
}

// The domain built from a parsed root; the problem that makes the file unreadable, if any.
std::optional<QString> LoadParsedRoot(MMacroDomain& domain, const QVariant& root)
{
    const auto dictionary = PlistDictionary(root);
    if (!dictionary || !PlistArray(dictionary->value(MMacroDomain::MacroGroupsKey())))
        return QStringLiteral("it holds no MacroGroups");
    const std::optional<QVariantMap> overrides = QVMacroEnableOverrides::Get();
    gLoadAllMacrosNeedsSave = false;
    try
    {
        domain.LoadFromPropertyList(root, overrides);
    }
    catch (const XException& exception)
    {
        return exception.Message();
    }
    MMacroSearchRecords::BuildWhenIdle();
    return std::nullopt;
}

std::optional<QString> LoadWhole(MMacroDomain& domain, const QByteArray& bytes, QVariant& parsed)
{
    QVResult<QVariant> root = PlistFromData(bytes);
    if (!root)
        return root.error();
    parsed = std::move(*root);
    return LoadParsedRoot(domain, parsed);
}

XDispatchQueue& LoadQueue()
{
    // Never destroyed, as every process-wide queue.
    static auto* queue = new XDispatchQueue(QStringLiteral("MacroFileLoad"));
    return *queue;
}

// Reads a binary file on the load queue while this thread builds each group as it comes (the
// read and the build take about as long as each other). A read that fails after some groups were
// built leaves the caller to empty the domain, as for any unreadable file.
std::optional<QString> LoadWhileReading(MMacroDomain& domain, const QByteArray& bytes, QVariant& parsed)
{
    MMacroGroupStream stream;
    LoadQueue().Async([&stream, &bytes] {
        stream.End(XBinaryPropertyList::Read(bytes, MMacroDomain::MacroGroupsKey(), stream));
    });
    QVariantList elements;
    if (stream.WaitForBegin())
    {
        const std::optional<QVariantMap> overrides = QVMacroEnableOverrides::Get();
        const QVariantMap noOverrides;
        gLoadAllMacrosNeedsSave = false;
        MMacroDomain::BeginEditorLoad();
        domain.BeginGroupsLoad();
        while (std::optional<QVariant> element = stream.Next())
        {
            domain.AddGroupElement(*element, overrides ? *overrides : noOverrides);
            elements.append(std::move(*element));
        }
        QVResult<QVariant> root = stream.TakeResult();
        parsed = QVariantList{QVariant(std::move(elements)), root ? *root : QVariant()};
        if (root)
            domain.LoadRootKeys(*PlistDictionary(*root));
        MMacroDomain::FinishEditorLoad();
        if (!root)
            return root.error();
        MMacroSearchRecords::BuildWhenIdle();
        return std::nullopt;
    }
    // No group array began: the root as read says why, or loads as a whole file would.
    QVResult<QVariant> root = stream.TakeResult();
    if (!root)
        return root.error();
    parsed = std::move(*root);
    return LoadParsedRoot(domain, parsed);
}
// Queued behind the start-up save, if any, so it takes the content as loading left it.
void QueueStartUpRevisions()
{
    const QString savedDate = gStartUpSavedDate;
    MacroDataQueue().Async([savedDate] {
        std::optional<QByteArray> data;
        {
            const std::lock_guard<std::mutex> lock(gSaveStateMutex);
            data = gPrivateLastSavedData;
        }
        SaveInitialRevisions(data, savedDate);
    });
}

struct BuiltInAddition
{
    const char* uid;
    uint32_t before; // added when the loaded preferences version is below this
};

const BuiltInAddition kBuiltInAdditions[] = {
    {"Clipboard Filters", 90},
    {"All Macros Smart Group", 70},
    {"Enabled Macros Smart Group", 70},
    {"Trigger Macro by Name", 60},
    {"Record Quick Macros", 50},
    {"Activate Application Launcher", 44},
    {"Search the Web", 43},
    {"Paste Selection Into Last Application", 43},
    {"Activate Application Switcher", 35},
    {"Activate Clipboard History Switcher", 35},
    {"Activate Named Clipboard Switchers", 35},
    {"Activate Window Switcher", 35},
};

// The library entries this user has received (once per UID).
void MarkLibraryImported(const QString& uid)
{
    QVariantList imported = QVPreferences::Get(QVPreferences::kImportedLibrariesID);
    for (const QVariant& value : imported)
        if (PlistString(value) == uid)
            return;
    imported.append(uid);
    QVPreferences::Set(QVPreferences::kImportedLibrariesID, QVariant(imported));
}

// A library file is a few kilobytes; anything far larger in the folder is not one.
constexpr qint64 kLargestLibraryFile = qint64(16) << 20;

void AddBuiltInAdditions(MMacroDomain& domain)
{
    const uint32_t version = domain.GetMacroPreferencesVersion();
    std::set<QString> wanted;
    for (const BuiltInAddition& addition : kBuiltInAdditions)
    {
        const QString uid = QString::fromLatin1(addition.uid);
        if (version >= addition.before)
            MarkLibraryImported(uid);
        else
            wanted.insert(uid);
    }
    if (wanted.empty())
        return;
    gLoadAllMacrosNeedsSave = true;
    const QDir folder(gBuiltInLibraryFolder);
    if (!folder.exists())
    {
        QVAssertFailed("resource");
        return;
    }
    const MMacroInsertion::BatchedUIDCheck oneCheck;
    for (const QString& name : folder.entryList({QStringLiteral("*.qvlibrary")}, QDir::Files, QDir::Name))
    {
        QFile file(folder.filePath(name));
        if (file.size() > kLargestLibraryFile || !file.open(QIODevice::ReadOnly))
            continue;
        const auto entry = PlistDictionary(PlistFromData(file.readAll()).value_or(QVariant()));
        if (!entry)
            continue;
        const std::optional<QString> uid = PlistString(entry->value(QStringLiteral("UID")));
        if (!uid || !wanted.count(*uid))
            continue;
        domain.MergePropertyListFromArray(entry->value(QStringLiteral("Items")));
        MarkLibraryImported(*uid);
    }
}
} // namespace

void MMacroPreferenceFile::SetEditorHooks(EditorHooks hooks)
{
    gEditorHooks = std::move(hooks);
}

QString MMacroPreferenceFile::UnreadableFileName(double absoluteTime)
{
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(qint64((absoluteTime + double(kPreferenceFileAbsoluteEpoch)) * 1000.0))
            .toLocalTime();
    return QStringLiteral("Quavrel Macros Unreadable %1.plist")
        .arg(QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HH.mm.ss")));
}

bool MMacroPreferenceFile::IsInitialLoadAllMacros()
{
    return gIsInitialLoadAllMacros;
}

void MMacroPreferenceFile::SetLoadAllMacrosNeedsSave()
{
    gLoadAllMacrosNeedsSave = true;
}

void MMacroPreferenceFile::InitialLoadAllMacros(StartUpSave when)
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
    {
        QVAssertFailed("gMacroDomain");
        return;
    }
    gIsInitialLoadAllMacros = true;
    gEngineReady = false;
    gNotificationPending = false;
    gUnreadableFileNotKept = false;
    gUnreadFileLeftInPlace = false;
    gStartUpSavePending = false;

    gStartUpRevisionsPending = false;

    MigrateRevisionFolder();
    AtomicFileWriter::RemoveTemporariesBefore(MacroFilePath(), QByteArrayLiteral("."), gProgramStart);
    MMacroSharedIncomingFileLock::InitializeSharingLockSemaphoreName();
    gLoadAllMacrosNeedsSave = true;
    domain->SetSavedDate(MMacroDomain::BeforeCurrentVersionSaveDate());

    QString path = MacroFilePath();
    std::optional<QByteArray> bytes;
    if (const std::optional<QString> shared = MMacroSharing::SyncFilePath())
    {
        QFile::remove(SharedIncomingFilePath());
        const QVResult<QByteArray> read = MMacroSharing::ReadSyncFile(*shared);
        if (!read)
            QVLog("always", "The sync file %@ cannot be read (%@); loading the macro file", *shared, read.error());
        else if (const auto root = PlistDictionary(PlistFromData(*read).value_or(QVariant()));
                 !root || !PlistArray(root->value(MMacroDomain::MacroGroupsKey())))
            QVLog("always", "The sync file %@ is not a macro file; loading the macro file", *shared);
        else if (MMacroDomain::IsNewerVersion(MMacroDomain::VersionFromFileData(*read)))
        {
            gSharingDisabledBecauseOfNewerVersion = true;
            Platform::RunOnMainThread([] {
                if (gEditorHooks.sharingNewerVersionAlert)
                    gEditorHooks.sharingNewerVersionAlert();
                else
                    QVLog("always", "The sync file is from a newer version; sharing is held back");
            });
        }
        else
        {
            bytes = *read;
            path = *shared;
        }
    }
    if (!bytes)
    {
        bool missing = false;
        QVResult<QByteArray> read = ReadMacroFileBytes(path, kLargestMacroFile, false, &missing);
        if (read)
            bytes = std::move(*read);
        else if (!missing)
            KeepUnreadableFile(path, nullptr, read.error());
    }
    if (bytes)
    {
        // What was read of the file, freed on the shared pool once loaded: the tree of a large
        // file takes a third of a second to free. What the domain kept of it is shared (counted
        // atomically), so it may go there.
        QVariant parsed;
        // XML files are read whole.
        std::optional<QString> problem = XBinaryPropertyList::LooksBinary(*bytes)
                                             ? LoadWhileReading(*domain, *bytes, parsed)
                                             : LoadWhole(*domain, *bytes, parsed);
        if (!problem && domain->GetMacroPreferencesVersion() < kCurrentMacroPreferencesVersion)
        {
            const QString backup = QVPreferences::FilePath(QStringLiteral("Quavrel Macros Saved Version 10.plist"));
            // Written and made durable on the save queue, ahead of any save: a large file takes
            // the main thread a tenth of a second or more.
            MacroDataQueue().Async([backup, copy = *bytes] {
                if (WriteMacroBytesAtomically(backup, copy))
                    QVLog("always", "Failed to backup old preference file");
            });
            QVPreferences::Remove(QVPreferences::kRecacheHelpIndexDateID);
        }
        if (parsed.isValid())
            XDispatchQueue::Global().Async([parsed = std::move(parsed)] {});
        if (problem)
        {
            KeepUnreadableFile(path, &*bytes, *problem);
            domain->Empty();
            domain->SetSavedDate(QStringLiteral("0000_01_04"));
            bytes.reset();
        }
    }

    // Old version numbers, as the domain holds them now.
    {
        const uint32_t defaults = domain->GetMacroDefaultsVersion();
        const uint32_t preferences = domain->GetMacroPreferencesVersion();
        if (preferences <= 39)
            domain->SetMacroVersions(defaults, defaults != 0 ? 35 : 0);
        else if (preferences == 40)
            domain->SetMacroVersions(defaults, defaults < 2 ? 43 : 44);
    }
    if (gEditorHooks.eraseExtraneousSubroutineParameters)
        gEditorHooks.eraseExtraneousSubroutineParameters();
    AddBuiltInAdditions(*domain);
    if (domain->GetMacroPreferencesVersion() < kCurrentMacroPreferencesVersion)
    {
        domain->SetMacroVersions(kCurrentMacroPreferencesVersion, kCurrentMacroPreferencesVersion);
        gLoadAllMacrosNeedsSave = true;
    }

    domain->GetDefaultMacroGroup();
    if (domain->SetTimesIfNotSet())
        gLoadAllMacrosNeedsSave = true;
    MMacroDomain::NoteActionUIDsInUse();
    gStartUpSavedDate = domain->GetSavedDate();

    if (gLoadAllMacrosNeedsSave && !gUnreadableFileNotKept && !gUnreadFileLeftInPlace)
    {
        QVLog("always", "Loading made changes, initiating immediate save");
        if (when == StartUpSave::Deferred)
            gStartUpSavePending = true;
        else
            SaveAllMacros();
    }
    else
    {
        {
            const std::lock_guard<std::mutex> lock(gSaveStateMutex);
            if (bytes)
                gPrivateLastSavedData = *bytes;
        }
        // The engine's first copy of a sync file this load took is nothing new.
        if (bytes)
            MMacroFilesSeen::AddSeen(*bytes);
        Platform::RunOnMainThread(DetectPreferenceFolderPermissionProblems);
    }
    DeleteRevision(MMacroDomain::GetBeforeRevertSaveDate());
    CullRevisions();
    // The start-up revisions hold the content after loading: they follow its save.
    if (gStartUpSavePending)
        gStartUpRevisionsPending = true;
    else
        QueueStartUpRevisions();
    if (when == StartUpSave::Deferred)
        gStartUpExportPending = true;
    else
        MMacroDomain::ExportToSpotlightIndex();
    gIsInitialLoadAllMacros = false;
}

void MMacroPreferenceFile::RunStartUpSave()
{
    if (gStartUpSavePending)
        SaveAllMacros();
    if (gStartUpRevisionsPending)
    {
        gStartUpRevisionsPending = false;
        QueueStartUpRevisions();
    }
}

bool MMacroPreferenceFile::StartUpSavePending()
{
    return gStartUpSavePending;
}

void MMacroPreferenceFile::RunStartUpWork()
{
    const bool pending = StartUpWorkPending();
    if (pending)
        XStartMarks::Mark("startupwork");
    RunStartUpSave();
    if (std::exchange(gStartUpExportPending, false))
        MMacroDomain::ExportToSpotlightIndex();
    if (pending)
        XStartMarks::Mark("startupworkdone");
}

bool MMacroPreferenceFile::StartUpWorkPending()
{
    return gStartUpSavePending || gStartUpExportPending;
}

void MMacroPreferenceFile::SaveAllMacros()
{
    // This save writes the whole model: it is the start-up save too.
    gStartUpSavePending = false;
    gLoadAllMacrosNeedsSave = false;
    gSaveAllMacrosFailedQuitting = false;
    gUnreadFileLeftInPlace = false;
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
    {
        QVAssertFailed("gMacroDomain");
        return;
    }
    const QString today = MMacroDomain::GetCurrentSaveDate();
    std::optional<QString> revisionName;
    if (domain->GetSavedDate() != today)
        revisionName = domain->GetSavedDate();
    SaveMacroRoot(revisionName, domain->GetPropertyList());
    if (revisionName)
        domain->SetSavedDate(today);
    Platform::RunOnMainThread([] {
        if (gEditorHooks.macrosSaved)
            gEditorHooks.macrosSaved();
        MMacroDomain::ExportToSpotlightIndex();
    });
}

void MMacroPreferenceFile::RunOnSaveQueueForTesting(std::function<void()> job)
{
    MacroDataQueue().Async(std::move(job));
}

QByteArray MMacroPreferenceFile::SavedData()
{
    if (Platform::IsMainThread())
        RunStartUpSave();
    std::unique_lock<std::mutex> lock(gSaveStateMutex);
    WaitForPendingEncodes(lock);
    return gPrivateLastSavedData.value_or(QByteArray());
}

void MMacroPreferenceFile::UndoRedoMacroData(const QByteArray& data)
{
    // The snapshot replaces the start-up save's content, so that save comes first, in order.
    RunStartUpSave();
    SaveMacroData(std::nullopt, data, true, false);
    WaitForSavesToFinish();
}

void MMacroPreferenceFile::ReloadAllMacros()
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (domain)
    {
        try
        {
            const QByteArray saved = SavedData();
            std::optional<ParsedIncoming> handed;
            {
                const std::lock_guard<std::mutex> lock(gParsedIncomingMutex);
                handed = std::exchange(gParsedIncoming, std::nullopt);
            }
            QVariant root;
            if (handed && handed->data.size() == saved.size() &&
                (handed->data.constData() == saved.constData() || handed->data == saved))
                root = std::move(handed->root);
            else if (QVResult<QVariant> parsed = PlistFromData(saved))
                root = std::move(*parsed);
            else
                QVThrow(QStringLiteral("properties"));
            handed.reset();
            domain->LoadFromPropertyList(root, QVMacroEnableOverrides::Get());
            // Freeing a large file's tree takes about as long as loading it.
            XDispatchQueue::Global().Async([tree = std::move(root)] {});
            MMacroSearchRecords::BuildWhenIdle();
            MMacroDomain::ExportToSpotlightIndex();
        }
        catch (const XException&)
        {
            XErrorHandler::Alert(QStringLiteral("Failed to reload macros"));
        }
        QVAssertMessage(domain->GetMacroPreferencesVersion() == kCurrentMacroPreferencesVersion,
                        "gMacroDomain->GetMacroPreferencesVersion() == kCurrentMacroPreferencesVersion");
    }
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("QV_ReloadAllMacros"));
}

void MMacroPreferenceFile::FinalSaveAllMacros()
{
    if (!gSaveAllMacrosFailedQuitting && !gUnreadFileLeftInPlace)
        SaveAllMacros();
    WaitForSavesToFinish();
    PostLoadMacroFiles();
}

void MMacroPreferenceFile::WaitForSavesToFinish()
{
    MacroDataQueue().Sync([] {});
}

void MMacroPreferenceFile::InitialEngineFinishedRelaunching()
{
    gEngineReady = true;
    if (gNotificationPending)
        Platform::RunOnMainThread(PostLoadMacroFiles);
}

void MMacroPreferenceFile::ResetEditorForTesting()
{
    WaitForSavesToFinish();
    {
        const std::lock_guard<std::mutex> lock(gSaveStateMutex);
        gPrivateLastSavedData.reset();
        gPrivateLocalChange = false;
    }
    gLoadAllMacrosNeedsSave = false;
    gSaveAllMacrosFailedQuitting = false;
    gIsInitialLoadAllMacros = false;
    gUnreadableFileNotKept = false;
    gUnreadFileLeftInPlace = false;
    gStartUpSavePending = false;
    gEngineReady = false;
    gNotificationPending = false;
    gDefaultBannersSeen.clear();
    gEditorHooks = EditorHooks();
    gSharingDisabledBecauseOfNewerVersion = false;
    gStartUpRevisionsPending = false;
}

QString MMacroPreferenceFile::RevisionsFolder()
{
    return RevisionFolderPath(kRevisionsFolder);
}

QStringList MMacroPreferenceFile::Revisions(const QString& folder)
{
    QStringList names;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (kRevisionFileName.match(entry).hasMatch())
            names.append(entry.left(10));
    std::sort(names.begin(), names.end());
    return names;
}

void MMacroPreferenceFile::CullRevisions()
{
    QStringList names = Revisions(RevisionsFolder());
    if (names.size() < 8)
        return;
    MMacroDomain::RemoveAnyUncullableRevisions(names);
    for (int deleted = 0; names.size() >= 8 && deleted < 3; ++deleted)
        DeleteRevision(names.takeFirst());
    while (names.size() >= 22)
        DeleteRevision(names.takeFirst());
}

void MMacroPreferenceFile::RevertToRevision(const QString& name)
{
    // Only a name the listing gives is a revision; anything else names no file of ours.
    if (!kRevisionFileName.match(name + QStringLiteral(".plist")).hasMatch())
        return;
    const QVResult<QByteArray> read =
        ReadMacroFileBytes(RevisionsFolder() + u'/' + name + QStringLiteral(".plist"), kLargestMacroFile);
    if (!read || read->isEmpty())
        return;
    const QByteArray& data = *read;
    RunStartUpSave();
    SaveMacroData(MMacroDomain::GetBeforeRevertSaveDate(), data, true, true);
}

std::vector<MMacroPreferenceFile::RevertMenuEntry> MMacroPreferenceFile::FillRevertMenu()
{
    std::vector<RevertMenuEntry> entries;
    const QStringList names = Revisions(RevisionsFolder());
    QStringList before;
    for (const QString& name : names)
        if (MMacroDomain::IsBeforeVersionSaveDate(name))
            before.append(name);
        else
            entries.push_back({MMacroDomain::DisplayNameForRevision(name), name, false});
    if (!before.isEmpty())
    {
        entries.push_back({QString(), QString(), true});
        for (const QString& name : before)
            entries.push_back({MMacroDomain::DisplayNameForRevision(name), name, false});
    }
    return entries;
}

namespace
{
XDispatchQueue& IncomingChangeQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("ProcessSharingIncomingChange"));
    return *queue;
}

void AlertSharingDisabledBecauseOfNewerVersion()
{
    Platform::RunOnMainThread([] {
        if (gEditorHooks.sharingNewerVersionAlert)
            gEditorHooks.sharingNewerVersionAlert();
        else
            QVLog("always", "The sync file is from a newer version; sharing is held back");
    });
}

void HandleSharingIncomingChange()
{
    const QString incomingPath = MMacroPreferenceFile::SharedIncomingFilePath();
    QByteArray data;
    QString error;
    bool read = false;
    if (incomingPath.isEmpty())
    {
        QVAssertFailed("incomingPath");
        error = QStringLiteral("No path could be made for the incoming file.");
    }
    else
    {
        // Held only for the read and the delete: parsing and saving happen after it.
        MMacroSharedIncomingFileLock lock;
        QFile file(incomingPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            error = file.errorString();
        else if (file.size() > kLargestIncomingFile)
            error = QStringLiteral("The incoming file is larger than any macro file.");
        else
        {
            data = file.read(kLargestIncomingFile + 1);
            read = data.size() <= kLargestIncomingFile && file.error() == QFileDevice::NoError;
            if (!read)
                error = file.errorString();
        }
        file.close();
        QFile::remove(incomingPath);
    }
    if (!read || data.isEmpty())
    {
        QVLog("always", "Preference read share incoming failed with error: %@; %@", error,
              QStringLiteral("The engine writes it again when the sync file changes."));
        return;
    }
    if (gSharingDisabledBecauseOfNewerVersion)
        return;
    // The "already seen" digest does not depend on the tree: it is worked out meanwhile.
    auto digestMade = std::make_shared<std::promise<QByteArray>>();
    std::future<QByteArray> digest = digestMade->get_future();
    XDispatchQueue::Global().Async([data, digestMade] { digestMade->set_value(MMacroFilesSeen::Digest(data)); });
    QVariant parsed = PlistFromData(data).value_or(QVariant());
    const auto root = PlistDictionary(parsed);
    if (!root || !PlistArray(root->value(MMacroDomain::MacroGroupsKey())))
    {
        QVLog("always", "The incoming shared file is not a macro file; it is ignored");
        return;
    }
    if (MMacroDomain::IsNewerVersion(PlistString(root->value(QStringLiteral("Version"))).value_or(
            QStringLiteral("1.0.0d1"))))
    {
        gSharingDisabledBecauseOfNewerVersion = true;
        AlertSharingDisabledBecauseOfNewerVersion();
        return;
    }
    if (MMacroFilesSeen::ContainsSeen(data, true, digest.get()))
    {
        QVLog("display", "Ignoring shared file we have already seen");
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(gParsedIncomingMutex);
        gParsedIncoming = ParsedIncoming{data, std::move(parsed)};
    }
    SaveMacroData(std::nullopt, data, false, true);
}
} // namespace

bool MMacroPreferenceFile::SharingDisabledBecauseOfNewerVersion()
{
    return gSharingDisabledBecauseOfNewerVersion;
}

bool MMacroPreferenceFile::CopyMacroShareFileToRemote(const QString& path)
{
    const QByteArray data = SavedData();
    bool copied = false;
    MacroDataQueue().Sync([&] { copied = !data.isEmpty() && CopyToRemote(data, path); });
    if (copied)
        gSharingDisabledBecauseOfNewerVersion = false;
    return copied;
}

void MMacroPreferenceFile::SaveRemoteMacroShareFileData(const QByteArray& data)
{
    RunStartUpSave();
    SaveMacroData(std::nullopt, data, false, true);
    WaitForSavesToFinish();
}

void MMacroPreferenceFile::ProcessSharingIncomingChange()
{
    IncomingChangeQueue().Async(HandleSharingIncomingChange);
}

void MMacroPreferenceFile::WaitForIncomingChangesForTesting()
{
    IncomingChangeQueue().Sync([] {});
    WaitForSavesToFinish();
}

void MMacroPreferenceFile::SetBuiltInLibraryFolderForTesting(const QString& folder)
{
    gBuiltInLibraryFolder = folder.isEmpty() ? QStringLiteral(":/Editor/Libraries") : folder;
}
