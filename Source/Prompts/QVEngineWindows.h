// The engine windows that the interface layer shows for actions: the entries of HEngineWindows
// that have a window on this system. The engine installs one at start; entries without a
// window here keep the default's refusal.
#pragma once

#include "Actions/Executor/HEngineWindows.h"

class QVEngineWindows : public HEngineWindows
{
public:
    QVResult<std::unique_ptr<HAlertWindowController>> NewAlert(const HAlertContents& contents) override;
    QVResult<void> DisplayProgress(const QString& title, double progress) override;
    QVResult<void> DisplayTextResults(const QString& title, const QVStyledText& text) override;
    QVResult<void> DisplayLargeText(const QString& text, double seconds) override;
    QVResult<uint32_t> DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title,
                                                    std::optional<bool> includeTouchBar,
                                                    const QVariantMap& theme) override;
    bool DuplicateMacroPaletteIsOpen(uint32_t number) override;
    void CloseDuplicateMacroPalette(uint32_t number) override;
    QVResult<std::unique_ptr<HEngineWindowController>> NewSearchWindow(const QString& title, const QString& url,
                                                                       const QString& defaultSearch) override;
    QVResult<void> OpenStatusMenu() override;
    QVResult<void> ClipboardHistorySwitcherToggleOpen(const QUuid& group, bool underMouse) override;
    QVResult<void> ClipboardNamedSwitcherToggleOpen(const QUuid& group, bool underMouse) override;
    bool IsConcealAll() override;
    QVResult<void> SetConcealAll(bool conceal) override;
    QVResult<void> SetConcealAllUntilSwitch() override;
    QVResult<void> ChangeGlobalMacroPalette(GlobalPaletteChange change) override;
    QVResult<std::unique_ptr<HPromptForUserInputController>>
    NewPromptForUserInput(const HPromptForUserInputContents& contents) override;
    QVResult<std::unique_ptr<HPromptForSnippetController>>
    NewPromptForSnippet(const HPromptForSnippetContents& contents) override;
    QVResult<std::unique_ptr<HPromptForRectController>> NewPromptForRect(bool wantRect) override;
    QVResult<std::unique_ptr<HEngineWindowController>> NewTriggerByNameWindow(const MacrosAllowed& macros,
                                                                              const QString& initialSearch) override;
    QVResult<std::unique_ptr<HSelectMenuByNameController>>
    NewSelectMenuByNameWindow(const QList<QStringList>& paths, const QString& initialSearch, ByNameWidth::Type width,
                              bool sort, bool fullPath, const QString& promptUID) override;
    QVResult<std::unique_ptr<HPromptWithListController>>
    NewPromptWithListWindow(const HPromptWithListContents& contents) override;
    QVResult<std::unique_ptr<HPasteByNameWindowController>>
    NewPasteByNameWindow(const QString& initialSearch, int32_t width, bool sort, bool allowMultiple,
                         const QString& uid) override;
    QVResult<std::unique_ptr<HPromptForFileController>> NewPromptForFile(PromptForFileType type, const QString& title,
                                                                         const QString& location,
                                                                         const QString& parameter) override;
    QVResult<std::unique_ptr<HCustomPromptController>> NewCustomPrompt(std::unique_ptr<TempScriptHolder> holder,
                                                                       const HCustomPromptSettings& settings) override;
    void ExecuteJavaScriptInCustomPrompts(const QString& script, const QString& windowId,
                                          std::vector<ThreadDataHolder>& results) override;

    // The debugger is the macro debugger's window.
    bool IsDebugging() override;
    void StartDebugging() override;
    void StopDebugging() override;
    void SetNewMacrosPaused(bool paused) override;
    bool PauseNewMacros() override;
    void StartDebuggingThis(const QUuid& group) override;
    void StartDebuggingOthers(const QUuid& group) override;
    void StartDebuggingEvery() override;
    QVResult<bool> TriggerFired(HSwitcherWindow window, const HBaseAction& action, const QString& actionUUID,
                                uint32_t modifiers) override;

    // Registers the windows' layout classes, installs it as the engine windows and has the
    // window lists follow the application's state. Needs the GUI application.
    static void InstallEngineWindows();
    // Once launched, the engine keeps the windows that a hot key most often asks for built
    // ahead (the alert), and lets them go when it quits.
    static void KeepWindowsBuiltAhead(bool keep);
    // When the engine quits: the switchers close at once, as Escape closes them (nothing is
    // switched to), so their keyboard grabs go before the rest of the quitting.
    static void CloseSwitchersNow();
};
