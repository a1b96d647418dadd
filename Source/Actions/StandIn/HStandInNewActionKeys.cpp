// The keys a new action writes beyond the base keys, for the types still served by the
// stand-in. Sub-objects appear under the keys they are saved with; sub-objects whose default
// writes nothing (the system clipboard, a destination that is its source, an unnamed clipboard
// reference, the front application, settings marked "not written") add nothing here.
#include "Actions/StandIn/HStandInAction.h"

#include "Conditions/CConditionList.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString L(const char* key)
{
    return qvr::localized(QString::fromLatin1(key));
}

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class Keys
{
public:
    Keys& Set(const char* key, const QVariant& value)
    {
        mKeys.insert(QString::fromLatin1(key), value);
        return *this;
    }
    Keys& Text(const char* key, const char* value = "") { return Set(key, S(value)); }
    Keys& Empty(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            Text(key);
        return *this;
    }
    Keys& Flag(const char* key, bool value) { return Set(key, value); }
    Keys& Number(const char* key, qint64 value) { return Set(key, value); }
    Keys& Variable(const char* name = "VarName") { return Text("Variable", name); }
    Keys& Source(const char* kind = "Clipboard") { return Text("Source", kind); }
    Keys& Conditions()
    {
        return Set("Conditions", CConditionList().CopyToPropertyList());
    }
    // A result disposition of `kind`: its variable, the system clipboard and no save path.
    Keys& Results(const char* kind)
    {
        return Text("DisplayKind", kind).Text("VarName", "VarName").Text("SaveToPath");
    }
    Keys& ImageSource(const char* kind)
    {
        // The default kind "Image" is not written.
        if (qstrcmp(kind, "Image") != 0)
            Text("ImageSource", kind);
        return *this;
    }
    Keys& PromptUID() { return Set("PromptUID", QVUUIDString()); }
    Keys& Captures() { return Set("Captures", QVariantList{QString("")}); }

    QVariantMap Take() { return std::move(mKeys); }

private:
    QVariantMap mKeys;
};
} // namespace

QVariantMap HStandInNewActionKeys(HActionType type)
{
    Keys k;
    switch (type)
    {
    case HActionType::ClipboardSwitcherCopy:
    case HActionType::ClipboardSwitcherCut:
    case HActionType::ClipboardSwitcherPaste:
    case HActionType::ClipboardHistorySwitcher:
        k.Flag("SwitcherUnderMouse", false);
        break;
    case HActionType::OCRImage:
        k.ImageSource("SystemClipboard").Text("Language").Results("Variable");
        break;
    case HActionType::File:
        k.Text("Operation", "Duplicate").Empty({"Source", "Destination"});
        break;
    case HActionType::ReadFile:
        k.Text("Destination", "Clipboard").Variable().Text("Source");
        break;
    case HActionType::WriteFile:
        k.Source("Clipboard")
            .Text("Format2", "PlainText")
            .Text("Format", "PlainText")
            .Text("Encoding", "UTF8")
            .Flag("Append", false)
            .Text("Destination")
            .Variable()
            .Text("Text");
        break;
    case HActionType::SetFileIcon:
        k.Text("Path").ImageSource("Image");
        break;
    case HActionType::NewFolder:
        k.Text("Destination").Flag("CreateIntermediate", false);
        break;
    case HActionType::SplitPath:
        k.Text("Path").Flag("AbbreviateWithTilde", false);
        break;
    case HActionType::PlugIn:
        k.Text("PlugInFolderName")
            .Set("PlugInParameters", QVariantMap())
            .Flag("TrimResultsNew", true)
            .Flag("IncludeStdErr", true)
            .Results("None");
        break;
    case HActionType::GetFileAttribute:
        k.Text("Attribute", "ModificationDate").Text("Path").Variable();
        break;
    case HActionType::SetFileAttribute:
        k.Text("Attribute", "ModificationDate").Text("Path").Text("Text", "NOW()");
        break;
    case HActionType::Open1File:
        k.Text("Path").Flag("IsDefaultApplication", true);
        break;
    case HActionType::SystemPrefPane:
        k.Text("NewFile");
        break;
    case HActionType::OpenURL:
        k.Set("URL", L("qvDefaultOpenURLValue")).Flag("IsDefaultApplication", true).Flag("OpenInBackground", false);
        break;
    case HActionType::GetURL:
        k.Set("URL", L("qvDefaultGetURLValue"))
            .Flag("RemoteTrigger", false)
            .Text("Parameter")
            .Flag("TrimResults", true)
            .Results("Variable");
        break;
    case HActionType::ExecuteShortcut:
        k.Text("Shortcut")
            .Text("ExecuteOrEdit", "Execute")
            .Flag("TrimResults", true)
            .Flag("IncludeStdErr", false)
            .Source("Clipboard")
            .Results("None");
        break;
    case HActionType::ExecuteJavaScriptForCustomPrompt:
        k.Text("WindowID").Flag("UseText", true).Text("Text").Text("Path").Results("None");
        break;
    case HActionType::ExecuteWorkflow:
        k.Text("Path").Results("None");
        break;
    case HActionType::ExecuteMacro:
        k.Text("MacroUID").Flag("UseParameter", false).Text("Parameter").Flag("Asynchronously", false);
        break;
    case HActionType::SetFindPasteboard:
        k.Text("Text");
        break;
    case HActionType::SetNetworkLocation:
        k.Text("NetworkLocation");
        break;
    case HActionType::SimulateHardwareKey:
        k.Text("HardwareKey", "PLAY");
        break;
    case HActionType::PressButton:
        k.Set("ButtonName", L("kUntitledButton")).Flag("WaitForEnabledButton", false);
        break;
    case HActionType::DarkMode:
        k.Text("DarkModeAction", "Toggle");
        break;
    case HActionType::Semaphore:
        k.Text("SemaphoreAction", "Lock").Text("SemaphoreName", "Semaphore Name");
        break;
    case HActionType::ScreenCapture:
        k.Flag("IncludeShadows", true).Flag("AlwaysNominalResolution", false);
        break;
    case HActionType::FindImage:
        k.ImageSource("Image")
            .Number("Fuzz", 15)
            .Text("Selection", "Unique")
            .Variable()
            .Flag("DisplayMatches", false)
            .Flag("WaitForImage", false);
        break;
    case HActionType::TransformImage:
        k.Text("TransformAction", "FlipHorizontal").Text("Rotation", "45");
        break;
    case HActionType::ResizeImage:
        k.Text("ResizeAction", "ResizeTo").Text("Left", "100").Text("Top", "100").Text("Width", "100").Text("Height", "100");
        break;
    case HActionType::CompositeImage:
        k.Text("Left", "100").Text("Top", "100").Text("Width", "0").Text("Height", "0").Text("Text").Flag("UseText", false);
        break;
    case HActionType::GetImageSize:
        k.Text("Attribute", "PixelSize").Variable();
        break;
    case HActionType::PauseUntil:
        k.Conditions().Flag("ReduceCPUUsage", true);
        break;
    case HActionType::Assert:
    case HActionType::While:
    case HActionType::Until:
    case HActionType::IfThenElse:
        k.Conditions();
        break;
    case HActionType::For:
        k.Variable().Flag("DisplayProgress", false);
        break;
    case HActionType::Repeat:
        k.Text("CountExpression", "1").Flag("DisplayProgress", false);
        break;
    case HActionType::Group:
        k.Flag("DisplayProgress", false);
        break;
    case HActionType::Alert:
        k.Text("SoundPath");
        break;
    case HActionType::Comment:
        k.Set("Title", L("kCommentDefaultTitle")).Set("StyledText", L("kCommentDefaultText"));
        break;
    case HActionType::Cancel:
        k.Text("Action", "CancelThisMacro");
        break;
    case HActionType::iTunesControl:
    case HActionType::QuickTimePlayerControl:
        k.Text("Command", "PlayPause").Text("Argument");
        break;
    case HActionType::SafariControl:
        k.Text("Command", "NewTab").Text("Argument");
        break;
    case HActionType::ClipboardSwitcherMacroAction:
        k.Text("Action", "Paste");
        break;
    case HActionType::CutCopyPaste:
        k.Text("Action", "Copy");
        break;
    case HActionType::SetClipboardToText:
        k.Text("Text").Flag("JustDisplay", false);
        break;
    case HActionType::SetClipboardToPastClipboard:
    case HActionType::DeletePastClipboard:
        k.Text("PastExpression", "1");
        break;
    case HActionType::FilterClipboard:
        k.Text("Action", "RemoveStyles");
        break;
    case HActionType::SearchReplaceClipboard:
        k.Text("Action", "IgnoreCaseString").Empty({"Search", "Replace"});
        break;
    case HActionType::ApplyStyle:
        k.Text("StringRangeType", "All").Text("First", "2").Text("Second", "4").Set("Attributes", QVariantMap());
        break;
    case HActionType::ApplyTextFactory:
        k.Text("Path");
        break;
    case HActionType::SetVariableToText:
        k.Variable().Text("Text");
        break;
    case HActionType::SetVariablesToJSON:
        k.Text("Prefix", "JSON").Text("Text");
        break;
    case HActionType::SetJSONValue:
        k.Text("Target", "VariableName.field{field}[1]").Text("Text");
        break;
    case HActionType::SetDictionaryToJSON:
        k.Text("Dictionary", "DictionaryName").Text("Text");
        break;
    case HActionType::SetDictionaryValue:
        k.Text("Dictionary", "DictionaryName").Text("Key", "Key").Text("Value", "Value");
        break;
    case HActionType::SetVariableToKeychainPassword:
        k.Variable().Text("PasswordName", "Password Name").Text("PasswordAccount", "%UserLoginID%");
        break;
    case HActionType::SetKeychainPasswordToText:
        k.Text("PasswordName", "Password Name").Text("PasswordAccount", "%UserLoginID%").Text("Text");
        break;
    case HActionType::SetVariableToSafariField:
        k.Variable().Text("Field", "document.forms[0][0]");
        break;
    case HActionType::SetSafariFieldToText:
        k.Text("Field", "document.forms[0][0]").Text("Text");
        break;
    case HActionType::SetSafariCheckbox:
        k.Text("Field", "document.forms[0][0]").Text("Value", "1");
        break;
    case HActionType::SetSafariRadio:
        k.Text("Field", "document.forms[0][0]").Text("Value");
        break;
    case HActionType::SetMailStatus:
        k.Text("Command", "Flagged").Text("Value", "1");
        break;
    case HActionType::MailSendMessage:
        k.Text("Operation", "New")
            .Flag("SendNow", false)
            .Empty({"To", "Cc", "Bcc", "Subject", "From", "Content", "Attachment"})
            .Text("Signature", "none");
        break;
    case HActionType::SendSMS:
        k.Empty({"To", "Content"}).Flag("SendiMessage", false);
        break;
    case HActionType::SetVariableToCalculation:
        k.Variable().Text("Text", "1").Flag("UseFormat", false).Text("Format", "0.00");
        break;
    case HActionType::SearchReplaceVariable:
        k.Text("Action", "IgnoreCaseString").Variable().Empty({"Search", "Replace"});
        break;
    case HActionType::SearchReplace:
        k.Text("Action", "IgnoreCaseString").Text("Which", "All").Source("Clipboard").Empty({"Search", "Replace"});
        break;
    case HActionType::SearchVariable:
        k.Text("Action", "IgnoreCaseRegEx").Variable().Text("Search").Captures();
        break;
    case HActionType::SearchRegEx:
        k.Source("Clipboard").Text("Action", "IgnoreCaseRegEx").Text("Search").Captures();
        break;
    case HActionType::SearchClipboard:
        k.Text("Action", "IgnoreCaseRegEx").Text("Search").Captures();
        break;
    case HActionType::FilterVariable:
        k.Variable().Text("Action", "Capitalize");
        break;
    case HActionType::PromptWithList:
        k.Source("Clipboard")
            .PromptUID()
            .Empty({"WindowTitle", "InitialSearch"})
            .Flag("AllowMultiple", false)
            .Flag("Sort", true)
            .Flag("AlwaysShowAllEntries", false)
            .Flag("TrimLines", true);
        break;
    case HActionType::PromptForFile:
        k.Text("FileType", "File").Variable().Empty({"WindowTitle", "Parameter", "Location"});
        break;
    case HActionType::CustomPrompt:
        k.Flag("UseText", true)
            .Text("Text")
            .Flag("Floating", true)
            .Flag("Asynchronously", false)
            .Flag("Resizable", false)
            .Flag("Transparent", false)
            .Flag("HasTitle", true);
        break;
    case HActionType::SpeakText:
        k.Set("Text", L("kSpeakTextDefault")).Text("Voice").Text("Rate", "Default");
        break;
    case HActionType::PlaySound:
        k.Text("Path", "/System/Library/Sounds/Tink.aiff").Text("DeviceID", "SOUNDEFFECTS").Flag("Asynchronously", false);
        break;
    case HActionType::SystemAction:
        k.Text("SystemAction", "SystemBeep");
        break;
    case HActionType::Notification:
        k.Set("Title", L("kNotificationDefaultTitle"))
            .Set("Subtitle", L("kNotificationDefaultSubtitle"))
            .Set("Text", L("kNotificationDefaultText"))
            .Text("SoundName");
        break;
    case HActionType::StreamDeckShow:
        k.Text("ButtonID", "R1C1").Flag("Alert", false);
        break;
    case HActionType::StreamDeckSetTitle:
        k.Text("ButtonID", "R1C1").Text("Title");
        break;
    case HActionType::StreamDeckSetImage:
        k.Text("ButtonID", "R1C1").Text("FromType", "ThisMacro").Text("MacroUID").Text("Path");
        break;
    case HActionType::SetDesktopImage:
        k.Text("Scaling", "FillScreen").Text("Path");
        break;
    case HActionType::SetClipboardToImage:
        k.ImageSource("Image");
        break;
    case HActionType::SetClipboardToFileReference:
        k.Text("Path");
        break;
    case HActionType::PromptForRect:
        k.Text("InputType", "Rect").Variable().Flag("PreserveNegativeRectangles", false);
        break;
    case HActionType::Throw:
        k.Text("Text", "%ActionResult%");
        break;
    case HActionType::DisplayProgress:
        k.Text("Title", "Quavrel Progress").Text("Progress", "50");
        break;
    case HActionType::PasteByName:
        k.PromptUID().Text("InitialSearch").Flag("AllowMultiple", true).Flag("Sort", true);
        break;
    case HActionType::PauseUntilChange:
        k.Text("ChangeActionType", "Clipboard");
        break;
    case HActionType::ExecuteSubroutine:
        k.Text("MacroUID").Set("Parameters", QVariantList()).Text("ResultVariable");
        break;
    case HActionType::Return:
        k.Text("Text", "Result");
        break;
    case HActionType::PromptForSnippet:
        k.Text("Title", "Fill in the Snippet Fields").Text("Text").Results("Pasting");
        break;
    case HActionType::CreateCalendarEvent:
        k.Text("Title", "New Event")
            .Empty({"Calendar", "Location", "URL", "Description"})
            .Text("StartDate", "TIME(YEAR(),MONTH(),DAY()+1,9,0,0)-GMTOFFSET()")
            .Text("EndDate", "1.5")
            .Text("DurationKind", "Hours")
            .Flag("AllDay", false)
            .Text("RecurringKind", "None")
            .Text("Alarm")
            .Text("AlarmKind", "Minutes");
        break;
    case HActionType::SendPushoverNotification:
        k.Empty({"Token", "User", "Device", "Title", "Message", "URL", "URLTitle", "Sound"})
            .Text("MessageKind", "Normal")
            .Text("SoundTitle", "User Default")
            .Number("Priority", 0)
            .Number("EmergencyRetry", 300)
            .Number("EmergencyExpire", 10800);
        break;
    case HActionType::SelectMenuByName:
        k.PromptUID().Text("InitialSearch").Flag("Sort", true).Flag("FullPath", true);
        break;
    case HActionType::SetScreenResolution:
        k.Text("Screen", "SCREENINDEX(Main)").Text("Resolution");
        break;
    case HActionType::SetAudioDevice:
        k.Text("Device").Text("Direction", "Output");
        break;
    case HActionType::MuteAudioDevice:
        k.Text("Device", "OUTPUTDEVICE").Text("Mute", "Toggle");
        break;
    case HActionType::RemoveClipboardFlavors:
        k.Text("Text");
        break;
    case HActionType::GetLocation:
        k.Results("Variable");
        break;
    default:
        // No settings, or made by the class's own constructor once it is written.
        break;
    }
    return k.Take();
}
