#include "Prompts/QVEngineWindows.h"

#include <QApplication>
#include <QSet>

#include "Debugger/MacroDebugger.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"

#include "Actions/Sources/TempScriptHolder.h"
#include "HIFramework/EngineWindowHandling.h"
#include "MFramework/MacroDeactivator.h"
#include "Prompts/CustomPromptWindowController.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "MFramework/ScreenInfo.h"
#include "Palette/DuplicateMacroPaletteController.h"

#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "Prompts/DisplayLargeTextController.h"
#include "ProgramSwitcher/PSHUDController.h"
#include "Prompts/PromptLayoutClasses.h"
#include "WindowSwitcher/WSHUDController.h"
#include "ApplicationLauncher/ALHUDController.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "Prompts/DisplayProgressPanelController.h"
#include "Prompts/PromptForFileController.h"
#include "Prompts/QVAlertController.h"
#include "Prompts/QVPromptForRectController.h"
#include "Prompts/QVPromptForSnippetController.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "Prompts/SearchWindowController.h"
#include "Prompts/TextResultsWindowController.h"
#include "StatusItem/StatusMenu.h"
#include "Views/PasteByName.h"
#include "Views/PromptWithListByName.h"
#include "Palette/MacroPaletteController.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Views/SelectMenuByName.h"
#include "Views/TriggerByNameController.h"
#include "XCAF/XErrorHandler.h"

QVResult<std::unique_ptr<HAlertWindowController>> QVEngineWindows::NewAlert(const HAlertContents& contents)
{
    // Placing the window and fitting it to its texts ask for the screens again and again; one
    // reading is enough for the moment it takes.
    ScreenInfo::ScopedScreenSnapshot screens;
    QVAlertController* controller = QVAlertController::newAlertController();
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("alert window")));
    controller->setTitle(contents.title);
    controller->setExplanation(contents.explanation);
    controller->setButton1Text(contents.button1);
    controller->setButton2Text(contents.button2);
    controller->setNextEngineWindow(contents.nextEngineWindow);
    std::unique_ptr<HAlertWindowController> handle = controller->NewHandle();
    controller->Show();
    return handle;
}

QVResult<void> QVEngineWindows::OpenStatusMenu()
{
    const QVResult<void> opened = StatusMenu::Open();
    // Opened or not, nothing of the engine's stays in front for it.
    EngineWindowHandling::RemoveAndResetFrontWindow(EngineWindowEntry());
    return opened;
}

QVResult<void> QVEngineWindows::DisplayProgress(const QString& title, double progress)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    return DisplayProgressPanelController::DisplayWithTitle(title, progress);
}

namespace
{
// Results shown to the user fail no action, so a window that cannot be shown is logged, once.
QVResult<void> LoggedOnce(const QString& message)
{
    static QSet<QString> logged;
    if (!logged.contains(message))
    {
        logged.insert(message);
        QVLog("always", "%@", message);
    }
    return QVFailure(message);
}
} // namespace

QVResult<void> QVEngineWindows::DisplayTextResults(const QString& title, const QVStyledText& text)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    // Results made from plain text show in the fixed-pitch font that follows the text size.
    const QVResult<TextResultsWindowController*> shown =
        text.wasPlainText() ? TextResultsWindowController::DisplayWithTitle(title, text.String())
                            : TextResultsWindowController::DisplayWithTitle(title, text);
    if (!shown)
        return LoggedOnce(shown.error());
    return {};
}

QVResult<void> QVEngineWindows::DisplayLargeText(const QString& text, double seconds)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    const QVResult<DisplayLargeTextController*> shown = DisplayLargeTextController::showLargeText(text, seconds);
    if (!shown)
        return LoggedOnce(shown.error());
    return {};
}

QVResult<uint32_t> QVEngineWindows::DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros,
                                                                 const QString& title,
                                                                 std::optional<bool> includeTouchBar,
                                                                 const QVariantMap& theme)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    // Without the action's own settings, the Conflict palette settings, live edits followed.
    if (!includeTouchBar)
        return DuplicateMacroPaletteController::Display(macros, title);
    ThemedPaletteInfo settings = theme.isEmpty() ? ThemedPaletteInfo(ThemedPaletteInfoKinds::kConflict)
                                                 : ThemedPaletteInfo(theme);
    settings.UpdateForDefault();
    return DuplicateMacroPaletteController::Display(macros, title, *includeTouchBar, settings, false);
}

bool QVEngineWindows::DuplicateMacroPaletteIsOpen(uint32_t number)
{
    return DuplicateMacroPaletteController::IsOpen(number);
}

void QVEngineWindows::CloseDuplicateMacroPalette(uint32_t number)
{
    DuplicateMacroPaletteController::Close(number);
}

QVResult<std::unique_ptr<HEngineWindowController>>
QVEngineWindows::NewSearchWindow(const QString& title, const QString& url, const QString& defaultSearch)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    SearchWindowController* controller = SearchWindowController::newSearchWindow();
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("search window")));
    controller->setTitle(title);
    controller->setURL(url);
    controller->setDefaultSearch(defaultSearch);
    std::unique_ptr<HEngineWindowController> handle = controller->NewHandle();
    controller->Show();
    return handle;
}

QVResult<std::unique_ptr<HPromptForUserInputController>>
QVEngineWindows::NewPromptForUserInput(const HPromptForUserInputContents& contents)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    QVPromptForUserInputController* controller = QVPromptForUserInputController::newPromptForUserInput();
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("Prompt for User Input window")));
    controller->setTitle(contents.title);
    controller->setPrompt(contents.prompt);
    controller->setVariables(contents.variables);
    controller->setButtons(contents.buttons);
    controller->setNextEngineWindow(contents.nextEngineWindow);
    std::unique_ptr<HPromptForUserInputController> handle = controller->NewHandle();
    controller->Show();
    return handle;
}

QVResult<std::unique_ptr<HPromptForSnippetController>>
QVEngineWindows::NewPromptForSnippet(const HPromptForSnippetContents& contents)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    QVPromptForSnippetController* controller = QVPromptForSnippetController::newPromptForSnippet();
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("Prompt for Snippet window")));
    controller->setQuery(contents.text);
    controller->setTitle(contents.title);
    controller->setNextEngineWindow(contents.nextEngineWindow);
    std::unique_ptr<HPromptForSnippetController> handle = controller->NewHandle();
    controller->Show();
    return handle;
}

QVResult<std::unique_ptr<HPromptForRectController>> QVEngineWindows::NewPromptForRect(bool wantRect)
{
    QVPromptForRectController* picker = QVPromptForRectController::newPromptForRect(wantRect);
    if (!picker)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("screen rectangle picker")));
    // The handle owns the picker from here: destroying it ends the picker and its grabs.
    struct Owned final : HPromptForRectController
    {
        std::unique_ptr<HPromptForRectController> handle;
        std::unique_ptr<QVPromptForRectController> picker;
        bool IsComplete() override { return handle->IsComplete(); }
        void ActionDestroyed() override { picker.reset(); }
        bool Good() override { return handle->Good(); }
        QRectF ResultRect() override { return handle->ResultRect(); }
    };
    auto owned = std::make_unique<Owned>();
    owned->handle = picker->NewHandle();
    owned->picker.reset(picker);
    return std::unique_ptr<HPromptForRectController>(std::move(owned));
}

QVResult<std::unique_ptr<HPromptForFileController>>
QVEngineWindows::NewPromptForFile(PromptForFileType type, const QString& title, const QString& location,
                                  const QString& parameter)
{
    std::unique_ptr<PromptForFileController> panel =
        PromptForFileController::newPromptForFileController(type, title, location, parameter);
    if (!panel)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("file panel")));
    return std::unique_ptr<HPromptForFileController>(std::move(panel));
}

namespace
{
// The action's hold on a prompt; letting it go leaves the prompt open (an asynchronous prompt
// lives in the live set alone).
class CustomPromptHold : public HCustomPromptController
{
public:
    explicit CustomPromptHold(std::shared_ptr<CustomPromptWindowController> prompt) : mPrompt(std::move(prompt)) {}
    bool IsComplete() override { return mPrompt->IsComplete(); }
    void ActionDestroyed() override { mPrompt->ActionDestroyed(); }
    QString Result() override { return mPrompt->Result(); }

private:
    std::shared_ptr<CustomPromptWindowController> mPrompt;
};
} // namespace

QVResult<std::unique_ptr<HCustomPromptController>>
QVEngineWindows::NewCustomPrompt(std::unique_ptr<TempScriptHolder> holder, const HCustomPromptSettings& settings)
{
    QVResult<std::shared_ptr<CustomPromptWindowController>> prompt =
        CustomPromptWindowController::New(std::move(holder), settings);
    if (!prompt)
        return QVFailure(prompt.error());
    return std::unique_ptr<HCustomPromptController>(std::make_unique<CustomPromptHold>(std::move(*prompt)));
}

void QVEngineWindows::ExecuteJavaScriptInCustomPrompts(const QString& script, const QString& windowId,
                                                       std::vector<ThreadDataHolder>& results)
{
    CustomPromptWindowController::ExecuteJavaScript(script, windowId, results);
}

void QVEngineWindows::InstallEngineWindows()
{
    // Layout files name the windows' own classes, which each window folder registers.
    RegisterInterfaceLayoutClasses();
    HEngineWindows::Install(std::make_shared<QVEngineWindows>());
    EngineWindowHandling::Install();
    MacroDeactivator::SetOwnKeyWindowHook([] { return QApplication::activeWindow() != nullptr; });
}

void QVEngineWindows::KeepWindowsBuiltAhead(bool keep)
{
    // A second after launch, out of its way.
    QVAlertController::KeepOneBuiltAhead(keep, 1.0);
}

void QVEngineWindows::CloseSwitchersNow()
{
    PSHUDController::CloseAllNow();
    WSHUDController::CloseAllNow();
    ALHUDController::CloseAllNow();
}

QVResult<std::unique_ptr<HEngineWindowController>>
QVEngineWindows::NewTriggerByNameWindow(const MacrosAllowed& macros, const QString& initialSearch)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    TriggerByNameController* controller = TriggerByNameController::newTriggerByNameControllerMacros(macros, initialSearch);
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("Trigger Macro By Name window")));
    return controller->NewHandle();
}

QVResult<std::unique_ptr<HSelectMenuByNameController>>
QVEngineWindows::NewSelectMenuByNameWindow(const QList<QStringList>& paths, const QString& initialSearch,
                                           ByNameWidth::Type width, bool sort, bool fullPath,
                                           const QString& promptUID)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    SelectMenuByName* controller =
        SelectMenuByName::newSelectMenuByName(paths, initialSearch, width, sort, fullPath, promptUID);
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("Select Menu By Name window")));
    return controller->NewHandle();
}

QVResult<std::unique_ptr<HPromptWithListController>>
QVEngineWindows::NewPromptWithListWindow(const HPromptWithListContents& contents)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    PromptWithListByName* controller = PromptWithListByName::newPromptWithList(contents);
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("Prompt With List window")));
    return controller->NewHandle();
}

QVResult<std::unique_ptr<HPasteByNameWindowController>>
QVEngineWindows::NewPasteByNameWindow(const QString& initialSearch, int32_t width, bool sort, bool allowMultiple,
                                      const QString& uid)
{
    ScreenInfo::ScopedScreenSnapshot screens;
    // A stored kind outside the table measures as Automatic, as the width table says.
    PasteByName* controller =
        PasteByName::newPasteByName(initialSearch, ByNameWidth::Type(width), sort, allowMultiple, uid);
    if (!controller)
        return HEngineWindows::NewPasteByNameWindow(initialSearch, width, sort, allowMultiple, uid);
    return controller->NewHandle();
}

bool QVEngineWindows::IsDebugging()
{
    return MacroDebugger::IsDebugging();
}

void QVEngineWindows::StartDebugging()
{
    MacroDebugger::StartDebugging();
}

void QVEngineWindows::StopDebugging()
{
    MacroDebugger::StopDebugging();
}

void QVEngineWindows::SetNewMacrosPaused(bool paused)
{
    MacroDebugger::SetNewMacrosPaused(paused);
}

bool QVEngineWindows::PauseNewMacros()
{
    return MacroDebugger::PauseNewMacros();
}

void QVEngineWindows::StartDebuggingThis(const QUuid& group)
{
    MacroDebugger::StartDebuggingThis(group);
}

void QVEngineWindows::StartDebuggingOthers(const QUuid& group)
{
    MacroDebugger::StartDebuggingOthers(group);
}

void QVEngineWindows::StartDebuggingEvery()
{
    MacroDebugger::StartDebuggingEvery();
}

QVResult<bool> QVEngineWindows::TriggerFired(HSwitcherWindow window, const HBaseAction& action,
                                             const QString& actionUUID, uint32_t modifiers)
{
    if (window == HSwitcherWindow::ProgramSwitcher)
        if (const auto* switcher = dynamic_cast<const AProgramSwitcher*>(&action))
            return PSHUDController::TriggerFired(*switcher, actionUUID, modifiers);
    if (window == HSwitcherWindow::WindowSwitcher)
        if (const auto* switcher = dynamic_cast<const AWindowSwitcher*>(&action))
            return WSHUDController::TriggerFired(*switcher, actionUUID, modifiers);
    if (window == HSwitcherWindow::ApplicationLauncher)
        if (const auto* launcher = dynamic_cast<const AApplicationLauncher*>(&action))
            return ALHUDController::TriggerFired(*launcher, actionUUID, modifiers);
    return HEngineWindows::TriggerFired(window, action, actionUUID, modifiers);
}

namespace
{
// Palettes are windows: without a GUI application the default's refusal stands.
bool HasPalettes()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

bool QVEngineWindows::IsConcealAll()
{
    if (!HasPalettes())
        return HEngineWindows::IsConcealAll();
    return ThemedPaletteWindowController::isConcealAll();
}

QVResult<void> QVEngineWindows::SetConcealAll(bool conceal)
{
    if (!HasPalettes())
        return HEngineWindows::SetConcealAll(conceal);
    ThemedPaletteWindowController::setConcealAll(conceal);
    return {};
}

QVResult<void> QVEngineWindows::SetConcealAllUntilSwitch()
{
    if (!HasPalettes())
        return HEngineWindows::SetConcealAllUntilSwitch();
    ThemedPaletteWindowController::setConcealAllUnillSwitch();
    return {};
}

QVResult<void> QVEngineWindows::ChangeGlobalMacroPalette(GlobalPaletteChange change)
{
    if (!HasPalettes())
        return HEngineWindows::ChangeGlobalMacroPalette(change);
    switch (change)
    {
    case GlobalPaletteChange::Show:
        MacroPaletteController::showPalette();
        break;
    case GlobalPaletteChange::Hide:
        MacroPaletteController::hidePalette();
        break;
    case GlobalPaletteChange::Toggle:
        MacroPaletteController::togglePalette();
        break;
    }
    return {};
}

QVResult<void> QVEngineWindows::ClipboardHistorySwitcherToggleOpen(const QUuid& group, bool underMouse)
{
    return ClipboardSwitcherWindowController::ClipboardSwitcher(true, group, underMouse);
}

QVResult<void> QVEngineWindows::ClipboardNamedSwitcherToggleOpen(const QUuid& group, bool underMouse)
{
    return ClipboardSwitcherWindowController::ClipboardSwitcher(false, group, underMouse);
}
