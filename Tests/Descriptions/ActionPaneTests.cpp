#include <gtest/gtest.h>


#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Web/ASafariControl.h"
#include "Descriptions/HBaseActionDescription.h"

namespace
{
const char* const kTitleOnlyRow = "ActionViewListItemController";

std::string PaneOfNewAction(const char* type)
{
    HActionType kind{};
    const bool known = HActionTypeFromName(QString::fromLatin1(type), &kind);
    EXPECT_TRUE(known) << type;
    const auto action = known ? HBaseAction::CreateActionOfType(kind) : nullptr;
    EXPECT_TRUE(action) << type;
    if (!action)
        return std::string();
    return HBaseActionDescription::For(*action).ControllerClassName(*action).toStdString();
}

// The pane of every action type of the variable, text, clipboard, macro, engine, application,
// input, image, screen, file, script and web actions, as a new action of that type opens it.
TEST(ActionPanes, EachTypeOpensItsOwnPane)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SetVariableToText", "ASetVariableToTextEditor"},
        {"SetVariableToCalculation", "ASetVariableToCalculationEditor"},
        {"UseVariable", "AUseVariableEditor"},
        {"FilterVariable", kTitleOnlyRow},
        {"FilterClipboard", kTitleOnlyRow},
        {"Filter", "AFilterEditor"},
        {"SearchReplace", "ASearchReplaceEditor"},
        {"SearchRegEx", "ASearchRegExEditor"},
        {"Substring", "ASubstringEditor"},
        {"ApplyStyle", "AApplyStyleEditor"},
        {"ApplyTextFactory", "AApplyTextFactoryEditor"},
        {"InsertText", "AInsertTextEditor"},
        {"SetVariablesToJSON", "ASetVariablesToJSONEditor"},
        {"SetJSONValue", "ASetJSONValueEditor"},
        {"SetDictionaryToJSON", "ASetDictionaryToJSONEditor"},
        {"SetDictionaryValue", "ASetDictionaryValueEditor"},
        {"SetVariableToKeychainPassword", "ASetVariableToKeychainPasswordEditor"},
        {"SetKeychainPasswordToText", "ASetKeychainPasswordToTextEditor"},

        {"SetClipboardToText", "ASetClipboardToTextEditor"},
        {"SetClipboardToImage", "ASetClipboardToImageEditor"},
        {"SetClipboardToPastClipboard", "ASetClipboardToPastClipboardEditor"},
        {"SetClipboardToFileReference", "ASetClipboardToFileReferenceEditor"},
        {"CopyClipboard", "ACopyClipboardEditor"},
        {"DeletePastClipboard", "ADeletePastClipboardEditor"},
        {"RemoveClipboardFlavors", "ARemoveClipboardFlavorsEditor"},
        {"ClipboardSwitcherCopy", "AClipboardSwitcherEditor"},
        {"ClipboardSwitcherCut", "AClipboardSwitcherEditor"},
        {"ClipboardSwitcherPaste", "AClipboardSwitcherEditor"},
        {"ClipboardHistorySwitcher", "AClipboardSwitcherEditor"},
        {"ClipboardSwitcherMacroAction", "AClipboardSwitcherMacroEditor"},
        {"PasteByName", "APasteByNameEditor"},
        {"SetFindPasteboard", "ASetFindPasteboardEditor"},
        {"CutCopyPaste", kTitleOnlyRow},

        {"ExecuteMacro", "AExecuteMacroEditor"},
        {"ExecuteSubroutine", "AExecuteSubroutineEditor"},
        {"MacroGroupToggle", "AMacroGroupToggleEditor"},
        {"SetMacroEnable", "ASetMacroEnableEditor"},
        {"MarkMacro", "AMarkMacroEditor"},
        {"TriggerByName", "ATriggerByNameEditor"},
        {"ShowPaletteOfMacros", "AShowPaletteOfMacrosEditor"},
        {"QuickMacro", "AQuickMacroEditor"},
        {"TriggerMacroByHotKey", "ATriggerMacroByHotKeyEditor"},
        {"SetNextEngineWindow", "ASetNextEngineWindowEditor"},
        {"GetTouchBarSelection", "AGetTouchBarSelectionEditor"},
        {"Search", "ASearchEditor"},
        {"Comment", "ACommentEditor"},
        {"SendMessageToEditor", "ASendMessageToEditorEditor"},
        {"Cancel", "ACancelEditor"},
        {"Return", "AReturnEditor"},
        {"Throw", "AThrowEditor"},
        {"Semaphore", "ASemaphoreEditor"},
        {"Pause", "APauseEditor"},
        {"PauseUntilChange", "APauseUntilChangeEditor"},
        {"SetActionDelay", "ASetActionDelayEditor"},
        {"ConcealMacroPalettes", "AConcealMacroPalettesEditor"},
        {"ApplicationsPaletteToggle", "AApplicationsPaletteToggleEditor"},
        {"Log", "ALogEditor"},

        {"ActivateApplication", "AActivateApplicationEditor"},
        {"SwitchToLastApplication", "ALastApplicationEditor"},
        {"ApplyModifiersToApplication", "AApplyModifiersToApplicationEditor"},
        {"QuitOthers", "AQuitApplicationsEditor"},
        {"QuitAll", "AQuitApplicationsEditor"},
        {"QuitSpecificApp", "AQuitSpecificApplicationEditor"},
        {"HideAll", "AHideApplicationsEditor"},
        {"HideOthers", "AHideApplicationsEditor"},
        // Same class as HideAll, but nothing to set.
        {"HideCurrent", kTitleOnlyRow},
        {"HideSpecificApp", "AHideSpecificApplicationEditor"},
        {"ShowSpecificApp", "AShowSpecificApplicationEditor"},
        {"ManipulateWindow", "AManipulateWindowEditor"},
        {"ProgramSwitcher", "AProgramSwitcherEditor"},
        {"WindowSwitcher", "AWindowSwitcherEditor"},
        {"ApplicationLauncher", "AApplicationLauncherEditor"},

        {"MouseMoveAndClick", "AMouseMoveAndClickEditor"},
        {"ScrollWheelEvent", "AScrollWheelEventEditor"},
        {"SelectMenuItem", "ASelectMenuItemEditor"},
        {"SelectMenuByName", "ASelectMenuByNameEditor"},
        {"PressButton", "APressButtonEditor"},
        {"SimulateKeystroke", "ASimulateKeystrokeEditor"},
        {"SimulateModifiers", "ASimulateModifiersEditor"},
        {"SimulateHardwareKey", "ASimulateHardwareKeyEditor"},
        {"SetKeyboardLayout", "ASetKeyboardLayoutEditor"},

        {"ScreenCapture", "AScreenCaptureEditor"},
        {"FindImage", "AFindImageEditor"},
        {"OCRImage", "AOCRImageEditor"},
        {"TransformImage", "ATransformImageEditor"},
        {"ResizeImage", "AResizeImageEditor"},
        {"CompositeImage", "ACompositeImageEditor"},
        {"DrawImage", "ADrawImageEditor"},
        {"NewImage", "ANewImageEditor"},
        {"TrimImage", "ATrimImageEditor"},
        {"GetImageSize", "AGetImageSizeEditor"},
        {"DisplayImage", "ADisplayImageEditor"},
        {"HiliteLocation", "AHiliteLocationEditor"},
        {"SetDesktopImage", "ASetDesktopImageEditor"},
        {"SetFileIcon", "ASetFileIconEditor"},
        {"SetScreenResolution", "ASetScreenResolutionEditor"},

        {"File", "AFileEditor"},
        {"ReadFile", "AReadFileEditor"},
        {"WriteFile", "AWriteFileEditor"},
        {"NewFolder", "ANewFolderEditor"},
        {"SplitPath", "ASplitPathEditor"},
        {"GetFileAttribute", "AGetFileAttributeEditor"},
        {"SetFileAttribute", "ASetFileAttributeEditor"},
        {"Open1File", "AOpen1FileEditor"},
        {"OpenFinderSelection", "AOpenFinderSelectionEditor"},

        {"ExecuteAppleScript", "AExecuteScriptEditor"},
        {"ExecuteShellScript", "AExecuteScriptEditor"},
        {"ExecuteSwift", "AExecuteScriptEditor"},
        {"ExecuteJavaScriptForAutomation", "AExecuteScriptEditor"},
        {"ExecuteJavaScript", "AExecuteScriptEditor"},
        {"ExecuteJavaScriptForCustomPrompt", "AExecuteJavaScriptForCustomPromptEditor"},
        {"ExecuteWorkflow", "AExecuteWorkflowEditor"},
        {"ExecuteShortcut", "AExecuteShortcutEditor"},
        {"OpenURL", "AOpenURLEditor"},
        {"GetURL", "AGetURLEditor"},
        {"SetVariableToSafariField", "ASetVariableToSafariFieldEditor"},
        {"SetSafariFieldToText", "ASetSafariFieldToTextEditor"},
        {"SetSafariCheckbox", "ASetSafariCheckboxEditor"},
        {"SetSafariRadio", "ASetSafariRadioEditor"},
        {"Open1Password", "AOpen1PasswordEditor"},
    };
    for (const auto& [type, pane] : cases)
        EXPECT_EQ(PaneOfNewAction(type), pane) << type;
}

TEST(ActionPanes, TheBrowserControlPaneFollowsItsCommand)
{
    const std::pair<SafariCommand, const char*> cases[] = {
        {kSafariCommandNewWindow, "ASafariControlTextEditor"},
        {kSafariCommandNewTab, "ASafariControlTextEditor"},
        {kSafariCommandNextTab, kTitleOnlyRow},
        {kSafariCommandPreviousTab, kTitleOnlyRow},
        {kSafariCommandSelectTab, "ASafariControlEditor"},
        {kSafariCommandSetTitle, "ASafariControlTextEditor"},
        {kSafariCommandWaitForComplete, "ASafariControlEditor"},
        {kSafariCommandSetDocumentURL, "ASafariControlTextEditor"},
        {kSafariCommandClickLink, "ASafariControlTextEditor"},
        {kSafariCommandSubmitForm, "ASafariControlTextEditor"},
        {kSafariCommandResetForm, "ASafariControlTextEditor"},
        {kSafariCommandFocusField, "ASafariControlTextEditor"},
        {kSafariCommandSelectField, "ASafariControlTextEditor"},
    };
    ASafariControl action;
    for (const auto& [command, pane] : cases)
    {
        action.SetCommand(command);
        EXPECT_EQ(HBaseActionDescription::For(action).ControllerClassName(action).toStdString(), pane) << int(command);
    }
}
} // namespace
