#include "StatusItem/StatusItemController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/AssistiveDevices.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/QVAppTranslocate.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/ScreenRecording.h"
#include "MFramework/SecureInputMode.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XApplicationList.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "MFramework/XIcon.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Macros/MMacro.h"
#include "Macros/MacroMarks.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/QVFormat.h"
#include "StatusItem/StatusMenuItemIcon.h"
#include "StatusItem/StatusMenuModifiers.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TStatusMenuTriggerManager.h"
#include "Utility/Keyboard/InsertingModifiers.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using StatusMenuModifiers::kCommand;
using StatusMenuModifiers::kControl;
using StatusMenuModifiers::kOption;
using StatusMenuModifiers::kShift;
// Fire and edit run after the menu has closed.
constexpr double kDeferredItemDelay = 0.001;
constexpr double kPasteDelay = 0.1;

StatusMenuCommands& Commands()
{
    static StatusMenuCommands commands;
    return commands;
}

uint64_t HeldModifiers()
{
    return StatusMenuModifiers::Held();
}

QString ModifierGlyphs(uint64_t flags)
{
    QString glyphs;
    for (const uint64_t flag : {kControl, kOption, kShift, kCommand})
        if (flags & flag)
            glyphs += Modifiers::GlyphForSingleModifier(flag);
    return glyphs;
}

// Items of an application submenu that its refill keeps.
constexpr int kFixedItemTag = 1;
// What the section's items are indented by: menus on the bus have no indent level.
const QString kIndent = QStringLiteral("   ");

// The picture is drawn the first time the item shows: drawing one brings in the image library,
// which an engine that never warns does without.
void ShowWarning(QAction* warning, bool shown)
{
    if (shown && warning->icon().isNull())
        if (std::optional<QImage> image =
                StatusMenuItemIcon::Image(XIcon(QVIconRegistry(warning->data().toInt())), StatusMenuItemIcon::kPoints))
            warning->setIcon(QIcon(QPixmap::fromImage(*image)));
    warning->setVisible(shown);
}

std::vector<std::unique_ptr<TMenuBarListEntry>> gTMenuBarList;
std::vector<StatusMenuSections::Macro> gMenuMacros;
} // namespace

void StatusItemController::setMacroIcon(QAction* action, int32_t index, bool group)
{
    if (!mIncludeIcons || index < 0 || size_t(index) >= gMenuMacros.size())
        return;
    const int32_t source = gMenuMacros[size_t(index)].source;
    if (source < 0 || size_t(source) >= gTMenuBarList.size())
        return;
    const TMenuBarListEntry& entry = *gTMenuBarList[size_t(source)];
    if (std::optional<QImage> image =
            StatusMenuItemIcon::Image(group ? entry.GetGroupIcon() : entry.GetIcon(), StatusMenuItemIcon::kPoints))
        action->setIcon(QIcon(QPixmap::fromImage(*image)));
}

void StatusItemController::SetCommands(StatusMenuCommands commands)
{
    Commands() = std::move(commands);
}

std::unique_ptr<StatusItemController> StatusItemController::Create()
{
    QVResult<QVMenuLoader::Built> built = QVMenuLoader::Load(QStringLiteral("StatusItem"));
    if (!built || built->menus.empty())
    {
        QVLog("always", "failed to load StatusItem nib");
        return nullptr;
    }
    return std::unique_ptr<StatusItemController>(new StatusItemController(std::move(*built)));
}

StatusItemController::StatusItemController(QVMenuLoader::Built built)
    : mAnimation([this](int32_t frame) { showFrame(frame); }, [this] { return frameCount(); })
{
    QVMenu* statusMenu = built.menus.front();
    mStatusMenu = statusMenu;
    for (size_t index = 1; index < built.menus.size(); ++index)
        delete built.menus[index];
    // Items are enabled as the menu is built, not by the responder chain.
    for (QVMenu* menu : built.menusById)
        menu->setAutoenablesItems(false);
    statusMenu->setAutoenablesItems(false);
    connect(mStatusMenu, &QMenu::aboutToShow, this, [this] {
        mMenuIsOpen = true;
        mCancelMenuHasBeenPopulated = false;
        menuNeedsUpdate(mStatusMenu);
    });
    connect(mStatusMenu, &QMenu::aboutToHide, this, [this] { mMenuIsOpen = false; });
    // Every item of the layout acts on the controller.
    std::function<void(QVMenu*)> target = [&](QVMenu* menu) {
        for (QVMenuItem* item : menu->items())
        {
            item->setTarget(this);
            if (QVMenu* submenu = item->submenu())
                target(submenu);
        }
    };
    target(statusMenu);

    const auto tagged = [](QVMenu* menu, int64_t tag) -> QVMenuItem* {
        QVMenuItem* item = menu ? menu->itemWithTag(tag) : nullptr;
        QVAssertMessage(item, "baseItem");
        return item;
    };
    const auto bound = [statusMenu](const char* action) -> QVMenuItem* {
        std::function<QVMenuItem*(QVMenu*)> find = [&](QVMenu* menu) -> QVMenuItem* {
            for (QVMenuItem* item : menu->items())
            {
                if (item->action() == action)
                    return item;
                if (item->submenu())
                    if (QVMenuItem* found = find(item->submenu()))
                        return found;
            }
            return nullptr;
        };
        QVMenuItem* item = find(statusMenu);
        QVAssertMessage(item, action);
        return item;
    };
    const auto warning = [&](int64_t tag, QVIconRegistry icon) -> QAction* {
        QVMenuItem* item = tagged(statusMenu, tag);
        item->setData(int32_t(icon));
        item->setVisible(false);
        return item;
    };
    mAccessibilityWarning = warning(-87, QVIconRegistry::kAlertCaution);
    mSecureInputWarning = warning(-84, QVIconRegistry::kAlertCaution);
    mSecureInputTitleFormat = mSecureInputWarning->text();
    mScreenRecordingWarning = warning(-82, QVIconRegistry::kAlertCaution);
    mTranslocationWarning = warning(-83, QVIconRegistry::kAlertCaution);
    mNewVersion = warning(-85, QVIconRegistry::kAlertNote);
    mNewVersionTitleFormat = mNewVersion->text();
    mWarningSeparator = built.itemsById.value(QStringLiteral("warningSeparator"));
    mWarningSeparator->setVisible(false);
    mMacroStart = tagged(statusMenu, -11);
    mMacroStart->setVisible(false);
    mMacroEnd = tagged(statusMenu, -12);

    mPasteItem = tagged(statusMenu, -86);
    mPasteMenu = built.menusById.value(QStringLiteral("pasteMenu"));
    connect(mPasteMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(mPasteMenu); });
    QVMenu* cancelMenu = built.menusById.value(QStringLiteral("cancelMenu"));
    mCancelMenu = cancelMenu;
    connect(mCancelMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(mCancelMenu); });
    mCancelAll = tagged(cancelMenu, 1);
    mCancelSeparator = tagged(cancelMenu, 2);

    mStartDebugging = bound("doStartDebugging:");
    mStopDebugging = bound("doStopDebugging:");
    mShowActiveGroups = bound("doShowActiveMacroGroups:");
    mHideActiveGroups = bound("doHideActiveMacroGroups:");
    mApplicationsSeparator = tagged(statusMenu, -39);
    mApplicationsTitle = tagged(statusMenu, -30);
    // The section's items are indented: menus on the bus have no indent level.
    int64_t applicationsTag = -31;
    for (QPointer<QMenu>* menu : {&mRecentMenu, &mRunningMenu, &mApplicationsMenu, &mUtilitiesMenu})
    {
        QVMenuItem* item = tagged(statusMenu, applicationsTag--);
        item->setText(kIndent + item->text());
        mApplicationsItems.push_back(item);
        *menu = item->submenu();
        QMenu* submenu = *menu;
        connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { menuNeedsUpdate(submenu); });
    }
    mClearRecent = bound("doClearRecentApplications:");
    mApplicationsPalette = tagged(statusMenu, -38);
    mApplicationsPaletteTitle = mApplicationsPalette->text();
    mApplicationsPalette->setCheckable(true);

    mAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (!mAvailable)
        QVLog("always", "The status menu is not available on this system: no status notifier host or system tray");
    mStatusItem = new QSystemTrayIcon(this);
    mStatusItem->setToolTip(QStringLiteral("Quavrel Engine"));
    mStatusItem->setContextMenu(mStatusMenu);
    mAnimation.ShowResting();
    mStatusItem->show();
}

void StatusItemController::doAccessibilityRequired(QObject*)
{
    AssistiveDevices::ShowModalAlert();
}

void StatusItemController::doSecureInputEnabled(QObject*)
{
    SecureInputMode::ShowModalAlert(mSecureInputWho);
}

void StatusItemController::doScreenRecordingDisabled(QObject*)
{
    ScreenRecording::ShowModalAlert();
}

void StatusItemController::doTranslocationEnabled(QObject*)
{
    QVAppTranslocate::ShowModalAlert();
}

void StatusItemController::doNewVersionAvailable(QObject*)
{
    ApplicationURLs::LaunchEditor();
}

void StatusItemController::doLaunchQuavrel(QObject*)
{
    ApplicationURLs::LaunchEditor();
}

void StatusItemController::doQuitEngine(QObject*)
{
    if (Commands().quitEngine)
        Commands().quitEngine();
    else
        QCoreApplication::quit();
}

void StatusItemController::doCancelAllMacros(QObject*)
{
    HExecuteActionListManager::CancelAllExecution();
}

void StatusItemController::doStartDebugging(QObject*)
{
    // Of the four modifiers exactly Shift and Option open the clipboard flavours instead.
    if (Modifiers::CocoaModifiersOnly(HeldModifiers(), kShift | kOption) && Commands().showClipboardFlavours)
        Commands().showClipboardFlavours();
    else if (Commands().startDebugging)
        Commands().startDebugging();
}

void StatusItemController::doStopDebugging(QObject*)
{
    if (Commands().stopDebugging)
        Commands().stopDebugging();
}

void StatusItemController::doShowActiveMacroGroups(QObject*)
{
    if (Commands().showActiveGroupsPalette)
        Commands().showActiveGroupsPalette();
}

void StatusItemController::doHideActiveMacroGroups(QObject*)
{
    if (Commands().hideActiveGroupsPalette)
        Commands().hideActiveGroupsPalette();
}

void StatusItemController::doClearRecentApplications(QObject*)
{
    XRecentApplicationsList::ClearRecentlyQuitApplications();
}

void StatusItemController::doShowApplicationsPalette(QObject*)
{
    const bool show = !QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID);
    QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, show);
    QVLog("ApplicationsPalette", "State Menu changed Applications Palette to %d", show ? 1 : 0);
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_ShowApplicationsPaletteChanged"),
        QVariantMap{{QStringLiteral("Show"), show}, {QStringLiteral("From"), QStringLiteral("StatusMenu")}}, true);
}

StatusItemController::~StatusItemController()
{
    stop();
    delete mStatusMenu.data();
}

void StatusItemController::stop()
{
    mAnimation.Stop();
    if (mStatusItem)
    {
        mStatusItem->hide();
        delete mStatusItem.data();
    }
}

int32_t StatusItemController::frameCount()
{
    if (mMenuIcons.empty())
        mMenuIcons = StatusMenuIcon::CurrentIcons();
    return int32_t(mMenuIcons.size());
}

void StatusItemController::showFrame(int32_t frame)
{
    QVLog("StatusIcon", "statusIconForIndex %d", frame);
    if (frame != StatusIconAnimation::kEnvelope && frame >= frameCount())
        return;
    mShownFrame = frame;
    if (!mStatusItem)
        return;
    QImage image;
    bool isTemplate = false;
    if (frame == StatusIconAnimation::kEnvelope)
    {
        // A plain envelope: a frame with its flap, in the panel's colour.
        image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1.2));
        painter.drawRect(QRectF(1.5, 3.5, 13, 9));
        painter.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        painter.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
        isTemplate = true;
    }
    else
    {
        image = mMenuIcons[size_t(frame)].image;
        isTemplate = mMenuIcons[size_t(frame)].isTemplate;
    }
    if (isTemplate)
        image = StatusMenuIcon::Tinted(image, QApplication::palette().color(QPalette::WindowText));
    mStatusItem->setIcon(QIcon(QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
}

void StatusItemController::iconSetChanged()
{
    mMenuIcons.clear();
    mAnimation.ShowResting();
}

bool StatusItemController::showMenu()
{
    if (!mAvailable || !mStatusMenu)
        return false;
    mStatusMenu->popup(QCursor::pos());
    return true;
}

void StatusItemController::menuNeedsUpdate(QMenu* menu)
{
    if (menu == mStatusMenu)
    {
        if (Modifiers::CocoaModifiersHave(HeldModifiers(), kShift | kControl | kOption, 0))
            HExecuteActionListManager::CancelAllExecution();
        mainMenuNeedsUpdate();
    }
    else if (menu == mPasteMenu)
        pasteMenuNeedsUpdate();
    else if (menu == mCancelMenu)
        cancelMenuNeedsUpdate();
    else if (menu == mRecentMenu)
        fillMenuWithApps(menu, CopyAllApplications::kRecent);
    else if (menu == mRunningMenu)
        fillMenuWithApps(menu, CopyAllApplications::kRunning);
    else if (menu == mApplicationsMenu)
        fillMenuWithApps(menu, CopyAllApplications::kApplications);
    else if (menu == mUtilitiesMenu)
        fillMenuWithApps(menu, CopyAllApplications::kUtilities);
}

QMenu* StatusItemController::applicationsMenu(long kind) const
{
    switch (kind)
    {
    case CopyAllApplications::kRecent:
        return mRecentMenu;
    case CopyAllApplications::kRunning:
        return mRunningMenu;
    case CopyAllApplications::kApplications:
        return mApplicationsMenu;
    case CopyAllApplications::kUtilities:
        return mUtilitiesMenu;
    default:
        return nullptr;
    }
}

void StatusItemController::fillMenuWithApps(QMenu* menu, long kind)
{
    const bool include = QVPreferences::Get(QVPreferences::kStatusMenuIncludeApplicationsID);
    if (include)
    {
        XApplicationList applications;
        CopyAllApplications::CopyApplications(kind, applications, XApplicationList(), XApplicationList());
        applications.SortAlphabetically();
        for (QAction* action : menu->actions())
            if (auto* item = qobject_cast<QVMenuItem*>(action); !item || item->tag() != kFixedItemTag)
                delete action;
        QAction* fixed = menu->actions().value(0, nullptr);
        for (size_t index = 0; index < applications.Count(); ++index)
        {
            const XApplicationIdentifier& application = applications.At(index);
            auto* action = new QAction(StatusMenuSections::LiteralTitle(application.GetName()), menu);
            if (std::optional<QImage> image = StatusMenuItemIcon::Image(application.GetXIcon(), StatusMenuItemIcon::kPoints))
                action->setIcon(QIcon(QPixmap::fromImage(*image)));
            if (kind == CopyAllApplications::kRecent)
                connect(action, &QAction::triggered, this,
                        [this, application] { doLaunchRecentApplication(application); });
            else
            {
                const std::optional<QString> path = application.ComparablePath();
                connect(action, &QAction::triggered, this, [this, path] { doLaunchApplication(path); });
            }
            menu->insertAction(fixed, action);
        }
    }
    if (menu == mRecentMenu)
        mClearRecent->setEnabled(!XRecentApplicationsList::Paths().isEmpty());
    for (QAction* item : mApplicationsItems)
        if (item->menu() == menu)
            item->setVisible(include);
}

void StatusItemController::doLaunchApplication(const std::optional<QString>& path)
{
    QVAssertMessage(path, "representedObject");
    if (!path)
        return;
    if (const QVResult<void> launched = Platform::XDesktop::Current().LaunchApplication(*path); !launched)
        QVLog("always", "Could not open %@: %@", *path, launched.error());
}

void StatusItemController::doLaunchRecentApplication(const XApplicationIdentifier& application)
{
    // Option alone takes the application off the list instead.
    if (Modifiers::CocoaModifiersMeanEdit(HeldModifiers()))
        XRecentApplicationsList::RemoveRecentlyQuitApplication(application);
    else
        doLaunchApplication(application.ComparablePath());
}

void StatusItemController::addRows(QMenu* menu, QAction* before, const std::vector<StatusMenuSections::Row>& rows,
                                   bool macros)
{
    using StatusMenuSections::Row;
    for (const Row& row : rows)
    {
        QAction* action = nullptr;
        switch (row.kind)
        {
        case Row::kSeparator:
            action = new QAction(menu);
            action->setSeparator(true);
            break;
        case Row::kGroupHeader:
            action = new QAction(StatusMenuSections::LiteralTitle(row.title), menu);
            action->setEnabled(false);
            if (macros)
                setMacroIcon(action, row.tag, true);
            break;
        case Row::kGroupSubmenu: {
            auto* submenu = new QMenu(StatusMenuSections::LiteralTitle(row.title), menu);
            addRows(submenu, nullptr, row.children, macros);
            action = submenu->menuAction();
            if (macros)
                setMacroIcon(action, row.tag, true);
            break;
        }
        case Row::kItem: {
            // Indentation shows as leading spaces: menus on the bus have no indent level.
            const QString indent(row.indent * 3, QLatin1Char(' '));
            action = new QAction(indent + StatusMenuSections::LiteralTitle(row.title), menu);
            action->setEnabled(row.enabled);
            if (row.checked)
            {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!row.children.empty())
            {
                // The other ways to place a clipboard: the bus menu has no alternates.
                auto* submenu = new QMenu(menu);
                QAction* primary = submenu->addAction(StatusMenuSections::LiteralTitle(row.title));
                const QString md5 = row.represented;
                const int32_t tag = row.tag;
                connect(primary, &QAction::triggered, this, [this, md5, tag] { doPastePrevious(md5, tag); });
                addRows(submenu, nullptr, row.children, false);
                action->setMenu(submenu);
            }
            else if (macros && row.tag >= 0)
            {
                const int32_t index = row.tag;
                if (row.edit)
                    connect(action, &QAction::triggered, this, [this, index] { doEditItem(index); });
                else
                {
                    setMacroIcon(action, index, false);
                    connect(action, &QAction::triggered, this, [this, index] { doTriggerItem(index); });
                }
            }
            else if (!macros && !row.represented.isEmpty())
            {
                const QString md5 = row.represented;
                const int32_t tag = row.tag;
                connect(action, &QAction::triggered, this, [this, md5, tag] { doPastePrevious(md5, tag); });
            }
            break;
        }
        }
        menu->insertAction(before, action);
        if (menu == mStatusMenu)
            mMacroActions.push_back(action);
    }
}

void StatusItemController::mainMenuNeedsUpdate()
{
    const int32_t displayType = StatusMenuSections::DisplayTypeFromName(
        QVPreferences::Get(QVPreferences::kStatusMenuDisplayType2ID));
    gTMenuBarList.clear();
    gMenuMacros.clear();
    if (TStatusMenuTriggerManager* manager = TStatusMenuTriggerManager::GetManager())
        manager->GetTMenuBarList(gTMenuBarList);
    for (size_t index = 0; index < gTMenuBarList.size(); ++index)
    {
        const TMenuBarListEntry& entry = *gTMenuBarList[index];
        gMenuMacros.push_back({entry.GetName(), entry.GetGroupName(), entry.GetSerialNumber(),
                               entry.GetKeyEquivalent(), MacroMarks::GetMarked(entry.GetMacroUID()),
                               int32_t(index)});
    }
    StatusMenuSections::Sort(gMenuMacros, displayType);

    warningsNeedUpdate();
    mPasteItem->setVisible(QVPreferences::Get(QVPreferences::kStatusMenuIncludePasteID));
    const bool debugging = Commands().isDebugging && Commands().isDebugging();
    mStartDebugging->setVisible(Commands().startDebugging && !debugging);
    mStopDebugging->setVisible(Commands().stopDebugging && debugging);
    const bool groupsShown = Commands().activeGroupsPaletteVisible && Commands().activeGroupsPaletteVisible();
    mShowActiveGroups->setVisible(Commands().showActiveGroupsPalette && !groupsShown);
    mHideActiveGroups->setVisible(Commands().hideActiveGroupsPalette && groupsShown);
    const bool applications = QVPreferences::Get(QVPreferences::kStatusMenuIncludeApplicationsID);
    mApplicationsSeparator->setVisible(applications);
    mApplicationsTitle->setVisible(applications);
    for (QAction* item : mApplicationsItems)
        item->setVisible(applications);
    // A panel may read the recent submenu's fixed items without opening it.
    mClearRecent->setEnabled(!XRecentApplicationsList::Paths().isEmpty());
    mApplicationsPalette->setText((applications ? kIndent : QString()) + mApplicationsPaletteTitle);
    mApplicationsPalette->setChecked(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));

    for (QAction* action : mMacroActions)
    {
        // A group's submenu belongs to the main menu and owns its own item: the submenu goes.
        QMenu* submenu = action->menu();
        if (submenu && submenu->menuAction() == action)
            delete submenu;
        else
            delete action;
    }
    mMacroActions.clear();
    const bool editMode = Modifiers::CocoaModifiersMeanEdit(HeldModifiers());
    mIncludeIcons = QVPreferences::Get(QVPreferences::kStatusMenuIncludeIconsID);
    addRows(mStatusMenu, mMacroEnd,
            StatusMenuSections::MacroRows(gMenuMacros, displayType, editMode, qvr::localized(QStringLiteral("StatusMenuEmptyItem"))),
            true);
    mMacroEnd->setVisible(true);
}

void StatusItemController::warningsNeedUpdate()
{
    ShowWarning(mAccessibilityWarning, !AssistiveDevices::Enabled());
    const bool secureInput = SecureInputMode::Enabled();
    mSecureInputWho = secureInput ? SecureInputMode::Who().value_or(QString()) : QString();
    mSecureInputWarning->setText(
        StatusMenuSections::LiteralTitle(StatusMenuSections::SecureInputTitle(mSecureInputTitleFormat, mSecureInputWho)));
    ShowWarning(mSecureInputWarning, secureInput);
    ShowWarning(mScreenRecordingWarning, !ScreenRecording::Enabled(kScreenRecordingTest));
    ShowWarning(mTranslocationWarning, QVAppTranslocate::IsProbablyTranslocated());
    // The version is whatever the update check stored: shown as text, never as a mnemonic.
    const QString newVersion = QVPreferences::Get(QVPreferences::kReportNewVersionID);
    mNewVersion->setText(StatusMenuSections::LiteralTitle(QVFormat(mNewVersionTitleFormat, newVersion)));
    ShowWarning(mNewVersion, !newVersion.isEmpty());
    mWarningSeparator->setVisible(mAccessibilityWarning->isVisible() || secureInput ||
                                  mScreenRecordingWarning->isVisible() || mTranslocationWarning->isVisible() ||
                                  mNewVersion->isVisible());
}

void StatusItemController::pasteMenuNeedsUpdate()
{
    // The other forms' submenus belong to the paste menu, not to their items.
    for (QAction* action : mPasteMenu->actions())
        delete action->menu();
    mPasteMenu->clear();
    std::vector<StatusMenuSections::Clipboard> history;
    int64_t pasteCount = 30;
    {
        uint32_t count = 30;
        QVPreferences::Get(QVPreferences::kStatusMenuPasteCountID, &count, 30);
        pasteCount = count;
    }
    const int limit = XClipboardHistory::GetMaxClipboardHistory();
    const int count = XClipboardHistory::Count();
    for (int index = 0; index < count; ++index)
    {
        const std::shared_ptr<XClipboardDataSet> set = XClipboardHistory::Get(index);
        if (!set)
            continue;
        history.push_back({set->PlainText(), set->IsTransient(), set->IsConcealed(), set->GetMD5NSString()});
    }
    addRows(mPasteMenu, nullptr,
            StatusMenuSections::PasteRows(history, limit, pasteCount, qvr::localized(QStringLiteral("hkClipboardHistorySwitcher"))),
            false);
}

void StatusItemController::cancelMenuNeedsUpdate()
{
    mCancelMenuHasBeenPopulated = true;
    const std::vector<HExecutionEntry> running = HExecuteActionListManager::ExecutingList(kSortByName);
    mCancelAll->setEnabled(!running.empty() || HExecuteActionListManager::IsExecuting());
    mCancelSeparator->setVisible(!running.empty());
    StatusMenuSections::MergeSorted<HExecutionEntry>(
        mCancelEntries, running, [](const HExecutionEntry& a, const HExecutionEntry& b) { return a.Compare(b); },
        [this](size_t index) {
            const QList<QAction*> actions = mCancelMenu->actions();
            delete actions.at(qsizetype(index) + 2);
        },
        [this, &running](size_t index, size_t wanted) {
            const HExecutionEntry& entry = running[wanted];
            auto* action = new QAction(StatusMenuSections::LiteralTitle(entry.name), mCancelMenu);
            const QUuid group = entry.executionGroup;
            connect(action, &QAction::triggered, this, [group] { HExecuteActionListManager::CancelExecutionGroup(group); });
            const QList<QAction*> actions = mCancelMenu->actions();
            const qsizetype at = qsizetype(index) + 2;
            mCancelMenu->insertAction(at < actions.size() ? actions.at(at) : nullptr, action);
        });
}

void StatusItemController::updateCancelMenu()
{
    if (mMenuIsOpen && mCancelMenuHasBeenPopulated)
        cancelMenuNeedsUpdate();
}

void StatusItemController::doTriggerItem(int32_t index)
{
    if (index < 0 || size_t(index) >= gMenuMacros.size())
        return;
    const uint64_t flags = HeldModifiers();
    const uint32_t serial = gMenuMacros[size_t(index)].serialNumber;
    if (Modifiers::CocoaModifiersMeanEdit(flags))
    {
        doEditItem(index);
        return;
    }
    Platform::Clock::Get().After(kDeferredItemDelay, [serial, flags] {
        TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(serial);
        QVAssertMessage(trigger, "pTrigger");
        if (trigger)
            trigger->DoTriggerFire(ModifierGlyphs(flags));
    });
}

void StatusItemController::doEditItem(int32_t index)
{
    if (index < 0 || size_t(index) >= gMenuMacros.size())
        return;
    const uint32_t serial = gMenuMacros[size_t(index)].serialNumber;
    Platform::Clock::Get().After(kDeferredItemDelay, [serial] {
        TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(serial);
        QVAssertMessage(trigger, "pTrigger");
        if (!trigger)
            return;
        MMacro* macro = trigger->GetMacro() ? trigger->GetMacro()->GetAsMacro() : nullptr;
        QVAssertMessage(macro, "macro");
        if (macro)
            macro->Edit(0);
    });
}

void StatusItemController::doPastePrevious(const QString& md5, int32_t tag)
{
    const int count = XClipboardHistory::Count();
    for (int index = 0; index < count; ++index)
    {
        const std::shared_ptr<XClipboardDataSet> set = XClipboardHistory::Get(index);
        if (!set || set->GetMD5NSString() != md5)
            continue;
        if (tag & StatusMenuSections::kPasteTagPlain)
        {
            const std::optional<QString> text = set->PlainText();
            if (!text)
                return;
            XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*text), false);
        }
        else
            XClipboardHistory::PlaceInClipboard(set, false);
        if (tag & StatusMenuSections::kPasteTagPaste)
            Platform::Clock::Get().After(kPasteDelay, [] {
                UCGRemoteControl::SimulateCommandKey(ApplicationTarget(), QUuid(), u'v', 0);
            });
        return;
    }
}
