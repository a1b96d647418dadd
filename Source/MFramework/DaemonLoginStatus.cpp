#include "MFramework/DaemonLoginStatus.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSet>

#include "MFramework/ApplicationURLs.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XFileMonitor.h"

namespace
{
const QString kEngineName = QStringLiteral("Quavrel Engine");

int gInterestedParties = 0;
std::shared_ptr<XFileMonitor> gLoginItemsMonitor;
QPointer<QObject> gGeneralPreferencesMonitor;
// Registered, even once the listener itself is gone: its stop still ends its interest.
bool gListenerRegistered = false;

struct LoginItem
{
    QString path;     // the file
    QString fileName; // its name, shared by the file that hides it
    bool user = false;
    QString displayName;
    bool namesEngine = false;
    bool good = false;
};

QString EnginePath()
{
    const QString engine = ApplicationURLs::GetEngineBundlePath();
    const QString canonical = engine.isEmpty() ? QString() : QFileInfo(engine).canonicalFilePath();
    return canonical;
}

std::optional<LoginItem> ReadItem(const QString& path, bool user, const QString& engine)
{
    const std::optional<QHash<QString, QString>> keys =
        Platform::ReadDesktopEntryGroup(path, DaemonLoginStatus::kMaximumEntryBytes);
    if (!keys)
        return std::nullopt;
    LoginItem item;
    item.path = path;
    item.fileName = QFileInfo(path).fileName();
    item.user = user;
    item.displayName = Platform::UnescapeDesktopValue(keys->value(QStringLiteral("Name")));
    item.namesEngine = item.displayName.contains(kEngineName);
    const QStringList words = Platform::SplitExec(keys->value(QStringLiteral("Exec")));
    // A program named without a folder is looked for along the PATH only for entries that name
    // the engine: the desktop's own entries are many, and none of them is ours.
    const bool resolve = !words.isEmpty() && (item.namesEngine || words.front().contains(u'/'));
    const QString program = resolve ? Platform::ResolveExecProgram(words.front()) : QString();
    const bool hidden = keys->value(QStringLiteral("Hidden")) == QLatin1String("true");
    const bool disabled = keys->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
    item.good = !engine.isEmpty() && program == engine && !hidden && !disabled;
    return item;
}

QStringList EntryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Every item in force: the user's files, then the system files no user file hides.
std::vector<LoginItem> Snapshot()
{
    const QString engine = EnginePath();
    std::vector<LoginItem> items;
    QSet<QString> taken;
    const QString userFolder = DaemonLoginStatus::UserAutostartFolder();
    for (const QString& name : EntryFiles(userFolder))
    {
        taken.insert(name);
        if (std::optional<LoginItem> item = ReadItem(userFolder + u'/' + name, true, engine))
            items.push_back(*item);
    }
    for (const QString& base : Platform::ConfigFolders())
    {
        const QString folder = base + QStringLiteral("/autostart");
        for (const QString& name : EntryFiles(folder))
        {
            if (taken.contains(name))
                continue;
            taken.insert(name);
            if (std::optional<LoginItem> item = ReadItem(folder + u'/' + name, false, engine))
                items.push_back(*item);
        }
    }
    return items;
}

bool WriteAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void LoginItemsChanged()
{
    if (auto* listener = dynamic_cast<DaemonLoginStatusChanged*>(gGeneralPreferencesMonitor.data()))
        listener->daemonLoginStatusChanged();
}

void StartBeingInterested()
{
    if (gInterestedParties++ > 0)
        return;
    QVLog("DaemonLoginStatus", "DaemonLoginStatus: Start monitoring login item list");
    const QString folder = DaemonLoginStatus::UserAutostartFolder();
    Platform::CreateFolderWithParents(folder, 0700);
    gLoginItemsMonitor = XFileMonitor::folderMonitorWithPath(folder, [] { Platform::RunOnMainThread(&LoginItemsChanged); });
    QVAssertText(gLoginItemsMonitor, "gLoginItemsFileList");
}

void StopBeingInterested()
{
    QVAssertText(gInterestedParties > 0, "gInterestedParties > 0");
    if (gInterestedParties <= 0 || --gInterestedParties > 0)
        return;
    gLoginItemsMonitor.reset();
    QVLog("DaemonLoginStatus", "DaemonLoginStatus: Stop monitoring login item list");
}

// Each operation runs while the folder is watched, as the pane's own interest keeps it.
class Interested
{
public:
    Interested() { StartBeingInterested(); }
    ~Interested() { StopBeingInterested(); }
    Interested(const Interested&) = delete;
    Interested& operator=(const Interested&) = delete;
};

void Count(int& any, int& good)
{
    any = good = 0;
    for (const LoginItem& item : Snapshot())
    {
        if (item.namesEngine)
            ++any;
        if (item.good)
        {
            QVAssertText(item.namesEngine, "an item for the engine names it");
            ++good;
        }
    }
    QVLog("DaemonLoginStatus", "DaemonLoginStatus: Count gives any %d good %d", any, good);
}

void DeleteAll()
{
    const QString userFolder = DaemonLoginStatus::UserAutostartFolder();
    for (const LoginItem& item : Snapshot())
    {
        if (!item.namesEngine)
            continue;
        QVLog("DaemonLoginStatus", "DaemonLoginStatus: Delete DaemonLoginStatus entry for %@", item.displayName);
        if (item.user)
            QFile::remove(item.path);
        else if (!WriteAtomically(userFolder + u'/' + item.fileName,
                                  QByteArrayLiteral("[Desktop Entry]\nType=Application\nHidden=true\n")))
            QVLog("always", "DaemonLoginStatus: could not hide %@", item.path);
    }
}

void AddGood()
{
    const QString engine = ApplicationURLs::GetEngineBundlePath();
    QVAssertText(!engine.isEmpty(), "engineURL");
    if (engine.isEmpty())
        return;
    const QString absolute = QFileInfo(engine).absoluteFilePath();
    QVLog("DaemonLoginStatus", "DaemonLoginStatus: Add login item %@", absolute);
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(kEngineName, Platform::QuoteExecWord(absolute));
    const QString path = DaemonLoginStatus::UserAutostartFolder() + u'/' + QLatin1String(DaemonLoginStatus::kEntryFileName);
    if (!WriteAtomically(path, text.toUtf8()))
        QVLog("always", "DaemonLoginStatus: could not write %@", path);
}
} // namespace

QString DaemonLoginStatus::UserAutostartFolder()
{
    return Platform::ConfigHomeFolder() + QStringLiteral("/autostart");
}

bool DaemonLoginStatus::GetDaemonLoginStatus()
{
    Interested interested;
    int any = 0, good = 0;
    Count(any, good);
    return any == 1 && good == 1;
}

void DaemonLoginStatus::SetDaemonLoginStatus(bool on)
{
    Interested interested;
    Platform::CreateFolderWithParents(UserAutostartFolder(), 0700);
    DeleteAll();
    if (on)
        AddGood();
}

void DaemonLoginStatus::EnsureCorrectDaemonLoginStatus()
{
    Interested interested;
    int any = 0, good = 0;
    Count(any, good);
    if (any == 0 || (any == 1 && good == 1))
        return;
    DeleteAll();
    AddGood();
    QVLog("display", "Corrected Quavrel Engine Login Item entry after any %d good %d", any, good);
}

void DaemonLoginStatus::StartGeneralPreferences(QObject* listener)
{
    QVAssertText(!gListenerRegistered, "!gGeneralPreferencesMonitor");
    if (gListenerRegistered)
        return;
    StartBeingInterested();
    gListenerRegistered = true;
    gGeneralPreferencesMonitor = listener;
}

void DaemonLoginStatus::StopGeneralPreferences()
{
    if (!gListenerRegistered)
        return;
    StopBeingInterested();
    gListenerRegistered = false;
    gGeneralPreferencesMonitor = nullptr;
}

std::shared_ptr<XFileMonitor> DaemonLoginStatus::MonitorForTesting()
{
    return gLoginItemsMonitor;
}
