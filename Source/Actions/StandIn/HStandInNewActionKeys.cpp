// The keys a new action writes beyond the base keys, for the types still served by the
// stand-in. Sub-objects appear under the keys they are saved with; sub-objects whose default
// writes nothing (the system clipboard, a destination that is its source, an unnamed clipboard
// reference, the front application, settings marked "not written") add nothing here.
#include "Actions/StandIn/HStandInAction.h"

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
    // A result disposition of `kind`: its variable, the system clipboard and no save path.
    Keys& Results(const char* kind)
    {
        return Text("DisplayKind", kind).Text("VarName", "VarName").Text("SaveToPath");
    }
    Keys& PromptUID() { return Set("PromptUID", QVUUIDString()); }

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
    case HActionType::ExecuteJavaScriptForCustomPrompt:
        k.Text("WindowID").Flag("UseText", true).Text("Text").Text("Path").Results("None");
        break;
    case HActionType::SetNetworkLocation:
        k.Text("NetworkLocation");
        break;
    case HActionType::SimulateHardwareKey:
        k.Text("HardwareKey", "PLAY");
        break;
    case HActionType::Alert:
        k.Text("SoundPath");
        break;
    case HActionType::iTunesControl:
    case HActionType::QuickTimePlayerControl:
        k.Text("Command", "PlayPause").Text("Argument");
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
    case HActionType::PromptForRect:
        k.Text("InputType", "Rect").Variable().Flag("PreserveNegativeRectangles", false);
        break;
    case HActionType::DisplayProgress:
        k.Text("Title", "Quavrel Progress").Text("Progress", "50");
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
    case HActionType::SetAudioDevice:
        k.Text("Device").Text("Direction", "Output");
        break;
    case HActionType::MuteAudioDevice:
        k.Text("Device", "OUTPUTDEVICE").Text("Mute", "Toggle");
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
