// What each action type answers about failing and timing out: whether it can fail, whether a
// failure stops the macro unless the action says otherwise, whether it has a time-out and its
// default period. The answers decide which base keys an action saves and how the executor
// treats it, so they are pinned value by value: moving them between the type table and the
// classes must leave every one as it was. Answers that depend on an action's settings are
// pinned for each setting that changes them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include <QDir>

#include "Actions/ActionTestSupport.h"
#include "Actions/Framework/HActionType.h"
#include "Actions/Scripts/APlugIn.h"

namespace ActionFailureAndTimeOutTests
{
struct Facts
{
    bool canFail;
    bool stops;
    bool timeOut;
    double period;
    bool operator==(const Facts&) const = default;
};

Facts FactsOf(const HBaseAction& action)
{
    return {action.ActionCanFail(), action.DefaultStopOnFailure(), action.HasTimeOut(),
            action.DefaultTimeOutPeriod()};
}

void PrintTo(const Facts& facts, std::ostream* out)
{
    *out << "{canFail " << facts.canFail << ", stops " << facts.stops << ", timeOut " << facts.timeOut
         << ", period " << facts.period << "}";
}

constexpr bool Y = true;
constexpr bool N = false;

// A new action of each type, as the editor makes one, in value order.
const struct
{
    const char* type;
    Facts facts;
} kNewActions[] = {
    {"ProgramSwitcher", {N, N, N, 0}},
    {"WindowSwitcher", {N, N, N, 0}},
    {"ApplicationLauncher", {N, N, N, 0}},
    {"ClipboardSwitcherCopy", {N, N, N, 0}},
    {"ClipboardSwitcherCut", {N, N, N, 0}},
    {"ClipboardSwitcherPaste", {N, N, N, 0}},
    {"ClipboardHistorySwitcher", {N, N, N, 0}},
    {"SendMessageToEditor", {N, N, N, 0}},
    {"DontRotateStatusMenu", {N, N, N, 0}},
    {"TypedStringDuplicatePalette", {N, N, N, 0}},
    {"Search", {N, N, Y, 180}},
    {"TriggerByName", {N, N, Y, 180}},
    {"ShowPaletteOfMacros", {N, N, Y, 356400}},
    {"GetTouchBarSelection", {N, N, Y, 60}},
    {"OCRImage", {Y, Y, Y, 60}},
    {"BringWindowsForward", {N, N, N, 0}},
    {"SwitchToLastApplication", {N, N, Y, 20}},
    {"SwitchToNextApplication", {N, N, Y, 20}},
    {"ActivateApplication", {Y, N, Y, 20}},
    {"ApplyModifiersToApplication", {Y, N, Y, 20}},
    {"QuitOthers", {N, N, N, 0}},
    {"QuitAll", {N, N, N, 0}},
    {"QuitSpecificApp", {N, N, Y, 20}},
    {"HideOthers", {N, N, N, 0}},
    {"HideAll", {N, N, N, 0}},
    {"HideCurrent", {N, N, Y, 20}},
    {"HideSpecificApp", {N, N, N, 0}},
    {"ShowAll", {N, N, N, 0}},
    {"ShowSpecificApp", {N, N, N, 0}},
    {"File", {Y, N, N, 0}},
    {"ReadFile", {Y, N, N, 0}},
    {"WriteFile", {Y, N, N, 0}},
    {"SetFileIcon", {Y, N, N, 0}},
    {"NewFolder", {Y, N, N, 0}},
    {"SplitPath", {Y, Y, N, 0}},
    {"PlugIn", {Y, Y, Y, 356400}},
    {"GetFileAttribute", {Y, N, N, 0}},
    {"SetFileAttribute", {Y, N, N, 0}},
    {"Open1File", {Y, Y, N, 0}},
    {"OpenFinderSelection", {N, N, N, 0}},
    {"SystemPrefPane", {Y, N, Y, 20}},
    {"Open1Password", {Y, N, N, 0}},
    {"OpenURL", {Y, N, Y, 20}},
    {"GetURL", {Y, Y, Y, 20}},
    {"ExecuteAppleScript", {Y, Y, Y, 356400}},
    {"ExecuteShellScript", {Y, Y, Y, 356400}},
    {"ExecuteShortcut", {Y, Y, Y, 356400}},
    {"ExecuteJavaScriptForAutomation", {Y, Y, Y, 356400}},
    {"ExecuteJavaScriptForCustomPrompt", {Y, Y, Y, 20}},
    {"ExecuteSwift", {Y, Y, Y, 356400}},
    {"ExecuteJavaScript", {Y, Y, Y, 356400}},
    {"ExecuteWorkflow", {N, N, Y, 356400}},
    {"ExecuteMacro", {Y, Y, Y, 356400}},
    {"MarkMacro", {Y, N, N, 0}},
    {"SetMacroEnable", {N, N, N, 0}},
    {"InsertText", {N, N, N, 0}},
    {"SetFindPasteboard", {N, N, Y, 5}},
    {"SetNetworkLocation", {N, N, N, 0}},
    {"FastUserSwitch", {N, N, N, 0}},
    {"SetKeyboardLayout", {Y, N, N, 0}},
    {"QuickMacro", {N, N, N, 0}},
    {"SimulateKeystroke", {N, N, N, 0}},
    {"TriggerMacroByHotKey", {Y, Y, N, 0}},
    {"SimulateModifiers", {N, N, N, 0}},
    {"SimulateHardwareKey", {N, N, N, 0}},
    {"MouseMoveAndClick", {Y, Y, N, 60}},
    {"ScrollWheelEvent", {Y, N, N, 0}},
    {"SelectMenuItem", {Y, Y, N, 0}},
    {"PressButton", {Y, Y, N, 60}},
    {"DarkMode", {N, N, N, 0}},
    {"Semaphore", {N, Y, Y, 3600}},
    {"ManipulateWindow", {Y, N, N, 0}},
    {"HiliteLocation", {Y, N, Y, 356400}},
    {"ScreenCapture", {Y, N, N, 0}},
    {"FindImage", {Y, N, N, 60}},
    {"TransformImage", {Y, N, N, 0}},
    {"ResizeImage", {Y, N, N, 0}},
    {"CompositeImage", {Y, N, N, 0}},
    {"CopyClipboard", {Y, N, N, 0}},
    {"DrawImage", {Y, N, N, 0}},
    {"GetImageSize", {N, N, N, 0}},
    {"TrimImage", {Y, N, N, 0}},
    {"DisplayImage", {N, N, N, 0}},
    {"NewImage", {Y, N, N, 0}},
    {"Pause", {Y, N, Y, 356400}},
    {"PauseUntil", {N, N, Y, 356400}},
    {"Assert", {Y, Y, N, 0}},
    {"For", {N, N, Y, 356400}},
    {"While", {N, N, Y, 356400}},
    {"Until", {N, N, Y, 356400}},
    {"Repeat", {Y, N, Y, 356400}},
    {"Group", {N, N, Y, 356400}},
    {"IfThenElse", {N, N, Y, 356400}},
    {"Switch", {N, N, N, 0}},
    {"Alert", {N, N, Y, 180}},
    {"Comment", {N, N, N, 0}},
    {"Cancel", {N, N, N, 0}},
    {"MacroGroupToggle", {N, N, N, 0}},
    {"ConcealMacroPalettes", {N, N, N, 0}},
    {"iTunesControl", {Y, N, N, 0}},
    {"QuickTimePlayerControl", {Y, N, N, 0}},
    {"SafariControl", {Y, N, Y, 356400}},
    {"ClipboardSwitcherMacroAction", {N, N, Y, 10}},
    {"CutCopyPaste", {N, N, Y, 10}},
    {"SetClipboardToText", {Y, N, N, 0}},
    {"SetClipboardToPastClipboard", {Y, N, N, 0}},
    {"SetClipboardToNamedClipboard", {N, N, N, 0}},
    {"DeletePastClipboard", {Y, N, N, 0}},
    {"SaveClipboardToNamedClipboard", {N, N, N, 0}},
    {"FilterClipboard", {N, N, N, 0}},
    {"SearchReplaceClipboard", {Y, N, N, 0}},
    {"ApplyStyle", {Y, N, N, 0}},
    {"ApplyTextFactory", {Y, N, N, 0}},
    {"SetVariableToText", {N, Y, N, 0}},
    {"SetVariablesToJSON", {Y, Y, N, 0}},
    {"SetJSONValue", {Y, Y, N, 0}},
    {"SetDictionaryToJSON", {Y, Y, N, 0}},
    {"SetDictionaryValue", {Y, Y, N, 0}},
    {"SetVariableToKeychainPassword", {N, Y, N, 0}},
    {"SetKeychainPasswordToText", {N, N, N, 0}},
    {"SetVariableToSafariField", {Y, N, N, 0}},
    {"SetSafariFieldToText", {Y, N, N, 0}},
    {"SetSafariCheckbox", {Y, N, N, 0}},
    {"SetSafariRadio", {Y, N, N, 0}},
    {"SetMailStatus", {Y, N, N, 0}},
    {"MailSendMessage", {N, N, N, 0}},
    {"SendSMS", {Y, Y, Y, 60}},
    {"SetVariableToCalculation", {Y, Y, N, 0}},
    {"SetActionDelay", {N, N, N, 0}},
    {"SearchReplaceVariable", {N, N, N, 0}},
    {"SearchReplace", {Y, N, N, 0}},
    {"SearchVariable", {Y, Y, N, 0}},
    {"SearchRegEx", {Y, Y, N, 0}},
    {"SearchClipboard", {Y, Y, N, 0}},
    {"Substring", {Y, N, N, 0}},
    {"UseVariable", {Y, N, N, 0}},
    {"FilterVariable", {N, N, N, 0}},
    {"Filter", {N, N, N, 0}},
    {"PromptWithList", {Y, Y, Y, 356400}},
    {"PromptForUserInput", {N, N, Y, 356400}},
    {"PromptForFile", {Y, Y, N, 0}},
    {"CustomPrompt", {Y, Y, Y, 356400}},
    {"SpeakText", {N, N, Y, 356400}},
    {"PlaySound", {Y, N, Y, 356400}},
    {"SystemAction", {N, N, N, 0}},
    {"DebuggerAction", {N, N, N, 0}},
    {"SystemVolume", {N, N, N, 0}},
    {"SendMIDIMessage", {Y, Y, N, 0}},
    {"Growl", {N, N, N, 0}},
    {"Log", {N, N, N, 0}},
    {"Notification", {N, N, N, 0}},
    {"StreamDeckShow", {N, N, N, 0}},
    {"StreamDeckSetTitle", {N, N, N, 0}},
    {"StreamDeckSetImage", {Y, N, N, 0}},
    {"SetDesktopImage", {Y, Y, N, 0}},
    {"ApplicationsPaletteToggle", {N, N, N, 0}},
    {"SetClipboardToImage", {Y, Y, N, 0}},
    {"SetClipboardToFileReference", {Y, Y, N, 0}},
    {"SetNextEngineWindow", {Y, N, N, 0}},
    {"PromptForRect", {N, N, Y, 356400}},
    {"TryCatch", {N, N, Y, 356400}},
    {"Throw", {Y, Y, N, 0}},
    {"DisplayProgress", {Y, N, N, 0}},
    {"PasteByName", {Y, Y, Y, 356400}},
    {"PauseUntilChange", {N, N, Y, 356400}},
    {"ExecuteSubroutine", {Y, Y, Y, 356400}},
    {"Return", {N, N, N, 0}},
    {"PromptForSnippet", {N, Y, Y, 356400}},
    {"CreateCalendarEvent", {N, N, N, 0}},
    {"SendPushoverNotification", {Y, Y, Y, 60}},
    {"SelectMenuByName", {Y, Y, N, 0}},
    {"SetScreenResolution", {Y, Y, N, 0}},
    {"SetAudioDevice", {Y, N, N, 0}},
    {"MuteAudioDevice", {Y, N, N, 0}},
    {"RemoveClipboardFlavors", {Y, N, N, 0}},
    {"GetLocation", {Y, Y, Y, 20}},
};
static_assert(std::size(kNewActions) == kHActionTypeCount);

QVariantMap PlugIn(const char* folder)
{
    return {{"MacroActionType", "PlugIn"}, {"PlugInFolderName", folder}, {"PlugInParameters", QVariantMap()}};
}

// Plug-ins whose descriptions give their time-out in each way one can.
const struct
{
    const char* folder;
    QVariantMap description;
} kPlugIns[] = {
    {"Waits Thirty", {{"Name", "Waits Thirty"}, {"Timeout", 30}}},
    {"Never Waits", {{"Name", "Never Waits"}, {"Timeout", 0}}},
    {"One Hundredth", {{"Name", "One Hundredth"}, {"Timeout", 0.01}}},
    {"Two Hundredths", {{"Name", "Two Hundredths"}, {"Timeout", 0.02}}},
    {"Spaced Key", {{"Name", "Spaced Key"}, {"Time Out", 12.5}}},
    {"Both Keys", {{"Name", "Both Keys"}, {"Timeout", 7}, {"Time Out", 12}}},
    {"Text Time-Out", {{"Name", "Text Time-Out"}, {"Timeout", "30"}}},
    {"Boolean Time-Out", {{"Name", "Boolean Time-Out"}, {"Timeout", true}}},
    {"No Time-Out", {{"Name", "No Time-Out"}}},
};

class ActionFailureAndTimeOut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir folder(APlugIn::PlugInsFolder());
        for (const auto& plugIn : kPlugIns)
        {
            const QString name = QString::fromUtf8(plugIn.folder);
            ASSERT_TRUE(folder.mkpath(name));
            ASSERT_TRUE(PlistWriteFile(plugIn.description,
                                       folder.filePath(name + QStringLiteral("/Quavrel Action.plist")),
                                       PlistFormat::XML));
        }
        APlugIn::ClearCache();
    }
    void TearDown() override
    {
        // Other tests of this program read the same plug-in folder.
        const QDir folder(APlugIn::PlugInsFolder());
        for (const auto& plugIn : kPlugIns)
            QDir(folder.filePath(QString::fromUtf8(plugIn.folder))).removeRecursively();
        APlugIn::ClearCache();
    }
};

TEST_F(ActionFailureAndTimeOut, EveryNewActionAnswersAsPinned)
{
    for (int32_t value = 0; value < kHActionTypeCount; ++value)
    {
        const auto& row = kNewActions[value];
        SCOPED_TRACE(row.type);
        ASSERT_EQ(HActionTypeName(HActionType(value)), QString::fromLatin1(row.type))
            << "the table is in value order";
        const std::unique_ptr<HBaseAction> action = HBaseAction::CreateActionOfType(HActionType(value));
        ASSERT_TRUE(action);
        EXPECT_EQ(FactsOf(*action), row.facts);
    }
}

TEST_F(ActionFailureAndTimeOut, SettingsThatChangeTheAnswers)
{
    const struct
    {
        const char* label;
        QVariantMap action;
        Facts facts;
    } cases[] = {
        // A plug-in's period is its description's, read under either key ("Timeout" first);
        // it has a time-out only above a hundredth of a second.
        {"plug-in of 30 seconds", PlugIn("Waits Thirty"), {Y, Y, Y, 30}},
        {"plug-in of 0 seconds", PlugIn("Never Waits"), {Y, Y, N, 0}},
        {"plug-in of a hundredth", PlugIn("One Hundredth"), {Y, Y, N, 0.01}},
        {"plug-in of two hundredths", PlugIn("Two Hundredths"), {Y, Y, Y, 0.02}},
        {"plug-in under Time Out", PlugIn("Spaced Key"), {Y, Y, Y, 12.5}},
        {"plug-in under both keys", PlugIn("Both Keys"), {Y, Y, Y, 7}},
        // Only a number counts; anything else leaves the type's 99 hours.
        {"plug-in time-out as text", PlugIn("Text Time-Out"), {Y, Y, Y, 356400}},
        {"plug-in time-out as a boolean", PlugIn("Boolean Time-Out"), {Y, Y, Y, 356400}},
        {"plug-in without a time-out", PlugIn("No Time-Out"), {Y, Y, Y, 356400}},
        {"plug-in not installed", PlugIn("Not Installed"), {Y, Y, Y, 356400}},
        {"press button waiting",
         {{"MacroActionType", "PressButton"}, {"WaitForEnabledButton", true}},
         {Y, Y, Y, 60}},
        {"press button not waiting",
         {{"MacroActionType", "PressButton"}, {"WaitForEnabledButton", false}},
         {Y, Y, N, 60}},
        {"find image waiting", {{"MacroActionType", "FindImage"}, {"WaitForImage", true}}, {Y, N, Y, 60}},
        {"mouse click waiting",
         {{"MacroActionType", "MouseMoveAndClick"}, {"WaitForImage", true}},
         {Y, Y, Y, 60}},
        {"browser clicking a link",
         {{"MacroActionType", "SafariControl"}, {"Command", "ClickLink"}},
         {Y, N, N, 356400}},
        {"browser opening a window",
         {{"MacroActionType", "SafariControl"}, {"Command", "NewWindow"}},
         {Y, N, Y, 356400}},
        {"semaphore unlock",
         {{"MacroActionType", "Semaphore"}, {"SemaphoreAction", "Unlock"}, {"SemaphoreName", "s"}},
         {Y, Y, N, 3600}},
        {"semaphore reset",
         {{"MacroActionType", "Semaphore"}, {"SemaphoreAction", "Reset"}, {"SemaphoreName", "s"}},
         {N, Y, N, 3600}},
        {"set variable to an invalid name",
         {{"MacroActionType", "SetVariableToText"}, {"Variable", "1abc"}},
         {Y, Y, N, 0}},
        {"password to an invalid name",
         {{"MacroActionType", "SetVariableToKeychainPassword"}, {"Variable", "a-b"}},
         {Y, Y, N, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<HBaseAction> action = Load(c.action);
        ASSERT_TRUE(action);
        EXPECT_EQ(FactsOf(*action), c.facts);
        // A copy answers as the original: the executor runs clones.
        EXPECT_EQ(FactsOf(*action->Clone()), c.facts);
    }
}

} // namespace ActionFailureAndTimeOutTests
