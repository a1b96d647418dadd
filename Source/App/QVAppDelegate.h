// The editor's life: its start-up in two halves, the engine it launches or leaves running, the
// notifications the engine sends it, documents that arrive while it starts, and its shut-down.
// Every editor unit reaches it through appDelegate(). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "EditorKit/EditorShell.h"
#include "Platform/QVResult.h"

class MMacroDomain;
class QMenuBar;
class QVMenu;
class QVMenuDelegate;
class QVMenuItem;
class QVWindow;
class XIcon;
struct XNotification;

class QVAppDelegate : public QObject, public EditorShell
{
    Q_OBJECT
public:
    QVAppDelegate();
    ~QVAppDelegate() override;

    // The one delegate; null before it is made and after it is gone.
    static QVAppDelegate* appDelegate();
    // A running application is the engine (by its bundle identifier).
    bool isEngineRunning() const override;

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
    // Import mode 2 made definite by the modifier keys held (Cocoa flags): as they are (1) only
    // when Option alone is held, else disabled (0). Modes 0 and 1 stay.
    static int ResolveImportMode(int mode, uint64_t modifierFlags);
    // The zip importer (icons or plug-ins inside): the library's part installs it. None: a zip
    // cannot be opened.
    static void SetZipImporterHook(std::function<bool(const QString& path)> importer);
    // Imports a library file into the library window: the library's part installs it.
    static void SetLibraryImporterHook(std::function<bool(const QString& path)> importer);
    // Every commit, save, undo and redo: the scripting interface builds its collections afresh.
    static void macrosSavedClearAppleScriptCaches();

    // ---- The scripting commands' work (QVAppDelegateScripting.cpp)

    // The one macro or the one macro group whose name or UID is `nameOrUID` is enabled or
    // disabled, committed as "<source> Enable|Disable Macro[ Group]"; zero or several matches
    // (of either kind together) do nothing.
    static void setMacroEnable(const QString& nameOrUID, bool enable, const QString& source);
    // The one matching macro, or macro group, is deleted; otherwise nothing.
    static void deleteMacro(const QString& nameOrUID);
    static void deleteMacroGroup(const QString& nameOrUID);
    // Merges a macro exchange array into the domain through the front window's import.
    static bool importMacrosFromArray(const QVariant& array, bool disabled);
    // The UIDs of the front window's selected macros.
    static QStringList selectedMacros();
    // Opens the macro holding the action and selects it; false when no macro holds it.
    static bool selectAction(int64_t actionUID);
    // The engine's request to change enable states (its overrides file), through the set-enable
    // step with the source "Engine".
    static void notificationsSetMacroEnable();

    // A quavrel: link handed to the editor (the bus's GetURL and OpenURL): performs each form it
    // matches; fails with "a URL must be specified" or "unknown URL specified" (number -1).
    QVResult<void> handleGetURL(const std::optional<QString>& url);
    // Performs the request once an editor window exists, retrying every kDeferURLRetry until
    // then (a link that launched the editor waits for its window). A kind above 4 does nothing.
    void handleOrDefer(uint32_t kind, const std::optional<QString>& group, const std::optional<QString>& macro,
                       const std::optional<QString>& category, const std::optional<QString>& search);
    // Edits the macro whose UID, or else name, is `nameOrUID`; false when none matches.
    // Then the first macro group whose name or UID matches.
    static bool editMacro(const QString& nameOrUID);
    static constexpr double kDeferURLRetry = 0.1;

    // ---- The main menu ----

    // What fills a dynamic submenu (its id in the menu file) each time it opens, after the
    // generated items are removed; none leaves the fixed items (tag 99) alone.
    static void SetSubmenuFiller(const QString& menuID, std::function<void(QVMenu* menu)> filler);

    // Builds the main menu from its resource once; null without a GUI application.
    QVMenu* mainMenuNamed(const QString& id) override;
    const std::vector<QVMenu*>& mainMenus();
    // A menu bar with the main menus, for an editor window (this platform has no global one).
    QMenuBar* newMenuBar() override;
    // A dynamic submenu is about to open (the delegate of each).
    void menuNeedsUpdate(QVMenu* menu);
    Q_INVOKABLE bool validateMenuItem(QObject* menuItem);
    // Whether any engine runs now (the Launch / Quit Engine items).
    // The editor's windows and panels that hand the key status to one another on a click.
    void addIntegratedWindow(QVWindow* window) override;
    // Makes `window` key when it is not and one of the registered windows is.
    void checkAndMakeKeyWindow(QVWindow* window) override;

    static bool EngineRuns();
    // Tests: the running-engine answer in place of the process list.
    static void SetEngineRunsForTesting(std::function<bool()> answer);

    Q_INVOKABLE void openMainWindow(QObject* sender);
    Q_INVOKABLE void showAboutWindow(QObject* sender);
    Q_INVOKABLE void showSupport(QObject* sender);
    Q_INVOKABLE void launchEngine(QObject* sender);
    Q_INVOKABLE void quitEngine(QObject* sender);
    Q_INVOKABLE void checkForUpdate(QObject* sender);
    Q_INVOKABLE void showActiveMacroGroups(QObject* sender);
    Q_INVOKABLE void toggleAutomaticCompletion(QObject* sender);
    Q_INVOKABLE void toggleEvaluateConditionResults(QObject* sender);
    Q_INVOKABLE void toggleDarkMode(QObject* sender);
    Q_INVOKABLE void practiceGestures(QObject* sender);
    Q_INVOKABLE void stopSharing(QObject* sender);
    Q_INVOKABLE void doHelpInsertToken(QObject* sender);
    Q_INVOKABLE void doHelpInsertFunction(QObject* sender);
    Q_INVOKABLE void openLogs(QObject* sender);
    Q_INVOKABLE void openPreferencesFolder(QObject* sender);
    Q_INVOKABLE void openLicenses(QObject* sender);
    Q_INVOKABLE void openQuavrelWebPage(QObject* sender);
    Q_INVOKABLE void openOnlineDocumentation(QObject* sender);
    Q_INVOKABLE void openOnlineQuickStart(QObject* sender);
    Q_INVOKABLE void openTollmereWebSite(QObject* sender);
    Q_INVOKABLE void openRegularExpressionReference(QObject* sender);
    Q_INVOKABLE void openICUDateTimeReference(QObject* sender);
    Q_INVOKABLE void openRegularExpressionPropertiesReference(QObject* sender);
    Q_INVOKABLE void openWiki(QObject* sender);
    Q_INVOKABLE void openForum(QObject* sender);
    Q_INVOKABLE void openFieldGuide(QObject* sender);
    Q_INVOKABLE void openStreamDeckReference(QObject* sender);
    Q_INVOKABLE void terminate(QObject* sender);
    // The commands other parts of the editor carry out (EditorCommands).
    Q_INVOKABLE void showPreferencesWindow(QObject* sender) { RunHook("showPreferencesWindow:", sender); }
    Q_INVOKABLE void startTutorial(QObject* sender) { RunHook("startTutorial:", sender); }
    Q_INVOKABLE void showWelcomeWindow(QObject* sender) { RunHook("showWelcomeWindow:", sender); }
    Q_INVOKABLE void showAssistanceWindow(QObject* sender) { RunHook("showAssistanceWindow:", sender); }
    Q_INVOKABLE void showFeedback(QObject* sender) { RunHook("showFeedback:", sender); }
    Q_INVOKABLE void openIconChooser(QObject* sender) { RunHook("openIconChooser:", sender); }
    Q_INVOKABLE void showMouseDisplay(QObject* sender) { RunHook("showMouseDisplay:", sender); }
    Q_INVOKABLE void showMacroInspector(QObject* sender) { RunHook("showMacroInspector:", sender); }
    Q_INVOKABLE void openLibraryWindow(QObject* sender) { RunHook("openLibraryWindow:", sender); }
    Q_INVOKABLE void openValueInspectorWindow(QObject* sender) { RunHook("openValueInspectorWindow:", sender); }
    Q_INVOKABLE void importToLibrary(QObject* sender) { RunHook("importToLibrary:", sender); }
    Q_INVOKABLE void newEditorWindow(QObject* sender) { RunHook("newEditorWindow:", sender); }
    Q_INVOKABLE void importMacros(QObject* sender) { RunHook("importMacros:", sender); }
    Q_INVOKABLE void importMacrosDisabled(QObject* sender) { RunHook("importMacrosDisabled:", sender); }
    Q_INVOKABLE void importActions(QObject* sender) { RunHook("importActions:", sender); }
    Q_INVOKABLE void startSharing(QObject* sender) { RunHook("startSharing:", sender); }
    Q_INVOKABLE void revealSharedFile(QObject* sender) { RunHook("revealSharedFile:", sender); }
    Q_INVOKABLE void doRevertMenuItem(QObject* sender) { RunHook("doRevertMenuItem:", sender); }
    // The Edit menu's Undo and Redo: whole-file steps of the macro file.
    Q_INVOKABLE void macrosUndo(QObject* sender);
    Q_INVOKABLE void macrosRedo(QObject* sender);
    Q_INVOKABLE void doStartEditAction(QObject* sender) { RunHook("doStartEditAction:", sender); }
    Q_INVOKABLE void doStopEditAction(QObject* sender) { RunHook("doStopEditAction:", sender); }
    Q_INVOKABLE void doInsertTokenTextMenuItem(QObject* sender) { RunHook("doInsertTokenTextMenuItem:", sender); }
    Q_INVOKABLE void doInsertICUDateField(QObject* sender) { RunHook("doInsertICUDateField:", sender); }
    Q_INVOKABLE void doInsertFunctionTextMenuItem(QObject* sender) { RunHook("doInsertFunctionTextMenuItem:", sender); }
    Q_INVOKABLE void doInsertVariableTextMenuItem(QObject* sender) { RunHook("doInsertVariableTextMenuItem:", sender); }
    Q_INVOKABLE void lintActionEditors(QObject* sender) { RunHook("lintActionEditors:", sender); }
    Q_INVOKABLE void checkNoDuplicateActionUIDs(QObject* sender) { RunHook("checkNoDuplicateActionUIDs:", sender); }

    // The one second a manual update check waits for an engine it had to launch.
    static constexpr double kUpdateCheckLaunchWait = 1.0;

    // The delays after launch of the engine launch and the deferred start-up step.
    static constexpr double kLaunchEngineDelay = 0.01;
    static constexpr double kDeferredStartupDelay = 0.2;
    // The latest the start-up save waits for the window to be drawn.
    static constexpr double kStartUpSaveLatest = 2.0;

    // What the deferred step opened and what is queued (tests).
    const QStringList& OpenedFiles() const { return mOpenedFiles; }
    bool DefersOpenFiles() const { return !mDeferOpenFiles; }

private:
    void RunHook(const char* action, QObject* sender);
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
    std::vector<QVMenu*> mMainMenus;
    std::vector<QPointer<QVWindow>> mIntegratedWindows;
    QHash<QString, QVMenu*> mMainMenusByID;
    bool mDateFieldsFilled = false;
    std::shared_ptr<QVMenuDelegate> mMenuDelegate;
    // Whether an engine runs, asked once as the application menu opens (a look at every running
    // process) for both of its engine items.
    std::optional<bool> mEngineRunsWhileOpening;
};
