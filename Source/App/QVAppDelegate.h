// The editor's life: its start-up in two halves, the engine it launches or leaves running, the
// notifications the engine sends it, documents that arrive while it starts, and its shut-down.
// Every editor unit reaches it through appDelegate(). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

class MMacroDomain;
class XIcon;
struct XNotification;

class QVAppDelegate : public QObject
{
public:
    QVAppDelegate();
    ~QVAppDelegate() override;

    // The one delegate; null before it is made and after it is gone.
    static QVAppDelegate* appDelegate();

    void applicationWillFinishLaunching();
    // `modifierFlags`: the modifier keys held at launch, as Cocoa flags.
    void applicationDidFinishLaunching(uint64_t modifierFlags);
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    bool isTerminating() const { return mAppIsTerminating; }

    void launchOrRelaunchEngine();
    void deferredStartupActions();
    void CheckNewVersion();
    void showBundleMovedAlertIfNeeded();
    // The platform's request to open a document: queued until the deferred start-up step.
    bool openFile(const QString& path);
    void macrosSavedClearAppleScriptCaches() {}

    // The delays after launch of the engine launch and the deferred start-up step.
    static constexpr double kLaunchEngineDelay = 0.01;
    static constexpr double kDeferredStartupDelay = 0.2;
    // The latest the start-up save waits for the window to be drawn.
    static constexpr double kStartUpSaveLatest = 2.0;

    // What the deferred step opened and what is queued (tests).
    const QStringList& OpenedFiles() const { return mOpenedFiles; }
    bool DefersOpenFiles() const { return !mDeferOpenFiles; }

private:
    void NotificationCallback(const XNotification& notification);
    void notifyFailureWithTitle(const QString& titleKey, const QString& descriptionKey);
    bool OpenFileNow(const QString& path);

    std::unique_ptr<MMacroDomain> mMacroDomain;
    std::vector<XIcon> mRegistryIcons;
    bool mAppIsTerminating = false;
    bool mDeferOpenFiles = false;
    QStringList mDeferredOpenFiles;
    QStringList mOpenedFiles;
    bool mCheckNewVersionPending = false;
};
