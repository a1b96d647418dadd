#include "Preferences/PreferencesGeneralController.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "Defines/LargeText.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "EditorKit/EditorAppearance.h"
#include "EditorKit/EditorCommands.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "EditorKit/QVDiagnostics.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Macros/MMacroSharing.h"
#include "MFramework/QVAppTranslocate.h"
#include "Platform/QVFormat.h"
#include "StatusItem/StatusMenuIcon.h"
#include "StatusItem/StatusMenuSections.h"
#include "Utility/Network/ServiceRequest.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
// The set items; the layout's fixed items carry other tags and stay after them.
constexpr int64_t kSetItemTag = 0;
// The icon pop-up's item that leads to more sets.
constexpr int64_t kGetMoreItemTag = 1;
// The status-menu item that hides the menu.
constexpr int64_t kNoStatusMenuTag = 99;

const QString kShowApplicationsPaletteChanged = QStringLiteral("QV_ShowApplicationsPaletteChanged");

// The address of a page of the maker's web site; the banner when no address is set.
void OpenMakerPage(const QString& pathAndQuery)
{
    const QString site = QVPreferences::Get(QVPreferences::kMakerWebAddressID);
    if (site.trimmed().isEmpty())
    {
        XErrorHandler::Alert(QStringLiteral("The maker's web address is not set"));
        return;
    }
    const QVResult<QUrl> url = ServiceRequest::ServiceURL(site, pathAndQuery);
    if (!url)
    {
        XErrorHandler::Alert(url.error());
        return;
    }
    qvr::qvOpenURL(url->toString());
}

// The check box of each stored setting, read with the pane's defaults.
struct StoredBox
{
    QVButton* PreferencesGeneralController::*box;
    const QVPreferences::Preference<bool>* id;
};
} // namespace

PreferencesGeneralController::PreferencesGeneralController() = default;

PreferencesGeneralController::~PreferencesGeneralController()
{
    StopObserving();
}

QVView* PreferencesGeneralController::toolbarPaneView() const
{
    if (!mLoaded)
    {
        auto* self = const_cast<PreferencesGeneralController*>(this);
        self->mLoaded = true;
        qvr::qvr_cachedNibNamed(QStringLiteral("PreferencesGeneralController"), self);
        if (i_statusMenuIcon)
            if (QVMenuItem* more = i_statusMenuIcon->menu()->itemWithTag(kGetMoreItemTag))
            {
                more->setAction("doGetMoreStatusMenuIcons:");
                more->setTarget(self);
            }
    }
    return mView;
}

namespace
{
// Made once with the standard sizes; a size met that is not among them stays for the process.
std::map<int, QString>& Entries()
{
    static std::map<int, QString> entries{{8, QStringLiteral("Tiny")},
                                          {9, QStringLiteral("Small")},
                                          {11, QStringLiteral("Normal")},
                                          {13, QStringLiteral("Large")},
                                          {16, QStringLiteral("Larger")}};
    return entries;
}
} // namespace

const std::map<int, QString>& PreferencesGeneralController::LargeTextEntries()
{
    return Entries();
}

void PreferencesGeneralController::toolbarViewWillUnhide()
{
    toolbarPaneView();
    if (!mView)
        return;
    mShown = true;
    DaemonLoginStatus::StartGeneralPreferences(this);
    setLaunchEngineAtLoginCheckbox();
    setSendDiagnostics();
    setLargeText();
    setAppearance();
    updateSyncMacrosCheckbox();
    static const StoredBox kBoxes[] = {
        {&PreferencesGeneralController::i_includeIconsInStatusMenu, &QVPreferences::kStatusMenuIncludeIconsID},
        {&PreferencesGeneralController::i_includeApplicationsInStatusMenu,
         &QVPreferences::kStatusMenuIncludeApplicationsID},
        {&PreferencesGeneralController::i_includePasteInStatusMenu, &QVPreferences::kStatusMenuIncludePasteID},
        {&PreferencesGeneralController::i_saveClipboardHistory, &QVPreferences::kSaveClipboardHistoryID},
        {&PreferencesGeneralController::i_saveRecentApplications, &QVPreferences::kSaveRecentApplicationsIDID},
        {&PreferencesGeneralController::i_detectPasswords, &QVPreferences::kDetectPasswordsID},
        {&PreferencesGeneralController::i_applicationsPalette, &QVPreferences::kShowApplicationsPaletteID},
        {&PreferencesGeneralController::i_reportUpdates, &QVPreferences::kReportUpdatesWhenEditorActivatesID},
    };
    for (const StoredBox& stored : kBoxes)
        if (QVButton* box = this->*stored.box)
            qvr::setIntegerWithBooleanValue(box, QVPreferences::Get(*stored.id));
    if (i_statusMenuDisplayType)
    {
        if (QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID))
            i_statusMenuDisplayType->selectItemWithTag(StatusMenuSections::DisplayTypeFromName(
                QVPreferences::Copy(QVPreferences::kStatusMenuDisplayType2ID, std::nullopt)));
        else
            i_statusMenuDisplayType->selectItemWithTag(kNoStatusMenuTag);
    }
    updateStatusMenuEnables();
    setupStatusMenuIconPopupButton();

    if (i_statusMenuIcon && !mWillPopUp)
        mWillPopUp = connect(i_statusMenuIcon, &QVPopUpButton::willPopUp, this,
                             &PreferencesGeneralController::statusMenuIconPopupButtonWillPopUp);
    if (mObservers.empty())
    {
        using Observer = BlockNotificationObserver;
        for (const char* name : {"QV_StopSharing", "QV_StartSharing"})
            mObservers.push_back(Observer::blockNotificationObserver(QString::fromLatin1(name),
                                                                      [this] { updateSyncMacrosCheckbox(); }));
        mObservers.push_back(Observer::blockNotificationObserver(QStringLiteral("QV_StatusMenuIconChanged"),
                                                                  [this] { setupStatusMenuIconPopupButton(); }));
        mObservers.push_back(Observer::blockNotificationObserver(QVDiagnostics::kSendDiagnosticsChangedNotification,
                                                                  [this] { setSendDiagnostics(); }));
        mObservers.push_back(Observer::blockNotificationObserver(
            kShowApplicationsPaletteChanged,
            Observer::BlockWithInfo([this](const std::optional<QVariantMap>& info) { updateShowApplications(info); })));
        mObservers.push_back(Observer::blockNotificationObserver(
            QString::fromLatin1(QVNotifications::kAppearancePreferenceChanged),
            Observer::BlockWithInfo([this](const std::optional<QVariantMap>& info) { updateAppearance(info); })));
    }
}

void PreferencesGeneralController::toolbarViewWillHide()
{
    StopObserving();
}

void PreferencesGeneralController::StopObserving()
{
    if (mShown)
        DaemonLoginStatus::StopGeneralPreferences();
    mShown = false;
    disconnect(mWillPopUp);
    mWillPopUp = {};
    mObservers.clear();
}

// ---- Launch at login

void PreferencesGeneralController::daemonLoginStatusChanged()
{
    setLaunchEngineAtLoginCheckbox();
}

void PreferencesGeneralController::setLaunchEngineAtLoginCheckbox()
{
    if (i_launchEngineAtLogin)
        qvr::setIntegerWithBooleanValue(i_launchEngineAtLogin, DaemonLoginStatus::GetDaemonLoginStatus());
}

void PreferencesGeneralController::doLaunchEngineAtLoginChanged(QObject*)
{
    if (!i_launchEngineAtLogin)
        return;
    const bool on = qvr::qvr_booleanControlValue(i_launchEngineAtLogin);
    if (on && QVAppTranslocate::EitherIsProbablyTranslocated())
    {
        setLaunchEngineAtLoginCheckbox();
        MacrosWindowSelector::CurrentWeakFrontmost().forceShowTranslocationWarning(i_launchEngineAtLogin);
        return;
    }
    // The box follows once the login items tell the pane they changed.
    setLaunchEngineAtLogin(on);
}

void PreferencesGeneralController::setLaunchEngineAtLogin(bool on)
{
    DaemonLoginStatus::SetDaemonLoginStatus(on);
}

// ---- Sync

void PreferencesGeneralController::updateSyncMacrosCheckbox()
{
    if (i_syncMacros)
        qvr::setIntegerWithBooleanValue(i_syncMacros, MMacroSharing::IsSharing());
}

void PreferencesGeneralController::doSyncMacrosChanged(QObject*)
{
    updateSyncMacrosCheckbox();
    if (MMacroSharing::IsSharing())
    {
        MMacroSharing::StopSharing();
        return;
    }
    if (const EditorCommands::Command* start = EditorCommands::Find("startSharing:"); start && start->perform)
        start->perform(nullptr);
    else
        XErrorHandler::Alert(QStringLiteral("Starting to sync macros is not available on this system"));
}

// ---- Stored check boxes

namespace
{
void StoreBox(QVButton* box, const QVPreferences::Preference<bool>& id)
{
    if (box)
        QVPreferences::SetBoolean(id, qvr::qvr_booleanControlValue(box));
}
} // namespace

void PreferencesGeneralController::doSaveClipboardHistoryChanged(QObject*)
{
    StoreBox(i_saveClipboardHistory, QVPreferences::kSaveClipboardHistoryID);
}

void PreferencesGeneralController::doIncludeIconsInStatusMenu(QObject*)
{
    StoreBox(i_includeIconsInStatusMenu, QVPreferences::kStatusMenuIncludeIconsID);
}

void PreferencesGeneralController::doIncludeApplicationsInStatusMenu(QObject*)
{
    StoreBox(i_includeApplicationsInStatusMenu, QVPreferences::kStatusMenuIncludeApplicationsID);
}

void PreferencesGeneralController::doIncludePasteInStatusMenu(QObject*)
{
    StoreBox(i_includePasteInStatusMenu, QVPreferences::kStatusMenuIncludePasteID);
}

void PreferencesGeneralController::doSaveRecentApplicationsChanged(QObject*)
{
    StoreBox(i_saveRecentApplications, QVPreferences::kSaveRecentApplicationsIDID);
}

void PreferencesGeneralController::doDetectPasswordsChanged(QObject*)
{
    StoreBox(i_detectPasswords, QVPreferences::kDetectPasswordsID);
}

void PreferencesGeneralController::doReportUpdatesChanged(QObject*)
{
    StoreBox(i_reportUpdates, QVPreferences::kReportUpdatesWhenEditorActivatesID);
}

// ---- Applications palette

void PreferencesGeneralController::doApplicationsPaletteChanged(QObject*)
{
    if (!i_applicationsPalette)
        return;
    const bool show = qvr::qvr_booleanControlValue(i_applicationsPalette);
    QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, show);
    QVLog("ApplicationsPalette", "Preferences changed Applications Palette to %d", show ? 1 : 0);
    XNotificationCenter::PostNotification(kShowApplicationsPaletteChanged,
                                          QVariantMap{{QStringLiteral("Show"), show}, {QStringLiteral("From"), kPreferencesSource}});
}

void PreferencesGeneralController::updateShowApplications(const std::optional<QVariantMap>& userInfo)
{
    const QVariantMap info = userInfo.value_or(QVariantMap());
    const std::optional<QString> from = PlistString(info.value(QStringLiteral("From")));
    const std::optional<bool> stored = PlistBool(info.value(QStringLiteral("Show")));
    QVAssertText(from && stored, "userInfo[From] && userInfo[Show]");
    if (!from || !stored)
        return;
    const bool show = stored.value_or(false);
    QVLog("ApplicationsPalette", "Preferences noted Applications Palette change to %d by %@", show ? 1 : 0, *from);
    if (*from == kPreferencesSource)
        return;
    if (i_applicationsPalette)
        qvr::setIntegerWithBooleanValue(i_applicationsPalette, show);
}

// ---- Status menu

void PreferencesGeneralController::doStatusMenuDisplayTypeChanged(QObject*)
{
    if (!i_statusMenuDisplayType)
        return;
    const qint64 tag = i_statusMenuDisplayType->selectedTag();
    if (tag == kNoStatusMenuTag)
        QVPreferences::SetBoolean(QVPreferences::kAlwayShowStatusItemID, false);
    else if (tag >= 0 && tag < StatusMenuSections::kDisplayTypeCount)
    {
        QVPreferences::SetSeveral({{QVPreferences::kAlwayShowStatusItemID, true},
                                   {QVPreferences::kStatusMenuDisplayType2ID,
                                    StatusMenuSections::DisplayTypeName(int32_t(tag))}});
    }
    else
        QVAssertFailed("t < kStatusMenuDisplayTypeCount");
    updateStatusMenuEnables();
    XNotificationCenter::PostNotification(QStringLiteral("QV_ShowStatusMenuChanged"));
}

void PreferencesGeneralController::updateStatusMenuEnables()
{
    const bool shown = QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID);
    for (QVControl* control : std::initializer_list<QVControl*>{i_includeIconsInStatusMenu,
                                                               i_includeApplicationsInStatusMenu, i_statusMenuIcon})
        if (control)
            control->setEnabled(shown);
}

// ---- Status-menu icon sets

void PreferencesGeneralController::RemoveSetItems()
{
    for (QVMenuItem* item : i_statusMenuIcon->menu()->items())
        if (item->tag() == kSetItemTag)
        {
            i_statusMenuIcon->menu()->removeItem(item);
            delete item;
        }
}

void PreferencesGeneralController::InsertSetItem(int index, const StatusMenuIconOptionEntry& entry)
{
    QVMenu* menu = i_statusMenuIcon->menu();
    auto* item = new QVMenuItem(entry.name, "doChooseStatusMenuIcon:", QString(), menu);
    item->setTag(kSetItemTag);
    item->setRepresentedObject(entry.name);
    item->setTarget(this);
    if (!entry.image.image.isNull())
    {
        const QImage image = entry.image.isTemplate
                                 ? StatusMenuIcon::Tinted(entry.image.image, QApplication::palette().color(QPalette::WindowText))
                                 : entry.image.image;
        item->setIcon(QIcon(QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    }
    const QList<QVMenuItem*> items = menu->items();
    menu->insertAction(index < items.size() ? items[index] : nullptr, item);
}

void PreferencesGeneralController::setupStatusMenuIconPopupButton()
{
    if (!i_statusMenuIcon)
        return;
    RemoveSetItems();
    InsertSetItem(0, StatusMenuIcon::Current());
    i_statusMenuIcon->selectItemAtIndex(0);
}

void PreferencesGeneralController::statusMenuIconPopupButtonWillPopUp()
{
    if (!i_statusMenuIcon)
        return;
    RemoveSetItems();
    int index = 0, current = 0;
    for (const StatusMenuIconOptionEntry& entry : StatusMenuIcon::Options())
    {
        if (entry.current)
            current = index;
        InsertSetItem(index++, entry);
    }
    i_statusMenuIcon->selectItemAtIndex(current);
}

void PreferencesGeneralController::doChooseStatusMenuIcon(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, item->representedObject().toString());
    XNotificationCenter::PostNotification(QStringLiteral("QV_StatusMenuIconChanged"));
}

void PreferencesGeneralController::doGetMoreStatusMenuIcons(QObject*)
{
    OpenMakerPage(QStringLiteral("/action/linkthru?getmorestatusmenuicons"));
    setupStatusMenuIconPopupButton();
}

// ---- Text size, appearance, crash reports, more

void PreferencesGeneralController::setLargeText()
{
    if (!i_largeText)
        return;
    std::map<int, QString>& entries = Entries();
    const int current = LargeText::Get();
    if (!entries.contains(current))
        entries.emplace(current, QVFormat(QStringLiteral("Size %d"), current));
    QVMenu* menu = i_largeText->menu();
    menu->clear();
    for (const auto& [size, title] : entries)
    {
        QVMenuItem* item = menu->addItemWithTitle(title, QByteArray());
        item->setTag(size);
    }
    i_largeText->selectItemWithTag(current);
}

void PreferencesGeneralController::doLargeTextChanged(QObject*)
{
    if (i_largeText && i_largeText->selectedTag() > 0)
        LargeText::Set(int(i_largeText->selectedTag()));
}

void PreferencesGeneralController::setAppearance()
{
    // The desktop can always be followed or overridden here.
    if (i_appearance)
        i_appearance->selectItemWithTag(qint64(QVAppearance::GetPreference()));
}

void PreferencesGeneralController::doAppearanceChanged(QObject*)
{
    if (!i_appearance)
        return;
    const qint64 tag = i_appearance->selectedTag();
    if (tag >= qint64(QVAppearancePreference::System) && tag <= qint64(QVAppearancePreference::Dark))
        QVAppearance::SetPreference(QVAppearancePreference(tag), kPreferencesSource);
}

void PreferencesGeneralController::updateAppearance(const std::optional<QVariantMap>& userInfo)
{
    const std::optional<QString> from =
        userInfo ? PlistString(userInfo->value(QString::fromLatin1(QVNotifications::kAppearancePreferenceFromKey)))
                 : std::nullopt;
    QVAssertText(from, "userInfo[From]");
    if (!from || *from == kPreferencesSource)
        return;
    if (i_appearance)
        i_appearance->selectItemWithTag(qint64(QVAppearance::FromUserInfo(userInfo)));
}

void PreferencesGeneralController::setSendDiagnostics()
{
    if (i_sendDiagnostics)
        i_sendDiagnostics->selectItemWithTag(qint64(QVDiagnostics::GetPreference()));
}

void PreferencesGeneralController::doSendDiagnostics(QObject*)
{
    if (!i_sendDiagnostics)
        return;
    const qint64 tag = i_sendDiagnostics->selectedTag();
    if (tag >= kQVSendDiagnosticNever && tag <= kQVSendDiagnosticAlways)
        QVDiagnostics::SetPreference(QVSendDiagnosticPreference(tag));
    setSendDiagnostics();
}

void PreferencesGeneralController::doMore(QObject*)
{
    OpenMakerPage(qvr::localized(QStringLiteral("MorePreferencesURL")));
}
