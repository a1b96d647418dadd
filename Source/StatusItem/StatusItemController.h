// The engine's status item and the menu behind it. The item is a QSystemTrayIcon: on a desktop
// with a status-notifier host it is published on the session bus with its menu, otherwise it
// embeds in an XEmbed tray. The menu's fixed items come from the layout "StatusItem", found by
// their tags and actions; every submenu is rebuilt when it is about to show, from the state of
// the engine at that moment; items act after the menu has closed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include "Actions/Executor/HExecutionEntry.h"
#include "HIFramework/QVMenuLoader.h"
#include "MFramework/XApplicationIdentifier.h"
#include "StatusItem/StatusIconAnimation.h"
#include "StatusItem/StatusMenuIcon.h"
#include "StatusItem/StatusMenuCommands.h"
#include "StatusItem/StatusMenuSections.h"


class StatusItemController final : public QObject
{
    Q_OBJECT
public:
    // The controller with its menus from the layout "StatusItem"; none when that fails to load.
    static std::unique_ptr<StatusItemController> Create();
    ~StatusItemController() override;

    void stop();
    void startRotatingIcon() { mAnimation.StartRotating(); }
    void stopRotatingIcon() { mAnimation.StopRotating(); }
    void receivedClipboard() { mAnimation.ReceivedClipboard(); }
    // The icon set changed: frames reloaded on next need.
    void iconSetChanged();
    // False when there is no panel to show the item in: the menu then does not open either.
    bool showMenu();
    bool isAvailable() const { return mAvailable; }
    void updateCancelMenu();

    // For tests: the menus as they were built last.
    QMenu* mainMenu() const { return mStatusMenu; }
    QMenu* cancelMenu() const { return mCancelMenu; }
    QMenu* pasteMenu() const { return mPasteMenu; }
    // Recent (8), running (4), installed (1) and utility (2) applications.
    QMenu* applicationsMenu(long kind) const;
    QSystemTrayIcon* statusItem() const { return mStatusItem; }
    int32_t shownFrame() const { return mShownFrame; }
    // Rebuilds as opening would, without showing anything.
    void menuNeedsUpdate(QMenu* menu);

    static void SetCommands(StatusMenuCommands commands);

    // The actions of the layout's items.
    Q_INVOKABLE void doAccessibilityRequired(QObject* sender);
    Q_INVOKABLE void doSecureInputEnabled(QObject* sender);
    Q_INVOKABLE void doScreenRecordingDisabled(QObject* sender);
    Q_INVOKABLE void doTranslocationEnabled(QObject* sender);
    Q_INVOKABLE void doNewVersionAvailable(QObject* sender);
    Q_INVOKABLE void doLaunchQuavrel(QObject* sender);
    Q_INVOKABLE void doQuitEngine(QObject* sender);
    Q_INVOKABLE void doCancelAllMacros(QObject* sender);
    Q_INVOKABLE void doStartDebugging(QObject* sender);
    Q_INVOKABLE void doStopDebugging(QObject* sender);
    Q_INVOKABLE void doShowActiveMacroGroups(QObject* sender);
    Q_INVOKABLE void doHideActiveMacroGroups(QObject* sender);
    Q_INVOKABLE void doClearRecentApplications(QObject* sender);
    Q_INVOKABLE void doShowApplicationsPalette(QObject* sender);

private:
    explicit StatusItemController(QVMenuLoader::Built built);
    void mainMenuNeedsUpdate();
    void warningsNeedUpdate();
    void pasteMenuNeedsUpdate();
    void cancelMenuNeedsUpdate();
    void addRows(QMenu* menu, QAction* before, const std::vector<StatusMenuSections::Row>& rows, bool macros);
    // The picture of the macro (or its group) at `index` of the sorted macros, while the menu
    // includes icons.
    void setMacroIcon(QAction* action, int32_t index, bool group);
    void showFrame(int32_t frame);
    int32_t frameCount();
    void doTriggerItem(int32_t index);
    void doEditItem(int32_t index);
    void doPastePrevious(const QString& md5, int32_t tag);
    // An application submenu of `kind` (CopyAllApplications' bits), refilled before its fixed
    // items; its item hidden while the applications section is off.
    void fillMenuWithApps(QMenu* menu, long kind);
    void doLaunchApplication(const std::optional<QString>& path);
    void doLaunchRecentApplication(const XApplicationIdentifier& application);

    QPointer<QMenu> mStatusMenu;
    QPointer<QMenu> mPasteMenu;
    QPointer<QMenu> mCancelMenu;
    // Shown only while their condition holds, with the separator below them.
    QAction* mAccessibilityWarning = nullptr;
    QAction* mSecureInputWarning = nullptr;
    QAction* mScreenRecordingWarning = nullptr;
    QAction* mTranslocationWarning = nullptr;
    QAction* mNewVersion = nullptr;
    QAction* mWarningSeparator = nullptr;
    QString mSecureInputWho;
    // The two items' titles from the layout, each with the "%@" that the menu fills.
    QString mSecureInputTitleFormat;
    QString mNewVersionTitleFormat;
    QString mApplicationsPaletteTitle;
    QAction* mMacroStart = nullptr;
    QAction* mMacroEnd = nullptr;
    QAction* mPasteItem = nullptr;
    QAction* mCancelAll = nullptr;
    QAction* mCancelSeparator = nullptr;
    QAction* mStartDebugging = nullptr;
    QAction* mStopDebugging = nullptr;
    QAction* mShowActiveGroups = nullptr;
    QAction* mHideActiveGroups = nullptr;
    QAction* mApplicationsPalette = nullptr;
    // The applications section: a title, the four submenus and a separator.
    QAction* mApplicationsTitle = nullptr;
    QPointer<QMenu> mRecentMenu;
    QPointer<QMenu> mRunningMenu;
    QPointer<QMenu> mApplicationsMenu;
    QPointer<QMenu> mUtilitiesMenu;
    QAction* mClearRecent = nullptr;
    // The items of the four application submenus.
    std::vector<QAction*> mApplicationsItems;
    QAction* mApplicationsSeparator = nullptr;
    std::vector<QAction*> mMacroActions;
    std::vector<HExecutionEntry> mCancelEntries;
    QPointer<QSystemTrayIcon> mStatusItem;
    std::vector<StatusMenuIconFrame> mMenuIcons;
    StatusIconAnimation mAnimation;
    int32_t mShownFrame = 0;
    bool mIncludeIcons = false;
    bool mAvailable = false;
    bool mMenuIsOpen = false;
    bool mCancelMenuHasBeenPopulated = false;
};
