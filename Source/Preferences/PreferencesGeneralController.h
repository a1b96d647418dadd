// The General pane of the Preferences window: the settings of the engine's everyday behaviour
// (launch at login, macro sync, the status menu and its icon set, the clipboard history and
// recent applications, password detection, the applications palette, update reports) and of
// both applications' looks (appearance, text size), and whether crash reports are sent.
//
// Most controls store an engine preference; those the engine must react to at once are
// announced. The pane fills its controls and listens (notifications, the login items) only
// while it is shown.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVToolbarWindowController.h"
#include "HIFramework/QVView.h"
#include "MFramework/DaemonLoginStatus.h"

class BlockNotificationObserver;
struct StatusMenuIconOptionEntry;

class PreferencesGeneralController : public QObject, public QVToolbarViewController, public DaemonLoginStatusChanged
{
    Q_OBJECT
    Q_PROPERTY(QString toolbarItemIdentifier READ toolbarItemIdentifier CONSTANT)
    Q_PROPERTY(QString toolbarItemLabel READ toolbarItemIdentifier CONSTANT)
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(QVButton* i_launchEngineAtLogin MEMBER i_launchEngineAtLogin)
    Q_PROPERTY(QVButton* i_syncMacros MEMBER i_syncMacros)
    Q_PROPERTY(QVButton* i_applicationsPalette MEMBER i_applicationsPalette)
    Q_PROPERTY(QVButton* i_includeIconsInStatusMenu MEMBER i_includeIconsInStatusMenu)
    Q_PROPERTY(QVButton* i_includeApplicationsInStatusMenu MEMBER i_includeApplicationsInStatusMenu)
    Q_PROPERTY(QVButton* i_includePasteInStatusMenu MEMBER i_includePasteInStatusMenu)
    Q_PROPERTY(QVButton* i_saveClipboardHistory MEMBER i_saveClipboardHistory)
    Q_PROPERTY(QVButton* i_saveRecentApplications MEMBER i_saveRecentApplications)
    Q_PROPERTY(QVButton* i_detectPasswords MEMBER i_detectPasswords)
    Q_PROPERTY(QVButton* i_reportUpdates MEMBER i_reportUpdates)
    Q_PROPERTY(QVPopUpButton* i_appearance MEMBER i_appearance)
    Q_PROPERTY(QVPopUpButton* i_largeText MEMBER i_largeText)
    Q_PROPERTY(QVPopUpButton* i_statusMenuDisplayType MEMBER i_statusMenuDisplayType)
    Q_PROPERTY(QVPopUpButton* i_statusMenuIcon READ statusMenuIcon WRITE setStatusMenuIcon)
    Q_PROPERTY(QVPopUpButton* i_sendDiagnostics MEMBER i_sendDiagnostics)
public:
    Q_INVOKABLE PreferencesGeneralController();
    ~PreferencesGeneralController() override;

    static QString toolbarLabelText() { return QStringLiteral("General"); }
    QString toolbarItemIdentifier() const { return toolbarLabelText(); }
    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    QVPopUpButton* statusMenuIcon() const { return i_statusMenuIcon; }
    void setStatusMenuIcon(QVPopUpButton* popUp) { i_statusMenuIcon = popUp; }

    // The pane's view, built from its layout on first use.
    QVView* toolbarPaneView() const override;
    std::optional<QString> toolbarLabel() const override { return toolbarItemIdentifier(); }
    // The keys go to the first box when the pane shows.
    QObject* toolbarViewFirstResponder() override { return i_launchEngineAtLogin; }
    void toolbarViewWillUnhide() override;
    void toolbarViewWillHide() override;
    void daemonLoginStatusChanged() override;

    Q_INVOKABLE void doLaunchEngineAtLoginChanged(QObject* sender);
    void setLaunchEngineAtLogin(bool on);
    Q_INVOKABLE void doSyncMacrosChanged(QObject* sender);
    Q_INVOKABLE void doSaveClipboardHistoryChanged(QObject* sender);
    Q_INVOKABLE void doIncludeIconsInStatusMenu(QObject* sender);
    Q_INVOKABLE void doIncludeApplicationsInStatusMenu(QObject* sender);
    Q_INVOKABLE void doIncludePasteInStatusMenu(QObject* sender);
    Q_INVOKABLE void doSaveRecentApplicationsChanged(QObject* sender);
    Q_INVOKABLE void doDetectPasswordsChanged(QObject* sender);
    Q_INVOKABLE void doReportUpdatesChanged(QObject* sender);
    Q_INVOKABLE void doApplicationsPaletteChanged(QObject* sender);
    Q_INVOKABLE void doStatusMenuDisplayTypeChanged(QObject* sender);
    Q_INVOKABLE void doChooseStatusMenuIcon(QObject* sender);
    Q_INVOKABLE void doGetMoreStatusMenuIcons(QObject* sender);
    Q_INVOKABLE void doLargeTextChanged(QObject* sender);
    Q_INVOKABLE void doAppearanceChanged(QObject* sender);
    Q_INVOKABLE void doSendDiagnostics(QObject* sender);
    Q_INVOKABLE void doMore(QObject* sender);

    // The refreshes.
    void setLaunchEngineAtLoginCheckbox();
    void setSendDiagnostics();
    void setLargeText();
    void setAppearance();
    void updateStatusMenuEnables();
    void setupStatusMenuIconPopupButton();
    void statusMenuIconPopupButtonWillPopUp();

    // The text-size entries of this process, by size.
    static const std::map<int, QString>& LargeTextEntries();

    // The source a change made here carries ("From").
    static inline const QString kPreferencesSource = QStringLiteral("Preferences");

private:
    void updateSyncMacrosCheckbox();
    void updateShowApplications(const std::optional<QVariantMap>& userInfo);
    void updateAppearance(const std::optional<QVariantMap>& userInfo);
    void RemoveSetItems();
    void InsertSetItem(int index, const StatusMenuIconOptionEntry& entry);
    void StopObserving();

    // The controls live in the view, which lives as long as the pane's window.
    QPointer<QVView> mView;
    QVButton* i_launchEngineAtLogin = nullptr;
    QVButton* i_syncMacros = nullptr;
    QVButton* i_applicationsPalette = nullptr;
    QVButton* i_includeIconsInStatusMenu = nullptr;
    QVButton* i_includeApplicationsInStatusMenu = nullptr;
    QVButton* i_includePasteInStatusMenu = nullptr;
    QVButton* i_saveClipboardHistory = nullptr;
    QVButton* i_saveRecentApplications = nullptr;
    QVButton* i_detectPasswords = nullptr;
    QVButton* i_reportUpdates = nullptr;
    QVPopUpButton* i_appearance = nullptr;
    QVPopUpButton* i_largeText = nullptr;
    QVPopUpButton* i_statusMenuDisplayType = nullptr;
    QVPopUpButton* i_statusMenuIcon = nullptr;
    QVPopUpButton* i_sendDiagnostics = nullptr;
    bool mLoaded = false;
    bool mShown = false;
    std::vector<std::shared_ptr<BlockNotificationObserver>> mObservers;
    QMetaObject::Connection mWillPopUp;
};
