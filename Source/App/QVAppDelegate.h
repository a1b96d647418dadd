// The editor's life: its start-up in two halves, the engine it launches or leaves running, the
// notifications the engine sends it, documents that arrive while it starts, and its shut-down.
// Every editor unit reaches it through appDelegate(). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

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

    // A quavrel: link handed to the editor (the bus's GetURL and OpenURL): performs each form it
    // matches; fails with "a URL must be specified" or "unknown URL specified" (number -1).
    QVResult<void> handleGetURL(const std::optional<QString>& url);
    // Performs the request once an editor window exists, retrying every kDeferURLRetry until
    // then (a link that launched the editor waits for its window). A kind above 4 does nothing.
    void handleOrDefer(uint32_t kind, const std::optional<QString>& group, const std::optional<QString>& macro,
                       const std::optional<QString>& category, const std::optional<QString>& search);
    // Edits the macro whose UID, or else name, is `nameOrUID`; false when none matches.
    bool editMacro(const QString& nameOrUID);
    static constexpr double kDeferURLRetry = 0.1;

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
