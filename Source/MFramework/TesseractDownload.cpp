#include "MFramework/TesseractDownload.h"

#include <atomic>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Files/QVGzipExtension.h"
#include "MFramework/TesseractFile.h"
#include "Utility/Network/HTTPGet.h"
#include "Utility/Network/ServiceRequest.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

const QString kIndexSubpath = QStringLiteral("index.txt");
constexpr qsizetype kMaximumInflatedSize = qsizetype(1) << 30;
// The index itself is a short text.
constexpr qsizetype kMaximumIndexSize = qsizetype(16) << 20;

std::mutex gStartMutex;
bool gStarted = false;        // under gStartMutex
bool gFoldersCreated = false; // under gStartMutex
std::atomic<bool> gFinished{false};
std::atomic<bool> gLoggedUnavailable{false};
std::atomic<int> gBusy{0};
std::mutex gFolderMutex; // writes into the data folder
std::mutex gIndexMutex;
QString gIndexText; // under gIndexMutex; replaced on the queue
std::shared_ptr<BlockNotificationObserver> gRequestObserver;

// Queue-only state.
QStringList gPending; // first = in progress
QSet<QString> gQueued;

Platform::XDispatchQueue& Queue()
{
    static auto* queue = new Platform::XDispatchQueue(QStringLiteral("TesseractDownload"));
    return *queue;
}

void QueueJob(std::function<void()> job)
{
    ++gBusy;
    Queue().Async([job = std::move(job)] {
        job();
        --gBusy;
    });
}

QString DataPath(const QString& subpath)
{
    return TesseractFile::DataFolder() + QLatin1Char('/') + subpath;
}

// The server's address, https except on loopback; nullopt when there is none.
std::optional<QUrl> ServerURL()
{
    const QString base = QVPreferences::Get(QVPreferences::kTesseractDataURLID).trimmed();
    const QUrl url(base, QUrl::StrictMode);
    if (base.isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && ServiceRequest::IsLoopbackHost(url.host())))
        return std::nullopt;
    return url;
}

void LogUnavailableOnce()
{
    if (!gLoggedUnavailable.exchange(true))
        QVLog("always", "Downloading OCR data is not available on this system");
}

void SetIndexText(const QString& text)
{
    std::lock_guard lock(gIndexMutex);
    gIndexText = text;
}

void PostOnMain(const QString& name, std::optional<QVariantMap> info = std::nullopt)
{
    Platform::RunOnMainThread([name, info] { XNotificationCenter::PostNotification(name, info, true); });
}

void LoadIndex()
{
    QFile file(DataPath(kIndexSubpath));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.read(kMaximumIndexSize);
    if (data.isEmpty())
    {
        QFile resource(QStringLiteral(":/Tesseract/tesseract-index.txt"));
        if (resource.open(QIODevice::ReadOnly))
            data = resource.readAll();
    }
    SetIndexText(QString::fromUtf8(data));
}

// The index's entry for `file` in `category`.
std::optional<TesseractFile> IndexEntry(const QString& category, const QString& file)
{
    const QString index = TesseractDownload::IndexText();
    bool inCategory = false;
    for (const QString& line : index.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        if (!line.contains(QLatin1Char(':')))
        {
            inCategory = line == category;
            continue;
        }
        if (!inCategory)
            continue;
        if (std::optional<TesseractFile> entry = TesseractFile::tesseractFileWithCategoryLine(category, line);
            entry && entry->pathname == file)
            return entry;
    }
    return std::nullopt;
}

void StartNextFile();

void MoveOn()
{
    if (!gPending.isEmpty())
        gPending.removeFirst();
    if (!gPending.isEmpty() && !gFinished)
        StartNextFile();
}

void Skip(const QString& subpath)
{
    QVLog("TesseractDownload", "Skipped downloading OCR Data File %@", subpath);
    MoveOn();
}

void WriteOnMain(const QString& subpath, const QByteArray& data)
{
    ++gBusy;
    Platform::RunOnMainThread([subpath, data] {
        if (!gFinished)
        {
            bool written = false;
            {
                std::lock_guard lock(gFolderMutex);
                QSaveFile file(DataPath(subpath));
                written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
            }
            if (written)
            {
                XNotificationCenter::PostNotification(QStringLiteral("QV_TesseractUpdateMenuTitle"), std::nullopt, true);
                XNotificationCenter::PostNotification(QStringLiteral("QV_TesseractUpdateIndex"),
                                                      QVariantMap{{QStringLiteral("Index"), TesseractDownload::IndexText()}},
                                                      true);
            }
            else
                QVLog("always", "Failed to write OCR Data File %@", subpath);
        }
        --gBusy;
    });
}

// On the queue: the most that `subpath` may take once inflated: the index 16 MB, a data file
// twice the size its index entry gives (1 GB without one).
qsizetype DownloadSizeLimit(const QString& subpath)
{
    if (subpath == kIndexSubpath)
        return kMaximumIndexSize;
    const qsizetype slash = subpath.indexOf(QLatin1Char('/'));
    if (std::optional<TesseractFile> entry = IndexEntry(subpath.left(slash), subpath.mid(slash + 1));
        entry && entry->size > 0 && entry->size < kMaximumInflatedSize / 2)
        return qsizetype(entry->size) * 2;
    return kMaximumInflatedSize;
}

// The most that the gzip file of `subpath` may hold as downloaded: its inflated bound plus what
// gzip adds to data that does not compress (a header, a trailer and a few bytes a block; a
// small file grows by more than its own size). The download stops as soon as it passes this,
// so a hostile server cannot fill memory.
qsizetype CompressedDownloadSizeLimit(const QString& subpath)
{
    const qsizetype inflated = DownloadSizeLimit(subpath);
    return inflated + inflated / 1024 + 64 * 1024;
}

// On the queue: what the server answered for `subpath`.
void HandleResponse(const QString& subpath, const QByteArray& body, const std::optional<QString>& transportError)
{
    if (transportError)
        QVLog("always", "Failed to download OCR Data File %@ with error %@", subpath, *transportError);
    else if (body.isEmpty())
        QVLog("always", "Failed to download OCR Data File %@", subpath);
    else
    {
        const std::optional<QByteArray> inflated = qvr::gzipInflate(body, DownloadSizeLimit(subpath));
        if (!inflated || inflated->isEmpty())
            QVLog("always", "Failed to expand OCR Data File %@", subpath);
        else
        {
            if (subpath == kIndexSubpath)
                SetIndexText(QString::fromUtf8(*inflated));
            WriteOnMain(subpath, *inflated);
        }
    }
    MoveOn();
}

class FetchReceiver final : public HTTPGetReceiver
{
public:
    explicit FetchReceiver(QString subpath) : mSubpath(std::move(subpath)) {}

    void HTTPGetFinished(const QByteArray& body, int) override { Done(body, std::nullopt); }
    void HTTPGetFailed(const HTTPGetError& error) override
    {
        // A status outside 2xx still carries a body, which must fail on its own at inflation.
        if (error.httpStatus != 0 && error.code == error.httpStatus)
            Done(error.body, std::nullopt);
        else
            Done({}, error.localizedDescription);
    }

    std::shared_ptr<HTTPGet> get;

private:
    void Done(const QByteArray& body, const std::optional<QString>& error)
    {
        QueueJob([subpath = mSubpath, body, error] { HandleResponse(subpath, body, error); });
        --gBusy;
        // The fetch is still inside its own call: let it return first.
        Platform::RunOnMainThread([this] { delete this; });
    }

    QString mSubpath;
};

void Fetch(const QString& subpath)
{
    QVLog("always", "Download OCR Data for %@", subpath);
    const std::optional<QUrl> base = ServerURL();
    if (!base)
    {
        LogUnavailableOnce();
        MoveOn();
        return;
    }
    QUrl url = *base;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/tesseract-data/") + subpath + QStringLiteral(".gz"));
    url.setQuery(QString());
    HTTPGetLimits limits;
    limits.maximumSize = CompressedDownloadSizeLimit(subpath);
    ++gBusy;
    Platform::RunOnMainThread([url, subpath, limits] {
        auto* receiver = new FetchReceiver(subpath);
        receiver->get = HTTPGet::connectionWithURL(url, receiver, limits);
    });
}

void StartNextFile()
{
    const QString subpath = gPending.first();
    QVLog("TesseractDownload", "StartNextFile subpath is %@", subpath);
    if (subpath == kIndexSubpath)
    {
        Fetch(subpath);
        return;
    }
    const QStringList components = subpath.split(QLatin1Char('/'));
    if (components.size() != 2)
    {
        QVAssertText(false, "components.count == 2");
        Skip(subpath);
        return;
    }
    const QString& category = components[0];
    const QString& file = components[1];
    if ((category != kTesseractLanguagesCategory && category != kTesseractScriptsCategory) || file.isEmpty() ||
        file.startsWith(QLatin1Char('.')))
    {
        Skip(subpath);
        return;
    }
    const QString path = DataPath(subpath);
    if (!QFileInfo::exists(path))
    {
        Fetch(subpath);
        return;
    }
    const std::optional<TesseractFile> entry = IndexEntry(category, file);
    if (!entry)
    {
        QVAssertFailed("false");
        Skip(subpath);
        return;
    }
    const std::optional<QString> fileMD5 = MMD5::SimpleGetFile(path);
    if (!fileMD5 || !entry->md5 || entry->md5->isEmpty())
    {
        QVAssertFailed("fileMD5 and entryMD5");
        Skip(subpath);
        return;
    }
    if (fileMD5->compare(*entry->md5, Qt::CaseInsensitive) == 0)
        Skip(subpath);
    else
        Fetch(subpath);
}

// On the queue.
void QueueSubpath(const QString& subpath)
{
    if (gQueued.contains(subpath))
        return;
    gQueued.insert(subpath);
    gPending.append(subpath);
    if (gPending.size() == 1 && !gFinished)
        StartNextFile();
}

void CreateFolders()
{
    std::lock_guard lock(gStartMutex);
    if (gFoldersCreated)
        return;
    gFoldersCreated = true;
    for (const QString& category : {kTesseractLanguagesCategory, kTesseractScriptsCategory, kTesseractCustomsCategory})
        QDir().mkpath(DataPath(category));
}

bool IsEditor()
{
    return Platform::GetProcessRole() == Platform::ProcessRole::Editor;
}

std::shared_ptr<BlockNotificationObserver> gIndexWatcher;

void EditorStart()
{
    LoadIndex();
    gIndexWatcher = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_TesseractUpdateIndex"), [](const std::optional<QVariantMap>& info) {
            const QVariant index = info ? info->value(QStringLiteral("Index")) : QVariant();
            if (index.typeId() == QMetaType::QString)
                SetIndexText(index.toString());
        });
}

// Asks the engine and waits for its placeholder, which tells that the engine heard.
void EditorDownload(const QString& language)
{
    QVAssertText(language != QLatin1String("Apple Text Recognition"), "![language isEqualToString:@\"Apple Text Recognition\"]");
    XNotificationCenter::PostNotification(QStringLiteral("QV_TesseractRequestDownload"),
                                          QVariantMap{{QStringLiteral("Language"), language}}, true);
    const QString path = DataPath(language + kTesseractDotExtension);
    int checks = 0;
    while (checks < 1000)
    {
        ++checks;
        if (QFileInfo::exists(path))
            break;
        Platform::Clock::Get().Sleep(0.001);
    }
    if (checks >= 900)
        QVLog("always", "Asked the Engine to download %@, but it may not be responding (%d)", language, checks);
}

} // namespace

void TesseractDownload::Start()
{
    std::lock_guard lock(gStartMutex);
    if (gStarted)
        return;
    gStarted = true;
    if (IsEditor())
    {
        EditorStart();
        return;
    }
    {
        LoadIndex();
        // Placeholders left by an interrupted run are fetched again.
        for (const QString& category : {kTesseractLanguagesCategory, kTesseractScriptsCategory})
        {
            const QFileInfoList items = QDir(DataPath(category))
                                            .entryInfoList({QStringLiteral("*") + kTesseractDotExtension}, QDir::Files);
            for (const QFileInfo& item : items)
                if (item.size() == 0 && item.suffix() == kTesseractExtension)
                {
                    const QString subpath = category + QLatin1Char('/') + item.fileName();
                    QueueJob([subpath] {
                        QueueSubpath(kIndexSubpath);
                        QueueSubpath(subpath);
                    });
                }
        }
        Platform::RunOnMainThread([] {
            gRequestObserver = BlockNotificationObserver::blockNotificationObserver(
                QStringLiteral("QV_TesseractRequestDownload"), [](const std::optional<QVariantMap>& info) {
                    const QVariant language = info ? info->value(QStringLiteral("Language")) : QVariant();
                    if (language.typeId() == QMetaType::QString)
                        TesseractDownload::Download(language.toString());
                });
        });
    }
}

bool TesseractDownload::IsDownloadableLanguage(const QString& language)
{
    const qsizetype slash = language.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString category = language.left(slash);
    const QString name = language.mid(slash + 1);
    return (category == kTesseractLanguagesCategory || category == kTesseractScriptsCategory) && !name.isEmpty() &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

void TesseractDownload::Download(const QString& language)
{
    Start();
    if (IsEditor())
    {
        EditorDownload(language);
        return;
    }
    CreateFolders();
    // The name becomes a path: nothing may land outside the data folder.
    if (!IsDownloadableLanguage(language))
    {
        QVLog("always", "OCR data for %@ cannot be downloaded", language);
        return;
    }
    if (!ServerURL())
    {
        LogUnavailableOnce();
        return;
    }
    const QString subpath = language + kTesseractDotExtension;
    bool placed = false;
    {
        std::lock_guard lock(gFolderMutex);
        if (!QFileInfo::exists(DataPath(subpath)))
        {
            QFile placeholder(DataPath(subpath));
            placed = placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
    }
    if (placed)
        PostOnMain(QStringLiteral("QV_TesseractUpdateMenuTitle"));
    QueueJob([subpath] {
        QueueSubpath(kIndexSubpath);
        QueueSubpath(subpath);
    });
}

void TesseractDownload::Finish()
{
    gFinished = true;
    gIndexWatcher.reset();
}

QString TesseractDownload::Index()
{
    Start();
    return IndexText();
}

QString TesseractDownload::IndexText()
{
    std::lock_guard lock(gIndexMutex);
    return gIndexText;
}

bool TesseractDownload::IsIdle()
{
    return gBusy == 0;
}

void TesseractDownload::ResetForTesting()
{
    Queue().Finish();
    Queue().Sync([] {
        gPending.clear();
        gQueued.clear();
    });
    gFinished = false;
    gLoggedUnavailable = false;
    gRequestObserver.reset();
    gIndexWatcher.reset();
    SetIndexText(QString());
    std::lock_guard lock(gStartMutex);
    gStarted = false;
    gFoldersCreated = false;
}
