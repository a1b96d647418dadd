#include "Engine/QVInstallHooks.h"

#include <algorithm>

#include <QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QHash>

#include "Actions/Clipboard/AApplyStyle.h"
#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Actions/Executor/HMacroStats.h"
#include "Actions/Sources/HScreenArea.h"
#include "Actions/Sources/MatchImage.h"

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "ClipboardTransfer/ClipboardSender.h"
#include "Defines/QVPreferences.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/CalculationWorldValues.h"
#include "MFramework/ClipboardTokenFetches.h"
#include "MFramework/DesktopTokens.h"
#include "MFramework/HTimeSaved.h"
#include "MFramework/RemoteTriggerMonitor.h"
#include "MFramework/SystemPowerWatcher.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardHistory.h"
#include "MFramework/XRecentApplicationsList.h"
#include "StatusItem/StatusMenuCommands.h"
#include "StatusItem/StatusMenu.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MacroGroupDisplays.h"
#include "Debugger/MacroDebugger.h"
#include "Engine/QVEngineAppDelegate.h"
#include "HIFramework/DisplayImage.h"
#include "HIFramework/FindImageMasterController.h"
#include "HIFramework/HiliteController.h"
#include "HIFramework/QVERecordingWindowFactory.h"
#include "Platform/Pasteboard.h"
#include "Recording/QVERecording.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Palette/QVMacroGroupDisplays.h"
#include "Prompts/QVEngineWindows.h"
#include "Prompts/SecurityAlertPanel.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TLoginTriggerManager.h"
#include "Triggers/TRemoteTriggerManager.h"
#include "Triggers/TSleepTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Triggers/TUnlockTriggerManager.h"
#include "UVCK/InstallUpdate.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/CalculationEngine.h"
#include "Utility/Tokens/TokenText.h"
#include "Views/ClipboardFlavorDebugging.h"
#include "Views/GestureDisplayInstall.h"
#include "XCAF/XErrorHandler.h"
#include "Views/SendClipboardSheetTable.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XRunningApplicationsList.h"

void InstallInputHooks()
{
    // Simulated input waits as the delay preferences say and keeps its own keystrokes from
    // firing hot keys.
    constexpr auto same = [](auto a, auto b) { return int(a) == int(b); };
    static_assert(same(UCGRemoteControl::kDelayNormalKey, HDelayPreference::SimulateKeystrokeNormalKey) &&
                  same(UCGRemoteControl::kDelayCommandKey, HDelayPreference::SimulateKeystrokeCommandKey) &&
                  same(UCGRemoteControl::kDelayModifiersKey, HDelayPreference::SimulateKeystrokeModifiersKey) &&
                  same(UCGRemoteControl::kDelayDeadKey, HDelayPreference::SimulateKeystrokeDeadKey) &&
                  same(UCGRemoteControl::kDelayDrag, HDelayPreference::Drag) &&
                  same(UCGRemoteControl::kDelayClipboard, HDelayPreference::Clipboard));
    // A simulated key is never taken as typing: the typed-string buffer is dropped around it.
    UCGRemoteControl::SetTypedStringZapHook(
        [](const QString& reason)
        {
            TTypedStringTriggerManager::ThreadSafeSetZapOnNextKey();
            TTypedStringTriggerManager::ThreadSafeZapCurrentTypedSequence(reason);
        });
    UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid& group) { return HDelayPreference::Get(kind, group); });
    // Before the trigger managers exist (and in tools) there are no hot keys to disable.
    static constexpr auto hotKeys = []
    { return dynamic_cast<THotKeyTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeHotKey)); };
    UCGRemoteControl::SetHotKeyHooks(
        [](uint32_t modifiers, uint32_t keyCode) -> int64_t
        {
            THotKeyTriggerManager* manager = hotKeys();
            return manager ? manager->TempDisableMatchingHotKeys(modifiers, keyCode) : 0;
        },
        [](int64_t key, int64_t delayNanoseconds)
        {
            if (THotKeyTriggerManager* manager = hotKeys(); manager && key)
                manager->ThreadSafeTempReenableMatchingHotKeysAfter(key, delayNanoseconds);
        });
    // The relay client registers the remote triggers' names and hands their messages back.
    RemoteTriggerMonitor::SetManagerHooks(
        [] {
            TRemoteTriggerManager* manager = TRemoteTriggerManager::GetManager();
            return manager ? manager->GetFullNameSet() : QSet<QString>();
        },
        [](const QString& name, const QString& value) {
            if (TRemoteTriggerManager* manager = TRemoteTriggerManager::GetManager())
                manager->HandleRemote(name, value);
        });
    // The trigger clipboard follows the executing macro's trigger value.
    TriggerClipboard::SetTriggerValueHooks([] { return HExecuteActionListManager::ExecutingTriggerValue(); },
                                           [](const QString& oldValue, const QString& newValue)
                                           { HExecuteActionListManager::UpdateTriggerValue(oldValue, newValue); });
}

void InstallQuavrelHooks()
{
    // Received clipboards show on the status menu's icon.
    XClipboardHistory::SetReceivedClipboardHook([] { StatusMenu::ReceivedClipboard(); });
    // The executor turns the status icon and keeps its cancel submenu current.
    HExecuteActionListManager::SetStatusMenuHook([](HStatusMenuRequest request) {
        switch (request)
        {
        case HStatusMenuRequest::StartExecuting: StatusMenu::StartExecuting(); break;
        case HStatusMenuRequest::StopExecuting: StatusMenu::StopExecuting(); break;
        case HStatusMenuRequest::UpdateCancelMenu: StatusMenu::UpdateCancelMenu(); break;
        }
    });
    StatusMenu::SetCommands({&MacroDebugger::IsDebugging, &MacroDebugger::StartDebugging,
                             &MacroDebugger::StopDebugging, &ClipboardFlavorDebugging::Show,
                             [] { QCoreApplication::quit(); }, &QVMacroGroupDisplays::ActiveMacroGroupsVisible,
                             &QVMacroGroupDisplays::ShowActiveMacroGroups, &QVMacroGroupDisplays::HideActiveMacroGroups});
    // The send sheet lists the destination table of the clipboard transfer.
    SendClipboardSheetTable::SetDestinationsHook(&ClipboardDestinations::Destinations);
    SendClipboardSheetTable::SetIsSecureHook(&ClipboardDestinations::IsSecure);
    SendClipboardSheetTable::SetUsedHostHook(&ClipboardDestinations::UsedHost);
    SendClipboardSheetTable::SetSendHook(&ClipboardSender::Send);
    InstallFoundationHooks();
    // Apply Style names fonts; a GUI application knows which are installed. Without one (the
    // engine-core tests) every name is a font, as with the hook unbound.
    AApplyStyle::SetFontCatalogueHook(
        [](const QString& family)
        {
            return !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
                   QFontDatabase::hasFamily(family);
        });
    // Images on our clipboards are TIFF; other programs mostly paste PNG.
    Platform::InstallTiffToPngConverter(
        [](const QByteArray& tiff)
        {
            const std::optional<QVImage> image = QVImage::FromEncodedData(tiff);
            const std::optional<QByteArray> png =
                image ? qvr::dataRepresentationOfType(*image, qvr::BitmapFileType::PNG) : std::nullopt;
            return png.value_or(QByteArray());
        });
    // Actions, triggers, macros and conditions reach the executor, which sits above them.
    HExecuteActionListManager::InstallExecutorInterface();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
    // The run line as this program words it, up to its first argument.
    const QString runLine = qvr::localized(QStringLiteral("MacroDoActionListFormat"));
    XErrorHandler::AddNeverFoldedPrefix(runLine.left(std::max<qsizetype>(0, runLine.indexOf(QLatin1String("%@")))));
    XErrorHandler::AddNeverFoldedPrefix(QStringLiteral("The macro file "));
    XNotificationCenter::InstallHooks();
    // Layout files name the toolkit's views and controls (and the windows' own classes, which
    // the engine windows register as they install).
    QVLayoutLoader::InstallToolkitClasses();
    HEngineWindows::SetFoundImageMatchesHook(&FindImageMasterController::AddMatches);
    // Conditions and collections sit below the engine windows: they show their matches the same way.
    MatchImage::SetShowMatchesHook([](const std::vector<MatchImage::ResultEntry>& matches, bool withoutDuplicates,
                                      bool requiresUnique)
                                   { HEngineWindows::Get().AddFoundImageMatches(matches, withoutDuplicates, requiresUnique); });
    HEngineWindows::SetHiliteHook(&HiliteController::StartHilite);
    InstallGestureDisplayWindow();
    ClipboardFlavorDebugging::Install();
    HEngineWindows::SetDisplayImageHook(&DisplayImage::DisplayImageWithContents);
    // Alerts and the progress panel; the windows that take the keyboard give it back.
    QVEngineWindows::InstallEngineWindows();
    // The update window hands its download to the installer.
    InstallUpdate::InstallHooks();
    // Macro groups show their palettes.
    QVMacroGroupDisplays::Install();
    // The permission warnings are the engine's alert panel.
    SecurityAlertPanel::Install();
    // Recording shows its window on screen.
    QVERecording::SetWindowFactory(&NewRecordingWindow);
    HScreenArea::SetHighlightWindowHook(&FindImageMasterController::WindowID);
    QVPreferences::SetSecurityUpdatedHook([] {
        XNotificationCenter::PostNotification(QStringLiteral("QV_EngineSecurityUpdated"), std::nullopt, true);
    });
    // Variables read the scope of the running step from the executor.
    VariableInstanceInformation::SetCurrentExecutionHook([] {
        return VariableInstanceInformation(HExecuteActionListManager::SafeGetThisExecutionGroup(),
                                           HExecuteActionListManager::SafeGetThisExecutionMacroInstance());
    });
    // The running-applications list feeds the recently quit list and matches names by pattern.
    XRecentApplicationsList::InstallRunningApplicationsHooks();
    // The unlock trigger follows every front application the desktop reports, the engine's too.
    XRunningApplicationsList::SetLowLevelFrontApplicationHook([](const QString& bundleIdentifier) {
        if (TUnlockTriggerManager* manager = TUnlockTriggerManager::GetManager())
            manager->LowLevelFrontApplicationChanged(bundleIdentifier);
    });
    // The power watcher holds the system's sleep back while sleep triggers exist.
    SystemPowerWatcher::SetAnySleepTriggersHook(&TSleepTriggerManager::AnySleepTriggers);
    // Login triggers fire only when the session started the engine (--login-item).
    TLoginTriggerManager::SetIsLoginItemHook([] {
        const QVEngineAppDelegate* delegate = QVEngineAppDelegate::appDelegate();
        return delegate && delegate->isLoginItem();
    });
    // Trigger managers show their palettes of macros through the macro displays.
    TBaseTriggerTypeManager::SetMacroPaletteHooks(
        [](const std::vector<MMacro*>& macros, const QString& title)
        { MacroGroupDisplays::Get().DisplayDuplicateMacroPalette(macros, title); },
        [] { MacroGroupDisplays::Get().CreateSharedMacroPalette(); });
    // The executor and the variable store tell the macro debugger of every tick and access, and
    // new executions start paused when its window asks so.
    MacroDebugger::InstallHooks();
    InstallInputHooks();
    HTimeSaved::SetReaderHook(&HMacroStats::GetPublishedStats);
    DesktopTokens::Install();
    CalculationWorldValues::Install();
    // Palettes and the palette icon find their themes by name.
    ThemedPaletteThemeStandard::InstallThemes();
    ClipboardTokenFetches::Install([] { return !HExecuteActionListManager::SafeGetThisExecutionGroup().isNull(); });
    // TRIGGERTIME reads the executing macro's trigger time.
    CalculationEngine::SetTriggerTimeHook([] { return HExecuteActionListManager::ExecutingTriggerTime(); });
    // Tokens read the executing macro from the executor.
    TokenText::SetExecutionValueHook([](const QString& name) -> std::optional<QString> {
        using Manager = HExecuteActionListManager;
        static const QHash<QString, QString (*)()> readers{
            {QStringLiteral("TriggerValue"), &Manager::ExecutingTriggerValue},
            {QStringLiteral("TriggerBase"), &Manager::ExecutingTriggerBase},
            {QStringLiteral("Trigger"), &Manager::ExecutingTrigger},
            {QStringLiteral("ActionResult"), &Manager::ExecutingActionResult},
            {QStringLiteral("ExecutingMacro"), &Manager::ExecutingMacroName},
            {QStringLiteral("ExecutingMacroUUID"), &Manager::ExecutingMacroUUID},
            {QStringLiteral("ExecutingMacroGroup"), &Manager::ExecutingMacroGroupName},
            {QStringLiteral("ExecutingMacroGroupUUID"), &Manager::ExecutingMacroGroupUUID},
            {QStringLiteral("ExecutingThisMacro"), &Manager::ExecutingThisMacroName},
            {QStringLiteral("ExecutingThisMacroUUID"), &Manager::ExecutingThisMacroUUID},
            {QStringLiteral("ExecutingThisMacroGroup"), &Manager::ExecutingThisMacroGroupName},
            {QStringLiteral("ExecutingThisMacroGroupUUID"), &Manager::ExecutingThisMacroGroupUUID},
            {QStringLiteral("LastWindowID"), &Manager::ExecutingLastWindowID},
            {QStringLiteral("PromptWithListText"), &Manager::ExecutingPromptWithListText},
            {QStringLiteral("PromptWithListModifiers"), &Manager::ExecutingPromptWithListModifiers},
            {QStringLiteral("PasteByNameText"), &Manager::ExecutingPasteByNameText},
            {QStringLiteral("SelectMenuByNameText"), &Manager::ExecutingSelectMenuByNameText},
        };
        const auto reader = readers.value(name);
        return reader ? std::optional<QString>(reader()) : std::nullopt;
    });
    // The named-clipboard filter reads the named clipboards.
    FilterText::SetNamedClipboardHook([](const QString& uidOrName) -> std::optional<QVStyledText> {
        const auto clip = CSClipboardDomain::GetClipDataSetByUIDorName(uidOrName);
        if (!clip)
            return std::nullopt;
        return clip->GetClipboardDataSet()->AttributedString(false);
    });
    TokenText::SetExecutionQueryHook([](const QString& name, const QString& argument) -> std::optional<QString> {
        if (name == u"MacroNameForUUID")
        {
            if (const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(argument))
                return object->GetName();
            return std::nullopt;
        }
        if (name == u"ExecutingInstanceName")
        {
            if (const std::optional<HExecutionEntry> entry = HExecuteActionListManager::EntryForInstance(argument))
                return entry->name;
            return std::nullopt;
        }
        if (name == u"ExecutingInstances")
        {
            QStringList instances;
            for (const HExecutionEntry& entry : HExecuteActionListManager::ExecutingList(kSortByOrder))
                instances.append(VariableInstanceInformation(entry.executionGroup, entry.executionMacroInstance).Export());
            return instances.join(u',');
        }
        return std::nullopt;
    });
}
