#include "App/QVEditorHooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QWindow>

#include "Actions/Scripts/QVAppleScript.h"
#include "ActionEditors/AOpenPrefPaneEditor.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/Files/AOpenPrefPane.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorKit/EditorCommands.h"
#include "EditorKit/ErrorAlert.h"
#include "App/QVAppDelegate.h"
#include "EditorKit/YellowAlert.h"
#include "Defines/QVPreferences.h"
#include "ActionEditors/Shared/LintActionEditors.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/ICUDateFields.h"
#include "EditorFields/InsertTokenText.h"
#include "EditorFields/QVVariablesEditor.h"
#include "EditorFields/TokenTextEditor.h"
#include "Feedback/FeedbackInstall.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "MFramework/HTimeSaved.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSharing.h"
#include "Preferences/PreferencesClipboardsController.h"
#include "Prompts/PromptLayoutClasses.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "MacrosWindow/FavoriteActions.h"
#include "MacrosWindow/IntegratedWindow.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Platform.h"
#include "Preferences/QVPreferencesController.h"
#include "ActionEditors/ActionEditorRegistry.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "ConditionEditors/ConditionEditorRegistry.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// The sync file is from a newer version: check for an update, stop sharing, or leave it. Sharing
// stays held back whichever is chosen. It does not block the main loop.
void AlertUserToSharingDisabledBecauseOfNewerVersion()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QVLog("always", "%@: %@", qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningTitle")),
              qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningMessage")));
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(),
                                  qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningTitle")),
                                  QMessageBox::NoButton, nullptr);
    alert->setObjectName(QStringLiteral("SharingNewerVersionAlert"));
    alert->setInformativeText(qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningMessage")));
    QPushButton* update =
        alert->addButton(qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerDefaultButton")),
                         QMessageBox::AcceptRole);
    QPushButton* stop = alert->addButton(qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerStopButton")),
                                         QMessageBox::DestructiveRole);
    alert->addButton(qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerIgnoreButton")),
                     QMessageBox::RejectRole);
    alert->setDefaultButton(update);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    QObject::connect(
        alert, &QMessageBox::buttonClicked, alert,
        [update, stop](QAbstractButton* button) {
            if (button == update)
                XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
            else if (button == stop)
                MMacroSharing::StopSharing();
        },
        Qt::SingleShotConnection);
    alert->show();
}

void FillRevertMenu(QVMenu* menu)
{
    for (const MMacroPreferenceFile::RevertMenuEntry& entry : MMacroPreferenceFile::FillRevertMenu())
    {
        if (entry.separator)
        {
            menu->addItem(QVMenuItem::separatorItem(menu));
            continue;
        }
        QVMenuItem* item = menu->addItemWithTitle(entry.title, "doRevertMenuItem:");
        item->setRepresentedObject(entry.name);
    }
}
// The main menu's Insert submenus fill from the current catalogues as they open; their items
// insert where the user is typing.
void InstallInsertMenus()
{
    const auto separated = [](QVMenu* menu) {
        if (!menu->actions().isEmpty() && !menu->actions().last()->isSeparator())
            menu->addItem(QVMenuItem::separatorItem(menu));
    };
    // No target: the items go up the responder chain to the application delegate's commands.
    QObject* delegate = nullptr;
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertTokenMenu"), [=](QVMenu* menu) {
        separated(menu);
        TokenTextEditor::FillInsertTokenMenu(menu, delegate, "doInsertTokenTextMenuItem:", "doHelpInsertToken:");
    });
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertFunctionMenu"), [=](QVMenu* menu) {
        separated(menu);
        CalculateEditor::FillInsertFunctionMenu(menu, delegate, "doInsertFunctionTextMenuItem:", "doHelpInsertFunction:");
    });
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertVariableMenu"), [=](QVMenu* menu) {
        QVVariablesEditor::FillInsertVariablesMenu(menu, delegate, "doInsertVariableTextMenuItem:");
    });
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertICUDateFieldMenu"), [=](QVMenu* menu) {
        separated(menu);
        ICUDateFields::FillMenu(menu, delegate, "doInsertICUDateField:");
    });
    const auto represented = [](QVMenuItem* item) { return item ? item->representedObject().toString() : QString(); };
    const auto canInsert = [](QVMenuItem*) { return InsertTokenText::Can(); };
    EditorCommands::Set("lintActionEditors:", {[](QVMenuItem*) { LintActionEditors::Lint(); }, {}, {}});
    EditorCommands::Set(
        "doInsertTokenTextMenuItem:",
        {[=](QVMenuItem* item) { InsertTokenText::Insert(represented(item), false); }, canInsert, {}});
    EditorCommands::Set(
        "doInsertICUDateField:",
        {[=](QVMenuItem* item) { InsertTokenText::Insert(represented(item), false); }, canInsert, {}});
    EditorCommands::Set(
        "doInsertFunctionTextMenuItem:",
        {[=](QVMenuItem* item) { InsertTokenText::InsertFunction(represented(item)); }, canInsert, {}});
    EditorCommands::Set("doInsertVariableTextMenuItem:",
                        {[](QVMenuItem* item)
                         {
                             if (item)
                                 InsertTokenText::InsertReplacingIfVariable(item->title());
                         },
                         canInsert,
                         {}});
}
} // namespace

void InstallEditorHooks()
{
    // Script sources are styled by the compile filter; its error answers store no styled text.
    CachedCompiledScripts::SetCompileHook([](int kind, const QString& source) -> std::optional<QByteArray> {
        const std::optional<QByteArray> output = QVAppleScript::archiveObjectByCompiling(
            kind == CachedCompiledScripts::kCachedCompiledJavaScript ? QVAppleScript::Kind::CompileJS
                                                                     : QVAppleScript::Kind::Compile,
            source);
        if (!output)
            return std::nullopt;
        const QVResult<QVariant> value = PlistFromData(*output);
        if (!value || value->typeId() != QMetaType::QByteArray)
            return std::nullopt;
        return value->toByteArray();
    });
    HExecuteActionListManager::InstallExecutorInterface();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
    XNotificationCenter::InstallHooks();
    QVLayoutLoader::InstallToolkitClasses();
    // The editor shows the interface layer's windows too (the pickers by name, the inspector).
    RegisterInterfaceLayoutClasses();
    MacrosWindowController::InstallClasses();
    // A list nested in an editor window passes the wheel on when it cannot scroll further.
    ScrollViewWithScrollWheel::Start();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    ConditionEditorRegistry::InstallConditionEditors();
    ActionEditorRegistry::InstallActionEditors();
    // Each load of the macro file gives the favourite actions afresh.
    FavoriteActions::Install();
    HTimeSaved::SetResortHook(&MacrosWindowInterface::DoResortForMacroStatsChanged);
    // The application menus offer the recently quit applications the editor's own list keeps.
    XRecentApplicationsList::InstallRunningApplicationsHooks();
    // The palette-style buttons and the theme editor's preview find their themes by name.
    ThemedPaletteThemeStandard::InstallThemes();

    MMacroPreferenceFile::EditorHooks hooks;
    hooks.bannerSeen = &YellowAlert::Seen;
    hooks.displayBanner = [](const QString& code, const QString& text, const QString& helpURL,
                             const QString& buttonTitle, std::function<void()> button) {
        YellowAlert::DisplayAlert(code, false, text, helpURL, buttonTitle, std::move(button));
    };
    hooks.macrosSaved = [] {
        if (QVAppDelegate* delegate = QVAppDelegate::appDelegate())
            delegate->macrosSavedClearAppleScriptCaches();
    };
    hooks.isTerminating = [] {
        const QVAppDelegate* delegate = QVAppDelegate::appDelegate();
        return delegate && delegate->isTerminating();
    };
    hooks.revealPath = [](const QString& path) {
        // The folder opens in the user's file manager; the path is one argument, never a command.
        QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("open"), QFileInfo(path).absolutePath()});
    };
    hooks.terminate = [] { QCoreApplication::quit(); };
    hooks.reloadWindows = &MacrosWindowUndo::HandleReloadMacros;
    hooks.sharingNewerVersionAlert = &AlertUserToSharingDisabledBecauseOfNewerVersion;
    hooks.eraseExtraneousSubroutineParameters = &AExecuteSubroutine::EraseAllExtraneousParameters;
    MMacroPreferenceFile::SetEditorHooks(hooks);
    AOpenPrefPane::SetPanePathsSource(&AOpenPrefPaneEditor::prefPanePaths);

    QVAppDelegate::SetSubmenuFiller(QStringLiteral("revertMenu"), &FillRevertMenu);
    InstallInsertMenus();
    EditorCommands::Command revert;
    revert.perform = [](QVMenuItem* sender) {
        if (sender)
            MacrosWindowUndo::RevertToRevision(sender->representedObject().toString());
    };
    EditorCommands::Set("doRevertMenuItem:", revert);
    // The clipboards pane makes the named clipboards that the fields' New… asks for.
    NamedClipboardPopupMenuController::SetNewClipboardHook(&PreferencesClipboardsController::newClipboard);
    EditorCommands::Command preferences;
    preferences.perform = [](QVMenuItem*) { QVPreferencesController::showPreferencesWindow(); };
    EditorCommands::Set("showPreferencesWindow:", preferences);
    InstallFeedback();

    // The logger's alerts become banners (it hops to the main thread first).
    XErrorHandler::SetEditorAlertHook([](const QString& code, const QString& text) {
        if (YellowAlert::Seen(code))
            return;
        QVLog("always", "%@", text);
        YellowAlert::DisplayAlert(code, false, text, QString(), QString(), {});
    });
    // An uncaught exception's warning, as an alert that does not block (any thread may report it).
    XErrorHandler::SetEditorCriticalAlertHook([](const QString& title, const QString& text) {
        Platform::RunOnMainThread([title, text] { ErrorAlert::Critical(nullptr, title, text); });
    });
    // The banner follows the editor windows as they become key.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::focusWindowChanged, application, [](QWindow* focused) {
            const QVWindow* front = MacrosWindowInterface::ShownWindow();
            if (focused && front && front->windowHandle() == focused)
                YellowAlert::EditorWindowActivated();
        });
}
