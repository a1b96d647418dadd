// The delegate's half of the main menu: its commands, which items are enabled, marked or hidden,
// and the submenus refilled as they open.
#include "App/QVAppDelegate.h"

#include <QApplication>
#include <QMenuBar>
#include <QSet>

#include "EditorKit/EditorCommands.h"
#include "App/QVAboutController.h"
#include "App/QVEngineControl.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/QVSelector.h"
#include "MFramework/GestureMonitor.h"
#include "Macros/MMacroSharing.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
constexpr int64_t kFixedItemTag = 99;

const QVPreferences::PreferenceID kAutomaticCompletionID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                         QStringLiteral("AutomaticCompletion")};
const QVPreferences::PreferenceID kEvaluateConditionResultsID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                              QStringLiteral("EvaluateConditionResults")};

QHash<QString, std::function<void(QVMenu*)>>& SubmenuFillers()
{
    static QHash<QString, std::function<void(QVMenu*)>> fillers;
    return fillers;
}

std::function<bool()>& EngineRunsOverride()
{
    static std::function<bool()> answer;
    return answer;
}

// Submenus refilled each time they open: their generated items go, the fixed ones stay.
const QStringList kRefilledKeepingFixed = {QStringLiteral("insertTokenMenu"), QStringLiteral("insertFunctionMenu"),
                                           QStringLiteral("insertVariableMenu"), QStringLiteral("selectMacroMenu")};
// Emptied completely before each refill.
const QStringList kRefilledCompletely = {QStringLiteral("shareMenu"), QStringLiteral("revertMenu")};
const QString kDateFieldMenu = QStringLiteral("insertICUDateFieldMenu");

// The commands other parts of the editor carry out (EditorCommands).
const QSet<QByteArray> kHookedActions = {
    "showPreferencesWindow:", "startTutorial:",        "showWelcomeWindow:",      "showAssistanceWindow:",
    "showFeedback:",          "openIconChooser:",      "showMouseDisplay:",       "showMacroInspector:",
    "openLibraryWindow:",     "openValueInspectorWindow:", "importToLibrary:",    "newEditorWindow:",
    "importMacros:",          "importMacrosDisabled:", "importActions:",          "startSharing:",
    "revealSharedFile:",      "doRevertMenuItem:",     "doStartEditAction:",      "doStopEditAction:",
    "doInsertTokenTextMenuItem:", "doInsertICUDateField:", "doInsertFunctionTextMenuItem:",
    "doInsertVariableTextMenuItem:", "lintActionEditors:", "checkNoDuplicateActionUIDs:"};

void RemoveGeneratedItems(QVMenu* menu)
{
    for (QVMenuItem* item : menu->items())
        if (item->tag() != kFixedItemTag)
            menu->removeItem(item);
}

bool IsEditorWindowKey()
{
    QVWindow* front = MacrosWindowInterface::ShownWindow();
    return front && qvr::qvr_isKeyWindow(front);
}

QString RepresentedText(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    return item ? item->representedObject().toString() : QString();
}
class AppDelegateMenuDelegate : public QVMenuDelegate
{
public:
    explicit AppDelegateMenuDelegate(QVAppDelegate* delegate) : mDelegate(delegate) {}
    void menuNeedsUpdate(QVMenu* menu) override { mDelegate->menuNeedsUpdate(menu); }

private:
    QVAppDelegate* mDelegate;
};
} // namespace

void QVAppDelegate::SetSubmenuFiller(const QString& menuID, std::function<void(QVMenu* menu)> filler)
{
    if (filler)
        SubmenuFillers().insert(menuID, std::move(filler));
    else
        SubmenuFillers().remove(menuID);
}

void QVAppDelegate::SetEngineRunsForTesting(std::function<bool()> answer)
{
    EngineRunsOverride() = std::move(answer);
}

bool QVAppDelegate::EngineRuns()
{
    if (EngineRunsOverride())
        return EngineRunsOverride()();
    return !QVEngineControl::RunningEngines().empty();
}

void QVAppDelegate::RunHook(const char* action, QObject* sender)
{
    const EditorCommands::Command* command = EditorCommands::Find(QByteArray(action));
    if (!command)
    {
        QVLog("always", "%s is not available on this system yet", action);
        return;
    }
    // A copy: the command may install commands anew while it runs.
    const auto perform = command->perform;
    perform(qobject_cast<QVMenuItem*>(sender));
}

const std::vector<QVMenu*>& QVAppDelegate::mainMenus()
{
    if (mMainMenus.empty() && qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QVResult<QVMenuLoader::Built> built = QVMenuLoader::Load(QStringLiteral("MainMenu"));
        if (!built)
        {
            QVLog("always", "The main menu could not be built: %@", built.error());
            return mMainMenus;
        }
        mMainMenus = built->menus;
        mMainMenusByID = built->menusById;
        mMenuDelegate = std::make_shared<AppDelegateMenuDelegate>(this);
        for (auto it = mMainMenusByID.cbegin(); it != mMainMenusByID.cend(); ++it)
            it.value()->setDelegate(mMenuDelegate.get());
    }
    return mMainMenus;
}

QVMenu* QVAppDelegate::mainMenuNamed(const QString& id)
{
    mainMenus();
    return mMainMenusByID.value(id);
}

QMenuBar* QVAppDelegate::newMenuBar()
{
    if (mainMenus().empty())
        return nullptr;
    auto* bar = new QMenuBar;
    bar->setNativeMenuBar(false);
    bar->setAccessibleName(QStringLiteral("Main Menu"));
    for (QVMenu* menu : mMainMenus)
        bar->addMenu(menu);
    return bar;
}

void QVAppDelegate::menuNeedsUpdate(QVMenu* menu)
{
    const QString id = mMainMenusByID.key(menu);
    if (id.isEmpty())
        return;
    if (id == QLatin1String("applicationMenu"))
    {
        mEngineRunsWhileOpening = EngineRuns();
        // Forgotten once this opening has been handled.
        QMetaObject::invokeMethod(this, [this] { mEngineRunsWhileOpening.reset(); }, Qt::QueuedConnection);
        return;
    }
    const auto filler = SubmenuFillers().constFind(id);
    if (id == kDateFieldMenu)
    {
        // Built once per process.
        if (mDateFieldsFilled || filler == SubmenuFillers().constEnd())
            return;
        mDateFieldsFilled = true;
        RemoveGeneratedItems(menu);
        (*filler)(menu);
        return;
    }
    if (kRefilledCompletely.contains(id))
        menu->clear();
    else if (kRefilledKeepingFixed.contains(id))
        RemoveGeneratedItems(menu);
    else
        return;
    if (filler != SubmenuFillers().constEnd())
        (*filler)(menu);
}

bool QVAppDelegate::validateMenuItem(QObject* menuItem)
{
    // Taken as a plain object: the header names the item's class without its definition.
    auto* item = qobject_cast<QVMenuItem*>(menuItem);
    if (!item)
        return true;
    const QByteArray action = item->action();
    const EditorCommands::Command* hook = EditorCommands::Find(action);
    const auto setChecked = [item](bool on) { item->setState(on ? QVMenuItem::OnState : QVMenuItem::OffState); };
    if (bool enabled = false; MacrosWindowUndo::ValidateMenuItem(item, enabled))
        return enabled;
    if (action == "showAboutWindow:")
        return !QVAboutController::isAboutWindowFront();
    if (action == "openMainWindow:")
        return !IsEditorWindowKey();
    if (action == "quitEngine:" || action == "launchEngine:")
    {
        const bool runs = mEngineRunsWhileOpening ? *mEngineRunsWhileOpening : EngineRuns();
        const bool quit = action == "quitEngine:";
        item->setVisible(quit == runs);
        return quit == runs;
    }
    if (action == "toggleAutomaticCompletion:")
    {
        setChecked(QVPreferences::GetBoolean(kAutomaticCompletionID, false));
        return true;
    }
    if (action == "toggleEvaluateConditionResults:")
    {
        setChecked(QVPreferences::GetBoolean(kEvaluateConditionResultsID, true));
        return true;
    }
    if (action == "toggleDarkMode:")
    {
        setChecked(QVAppearance::IsDarkMode());
        return true;
    }
    if (action == "practiceGestures:")
    {
        setChecked(GestureMonitor::EditorIsMonitoring());
        return true;
    }
    if (action == "stopSharing:")
        return MMacroSharing::IsSharingOn();
    if (action == "startSharing:")
        return !MMacroSharing::IsSharingOn() && hook != nullptr;
    if (action == "revealSharedFile:")
        return MMacroSharing::IsSharingOn() && hook != nullptr;
    if (hook)
    {
        if (hook->checked)
            setChecked(hook->checked());
        return !hook->enabled || hook->enabled(item);
    }
    // A command carried out elsewhere with nothing installed for it yet is disabled; the rest
    // are the delegate's own.
    return !kHookedActions.contains(action);
}

void QVAppDelegate::macrosUndo(QObject*)
{
    // A shortcut reaches here without the menu having been validated.
    if (MacrosWindowUndo::CanUndo())
        MacrosWindowUndo::Undo();
}

void QVAppDelegate::macrosRedo(QObject*)
{
    if (MacrosWindowUndo::CanRedo())
        MacrosWindowUndo::Redo();
}

void QVAppDelegate::openMainWindow(QObject*)
{
    if (QVWindow* window = MacrosWindowInterface::ShownWindow())
        window->makeKeyAndOrderFront(nullptr);
}

void QVAppDelegate::showAboutWindow(QObject*)
{
    QVAboutController::showAboutWindow();
}

void QVAppDelegate::showSupport(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("SupportURL"));
}

void QVAppDelegate::launchEngine(QObject*)
{
    QVEngineControl::LaunchEngine();
}

void QVAppDelegate::quitEngine(QObject*)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_QuitEngine"));
}

void QVAppDelegate::checkForUpdate(QObject*)
{
    // The engine answers the check: one it had to launch gets a second to start, on the clock
    // rather than by holding up the editor.
    if (!EngineRuns())
    {
        QVEngineControl::LaunchEngine();
        Platform::Clock::Get().After(kUpdateCheckLaunchWait,
                                     [] { XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck")); });
        return;
    }
    XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
}

void QVAppDelegate::showActiveMacroGroups(QObject*)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ShowActiveMacroGroups"));
}

void QVAppDelegate::toggleAutomaticCompletion(QObject*)
{
    QVPreferences::SetBoolean(kAutomaticCompletionID, !QVPreferences::GetBoolean(kAutomaticCompletionID, false));
}

void QVAppDelegate::toggleEvaluateConditionResults(QObject*)
{
    QVPreferences::SetBoolean(kEvaluateConditionResultsID,
                              !QVPreferences::GetBoolean(kEvaluateConditionResultsID, true));
}

void QVAppDelegate::toggleDarkMode(QObject*)
{
    QVAppearance::ToggleDarkModePreference(QStringLiteral("EditorMenu"));
}

void QVAppDelegate::practiceGestures(QObject*)
{
    GestureMonitor::StartMonitoring();
}

void QVAppDelegate::stopSharing(QObject*)
{
    // Sharing follows the editor preference that names the sync file; its monitor hears of the
    // change through QV_StopSharing.
    QVPreferences::Remove(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                      QStringLiteral("MacroSharingFile")});
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopSharing"));
}

void QVAppDelegate::doHelpInsertToken(QObject* sender)
{
    QVOpen::OpenWikiLinkURL(QStringLiteral("token"), RepresentedText(sender));
}

void QVAppDelegate::doHelpInsertFunction(QObject* sender)
{
    QVOpen::OpenWikiLinkURL(QStringLiteral("function"), RepresentedText(sender));
}

void QVAppDelegate::openLogs(QObject*)
{
    QVOpen::LogsFolder();
}

void QVAppDelegate::openPreferencesFolder(QObject*)
{
    QVOpen::PreferencesFolder();
}

void QVAppDelegate::openLicenses(QObject*)
{
    QVOpen::LicensesFolder();
}

void QVAppDelegate::openQuavrelWebPage(QObject*)
{
    QVOpen::ApplicationWebSite();
}

void QVAppDelegate::openOnlineDocumentation(QObject*)
{
    QVOpen::OnlineDocumentation();
}

void QVAppDelegate::openOnlineQuickStart(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("QuickStartURL"));
}

void QVAppDelegate::openTollmereWebSite(QObject*)
{
    QVOpen::TollmereWebSite();
}

void QVAppDelegate::openRegularExpressionReference(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("RegularExpressionReferenceURL"));
}

void QVAppDelegate::openICUDateTimeReference(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("ICUDateTimeReferenceURL"));
}

void QVAppDelegate::openRegularExpressionPropertiesReference(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("RegularExpressionPropertiesReferenceURL"));
}

void QVAppDelegate::openWiki(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("WikiURL"));
}

void QVAppDelegate::openForum(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("ForumURL"));
}

void QVAppDelegate::openFieldGuide(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("FieldGuideURL"));
}

void QVAppDelegate::openStreamDeckReference(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("StreamDeckURL"));
}

void QVAppDelegate::terminate(QObject*)
{
    QCoreApplication::quit();
}
