#include "Prompts/UVCKResultsWindowController.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>

#include "Defines/QVPreferences.h"
#include "Defines/QVVersion.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "MFramework/QVIconRegistry.h"
#include "Prompts/UVCKResultsWindow.h"
#include "Platform/Folders.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Network/HTTPGet.h"
#include "Utility/Network/UVCKAnswer.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
UVCKResultsWindowController::InstallHook& InstallHookSlot()
{
    static UVCKResultsWindowController::InstallHook hook;
    return hook;
}

UVCKResultsWindowController::FailedHook& FailedHookSlot()
{
    static UVCKResultsWindowController::FailedHook hook;
    return hook;
}

void ReportFailed(const QString& reason)
{
    if (FailedHookSlot())
        FailedHookSlot()(reason);
    else
        QVLog("always", "Installing updates is not available on this system (%@)", reason);
}

// The text before the first "." when it is all digits; nullopt otherwise.
std::optional<QString> MajorPart(const QString& version)
{
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    QVAssertText(dot >= 0, "version has a dot");
    const QString major = version.left(dot < 0 ? version.size() : dot);
    for (const QChar c : major)
        if (c.unicode() < '0' || c.unicode() > '9')
        {
            QVAssertFailed("major version is numeric");
            return std::nullopt;
        }
    return major;
}
} // namespace

// The download on its way into the working folder: the file is written and digested piece by
// piece, so an archive of any allowed size never sits whole in memory.
class UVCKDownload : public HTTPGetReceiverProtocol, public HTTPGetSink
{
public:
    explicit UVCKDownload(UVCKResultsWindowController* owner) : mOwner(owner) {}
    ~UVCKDownload() override
    {
        CloseFile();
        if (!mKeepFolder)
            RemoveFolder();
    }

    bool Open()
    {
        const QString base = Platform::CacheHomeFolder();
        QDir().mkpath(base);
        const QString folder =
            base + QStringLiteral("/Quavrel-Update-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        {
            QVLog("always", "Could not make the update's working folder %@ (%@)", folder, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        mFolder = folder;
        mArchive = folder + QStringLiteral("/Quavrel-Download.zip");
        mFD = ::open(QFile::encodeName(mArchive).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (mFD < 0)
        {
            QVLog("always", "Could not make the update's archive %@ (%@)", mArchive, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        return true;
    }

    bool Write(const char* data, qint64 size) override
    {
        mDigest.Append(data, size_t(size));
        while (size > 0)
        {
            const ssize_t written = ::write(mFD, data, size_t(size));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= written;
        }
        return true;
    }

    void HTTPGetProgress(long long received, long long total) override
    {
        if (mOwner)
            mOwner->HTTPGetProgress(received, total);
    }
    void HTTPGetFinishedWithData(const QByteArray&, int) override
    {
        if (mOwner)
            mOwner->HTTPGetFinishedWithData();
    }
    void HTTPGetFailedWithError(const HTTPGetError& error) override
    {
        if (mOwner)
            mOwner->HTTPGetFailedWithError(QVFormat("%@ %ld %@", error.domain, error.code, error.localizedDescription));
    }

    // Closes the archive; false when its last bytes could not be written.
    bool CloseFile()
    {
        if (mFD < 0)
            return true;
        // No fsync: the installer reads the file at once, and a download lost in a crash is
        // fetched again.
        const bool ok = ::close(mFD) == 0;
        mFD = -1;
        return ok;
    }
    QString FinishDigest() { return mDigest.Finish(); }
    const QString& Archive() const { return mArchive; }
    // The installer takes the folder over.
    void KeepFolder() { mKeepFolder = true; }

private:
    void RemoveFolder()
    {
        if (!mFolder.isEmpty())
            QDir(mFolder).removeRecursively();
    }

    QPointer<UVCKResultsWindowController> mOwner;
    QString mFolder;
    QString mArchive;
    int mFD = -1;
    MMD5::Running mDigest;
    bool mKeepFolder = false;
};

void UVCKResultsWindowController::SetInstallHooks(InstallHook install, FailedHook failed)
{
    InstallHookSlot() = std::move(install);
    FailedHookSlot() = std::move(failed);
}

UVCKResultsWindowController::UVCKResultsWindowController() = default;

UVCKResultsWindowController::~UVCKResultsWindowController()
{
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
    dropDownload();
}

UVCKResultsWindowController* UVCKResultsWindowController::Current()
{
    for (QVWindowController* controller : qvr::windowControllersWithClass(staticMetaObject))
    {
        auto* results = static_cast<UVCKResultsWindowController*>(controller);
        if (!results->mClosing)
            return results;
    }
    return nullptr;
}

bool UVCKResultsWindowController::Displayed()
{
    return Current() != nullptr;
}

QString UVCKResultsWindowController::BulletedNotes(const QString& notes)
{
    QString result;
    result.reserve(notes.size() + notes.size() / 8);
    for (qsizetype i = 0; i < notes.size(); ++i)
    {
        const bool afterBreak = i > 0 && (notes[i - 1] == u'\r' || notes[i - 1] == u'\n');
        if (afterBreak && notes[i] == u'*' && i + 1 < notes.size() && notes[i + 1] == u' ')
        {
            result += QStringLiteral("  \u2022 ");
            ++i;
        }
        else
            result += notes[i];
    }
    return result;
}

bool UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion(uint32_t newVersion, uint32_t currentVersion,
                                                                   const QString& releaseNotes,
                                                                   const QString& downloadURL, const QString& md5)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QVLog("always", "The update window is not available on this system");
        return false;
    }
    auto* controller = new UVCKResultsWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("UVCKResultsWindow2"), controller) || !controller->window() ||
        !controller->mResultsView || !controller->mProgressView || !controller->mIndicator)
    {
        QVLog("always", "The update window could not be built");
        delete controller;
        return false;
    }
    controller->SetupWithNewVersion(newVersion, currentVersion, releaseNotes, downloadURL, md5);
    return true;
}

void UVCKResultsWindowController::SetupWithNewVersion(uint32_t newVersion, uint32_t currentVersion,
                                                      const QString& releaseNotes, const QString& downloadURL,
                                                      const QString& md5)
{
    mNewVersion = newVersion;
    mDownloadURL = QUrl(downloadURL);
    mMD5 = md5;
    i_thisVersion = QVVersion::NumericVersionAsString(currentVersion);
    i_newVersion = QVVersion::NumericVersionAsString(newVersion);

    QVWindow* shown = window();
    shown->setWindowTitle(qvr::localized(QStringLiteral("UVCKTitle")));
    if (mHeadingView)
        mHeadingView->setStringValue(qvr::localized(QStringLiteral("UVCKHeading")));
    if (mDescriptionView)
        mDescriptionView->setStringValue(
            QVFormat(qvr::localized(QStringLiteral("UVCKDescription")), i_newVersion, i_thisVersion));
    if (mReleaseNotes)
    {
        QPlainTextEdit* edit = mReleaseNotes->textEdit();
        edit->document()->setDocumentMargin(5);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The notes end each line with a carriage return; the text view breaks at line feeds.
        QString shownNotes = BulletedNotes(releaseNotes);
        shownNotes.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        mReleaseNotes->setString(shownNotes);
        mReleaseNotes->setEditable(false);
    }
    if (mIndicator)
    {
        mIndicator->setIndeterminate(false);
        mIndicator->setMinValue(0);
        mIndicator->setMaxValue(1);
        mIndicator->setDoubleValue(0);
    }
    mProgressView->setHidden(true);
    shown->installEventFilter(this);
    qvr::addWindowController(this);
    qvr::openBackgroundFloatingPanel(this);
}

QMessageBox* UVCKResultsWindowController::MajorVersionAlert() const
{
    return mAlert.data();
}

void UVCKResultsWindowController::skipThisVersion(QObject*)
{
    QVPreferences::Set(QVPreferences::kSkipThisVersionNumberID, mNewVersion);
    closeWindow();
}

void UVCKResultsWindowController::remindMeLater(QObject*)
{
    closeWindow();
}

void UVCKResultsWindowController::installUpdate(QObject*)
{
    if (mGetter || mAlert)
        return;
    const std::optional<QString> thisMajor = MajorPart(i_thisVersion);
    const std::optional<QString> newMajor = MajorPart(i_newVersion);
    if (!thisMajor || !newMajor)
        return;
    if (*thisMajor == *newMajor)
    {
        Install();
        return;
    }
    auto* alert = new QMessageBox(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Information);
    if (const std::optional<QVImage> icon = QVIconRegistryImageWithName(QVIconRegistry::kAlertNote);
        icon && !icon->Representations().empty())
        alert->setIconPixmap(QPixmap::fromImage(icon->Representations().front().pixels));
    alert->setText(QVFormat(qvr::localized(QStringLiteral("NewMajorVersionWarningTitle")), i_thisVersion, i_newVersion));
    alert->setInformativeText(
        QVFormat(qvr::localized(QStringLiteral("NewMajorVersionWarningMessage")), i_thisVersion, i_newVersion));
    // Buttons answer by position: the accepting one comes first.
    alert->addButton(qvr::localized(QStringLiteral("NewMajorVersionWarningDefaultButton")), QMessageBox::AcceptRole);
    alert->addButton(qvr::localized(QStringLiteral("NewMajorVersionWarningLaterButton")), QMessageBox::RejectRole);
    mAlert = alert;
    QPointer<UVCKResultsWindowController> self(this);
    qvr::qvr_safeBeginSheetModalForWindow(alert, window(), [self](int response) {
        if (self && response == qvr::kAlertFirstButtonReturn)
            self->Install();
    });
}

void UVCKResultsWindowController::Install()
{
    if (mGetter)
        return;
    // The digest guards against damage only; a download in the clear could be changed on the way
    // along with its digest, so only https leaves this machine.
    if (!UVCKAnswer::IsSafeAddress(mDownloadURL))
    {
        QVLog("always", "InstallUpdate failed with error %@",
              QVFormat("the download address %@ is not https", mDownloadURL.toString()));
        ReportFailed(QStringLiteral("kDownloadFailed"));
        closeWindow();
        return;
    }
    auto download = std::make_shared<UVCKDownload>(this);
    if (!download->Open())
    {
        ReportFailed(QStringLiteral("kDownloadFailed"));
        closeWindow();
        return;
    }
    mDownload = download;
    HTTPGetLimits limits;
    limits.maximumSize = QVPreferences::Get(QVPreferences::kUpdateMaxDownloadBytesID);
    limits.authorityFile = QVPreferences::Get(QVPreferences::kUpdateServerCertificateAuthorityFileID);
    mGetter = HTTPGet::connectionWithURL(mDownloadURL, std::weak_ptr<HTTPGetReceiverProtocol>(download), limits,
                                         download);
    SwitchToProgressWindow();
}

void UVCKResultsWindowController::SwitchToProgressWindow()
{
    QVWindow* shown = window();
    if (!shown || !mResultsView || !mProgressView)
        return;
    mResultsView->setHidden(false);
    mProgressView->setHidden(false);
    mResultsView->setAutoresizingMask(QVView::MinXMargin | QVView::MinYMargin);
    const QRectF results = mResultsView->frame();
    const QRectF progress = mProgressView->frame();
    QRectF end = shown->frame();
    const double dw = progress.width() - results.width();
    const double dh = progress.height() - results.height();
    end.setWidth(end.width() + dw);
    end.setHeight(end.height() + dh);
    end.moveTop(shown->frame().top() - dh);
    RyViewAnimation::Animations animations;
    RyViewAnimation::Entry move;
    move.target = shown;
    move.endFrame = end;
    animations.push_back(move);
    RyViewAnimation::Entry fadeIn;
    fadeIn.target = mProgressView.data();
    fadeIn.effect = RyViewAnimation::Effect::FadeIn;
    animations.push_back(fadeIn);
    RyViewAnimation::Entry fadeOut;
    fadeOut.target = mResultsView.data();
    fadeOut.effect = RyViewAnimation::Effect::FadeOut;
    animations.push_back(fadeOut);
    RyViewAnimation::processQVAnimations(animations, true);
}

void UVCKResultsWindowController::HTTPGetProgress(long long received, long long total)
{
    if (!mIndicator)
        return;
    mIndicator->setDoubleValue(total > 0 ? double(std::min(received, total)) / double(std::max(total, 1LL)) : 0.0);
}

void UVCKResultsWindowController::HTTPGetFinishedWithData()
{
    std::shared_ptr<UVCKDownload> download = mDownload;
    if (!download)
        return;
    if (mIndicator)
        mIndicator->setDoubleValue(1);
    const bool written = download->CloseFile();
    const QString computed = download->FinishDigest();
    if (!written)
    {
        QVLog("always", "InstallUpdate failed with error %@", QStringLiteral("the download could not be written"));
        ReportFailed(QStringLiteral("kDownloadFailed"));
    }
    else if (computed.compare(mMD5, Qt::CaseInsensitive) == 0)
    {
        download->KeepFolder();
        const QString archive = download->Archive();
        if (InstallHookSlot())
            InstallHookSlot()(archive);
        else
        {
            QVLog("always", "Installing updates is not available on this system");
            QDir(QFileInfo(archive).path()).removeRecursively();
            ReportFailed(QStringLiteral("kInstallFailed"));
        }
    }
    else
    {
        QVLog("always", "MD5 Checksum of download did not match (%@ != %@)", computed, mMD5);
        ReportFailed(QStringLiteral("kDownloadCorrupted"));
    }
    dropDownload();
    closeWindow();
}

void UVCKResultsWindowController::HTTPGetFailedWithError(const QString& description)
{
    QVLog("always", "InstallUpdate failed with error %@", description);
    ReportFailed(QStringLiteral("kDownloadFailed"));
    dropDownload();
    closeWindow();
}

void UVCKResultsWindowController::cancelDownload(QObject*)
{
    closeWindow();
}

void UVCKResultsWindowController::closeWindow()
{
    if (mClosing)
        return;
    if (QVWindow* shown = window())
        shown->close();
    else
        windowWillClose();
}

bool UVCKResultsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void UVCKResultsWindowController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    if (mAlert)
        mAlert->close();
    dropDownload();
    qvr::removeWindowController(this);
}

void UVCKResultsWindowController::dropDownload()
{
    if (mGetter)
        mGetter->abort();
    mGetter.reset();
    mDownload.reset();
}

bool UVCKResultsWindow::Display(uint32_t newVersion, uint32_t currentVersion, const QString& releaseNotes,
                                const QString& downloadURL, const QString& md5)
{
    return UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion(newVersion, currentVersion, releaseNotes,
                                                                         downloadURL, md5);
}

bool UVCKResultsWindow::Displayed()
{
    return UVCKResultsWindowController::Displayed();
}

void UVCKResultsWindow::SetInstallHooks(std::function<void(const QString& archivePath)> install,
                                        std::function<void(const QString& reasonKey)> failed)
{
    UVCKResultsWindowController::SetInstallHooks(std::move(install), std::move(failed));
}
