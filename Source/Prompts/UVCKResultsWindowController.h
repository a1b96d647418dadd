// The update window: the version the update server announced beside the running one, the
// release notes, and the choices to skip that version, be reminded later or install it.
// Installing downloads the archive into a private working folder (0700) with a progress bar in
// the same window, checks its MD5 digest against the announced one (which guards against damage
// on the way; authenticity is the installer's signature check) and hands the archive to the
// installer. A new major version asks first. While the window is open the update check asks
// nothing further (Displayed). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>
#include <QString>
#include <QUrl>

#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWrappingTextField.h"

class HTTPGet;
class QMessageBox;
class UVCKDownload;

class UVCKResultsWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVWrappingTextField* headingView READ headingView WRITE setHeadingView)
    Q_PROPERTY(QVWrappingTextField* descriptionView READ descriptionView WRITE setDescriptionView)
    Q_PROPERTY(QVTextView* releaseNotes READ releaseNotes WRITE setReleaseNotes)
    Q_PROPERTY(QVProgressIndicator* indicator READ indicator WRITE setIndicator)
    Q_PROPERTY(QVView* resultsView READ resultsView WRITE setResultsView)
    Q_PROPERTY(QVView* progressView READ progressView WRITE setProgressView)
public:
    // The installer, which sits above this window: it receives the downloaded archive (whose
    // digest matched) in its working folder, or a reason key ("kDownloadCorrupted",
    // "kDownloadFailed") when the download went wrong. Until they are installed, installing
    // reports that it is not available here.
    using InstallHook = std::function<void(const QString& archivePath)>;
    using FailedHook = std::function<void(const QString& reasonKey)>;
    static void SetInstallHooks(InstallHook install, FailedHook failed);

    // Opens the window; false (logged) where it cannot be built or shown.
    static bool DisplayUVCKResultsWithNewVersion(uint32_t newVersion, uint32_t currentVersion,
                                                 const QString& releaseNotes, const QString& downloadURL,
                                                 const QString& md5);
    // Whether a window of this class is open.
    static bool Displayed();
    // The open window's controller, if any.
    static UVCKResultsWindowController* Current();

    // "* " after a line break becomes an indented bullet, "  • "; one at the very start stays.
    static QString BulletedNotes(const QString& notes);

    UVCKResultsWindowController();
    ~UVCKResultsWindowController() override;

    void SetupWithNewVersion(uint32_t newVersion, uint32_t currentVersion, const QString& releaseNotes,
                             const QString& downloadURL, const QString& md5);

    Q_INVOKABLE void skipThisVersion(QObject* sender);
    Q_INVOKABLE void remindMeLater(QObject* sender);
    Q_INVOKABLE void installUpdate(QObject* sender);
    Q_INVOKABLE void cancelDownload(QObject* sender);

    // The download's reports.
    void HTTPGetProgress(long long received, long long total);
    void HTTPGetFinishedWithData();
    void HTTPGetFailedWithError(const QString& description);

    QVWindow* panel() const { return window(); }
    void Install();
    void SwitchToProgressWindow();
    // The major-version question showing on the window, if any.
    QMessageBox* MajorVersionAlert() const;
    bool Downloading() const { return mGetter != nullptr; }

    uint32_t newVersion() const { return mNewVersion; }
    void setNewVersion(uint32_t version) { mNewVersion = version; }
    QUrl downloadURL() const { return mDownloadURL; }
    void setDownloadURL(const QUrl& url) { mDownloadURL = url; }
    QString MD5() const { return mMD5; }
    void setMD5(const QString& md5) { mMD5 = md5; }
    QVWrappingTextField* headingView() const { return mHeadingView; }
    void setHeadingView(QVWrappingTextField* view) { mHeadingView = view; }
    QVWrappingTextField* descriptionView() const { return mDescriptionView; }
    void setDescriptionView(QVWrappingTextField* view) { mDescriptionView = view; }
    QVTextView* releaseNotes() const { return mReleaseNotes; }
    void setReleaseNotes(QVTextView* view) { mReleaseNotes = view; }
    QVProgressIndicator* indicator() const { return mIndicator; }
    void setIndicator(QVProgressIndicator* view) { mIndicator = view; }
    QVView* resultsView() const { return mResultsView; }
    void setResultsView(QVView* view) { mResultsView = view; }
    QVView* progressView() const { return mProgressView; }
    void setProgressView(QVView* view) { mProgressView = view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();
    void closeWindow();
    void dropDownload();

    uint32_t mNewVersion = 0;
    QUrl mDownloadURL;
    QString mMD5;
    QPointer<QVWrappingTextField> mHeadingView;
    QPointer<QVWrappingTextField> mDescriptionView;
    QPointer<QVTextView> mReleaseNotes;
    QPointer<QVProgressIndicator> mIndicator;
    std::shared_ptr<HTTPGet> mGetter;
    QPointer<QVView> mResultsView;
    QPointer<QVView> mProgressView;
    QString i_thisVersion;
    QString i_newVersion;

    std::shared_ptr<UVCKDownload> mDownload;
    QPointer<QMessageBox> mAlert;
    bool mClosing = false;
};
