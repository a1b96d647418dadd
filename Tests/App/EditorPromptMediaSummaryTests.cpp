// The summaries of the prompt, notification, message, media and device actions as a user sees
// them: a macro file written by Python's plistlib with one macro per family, each macro chosen
// from another X client and its summary read over AT-SPI.
#include "EditorSummaryRun.h"

#include "PrivateXServer.h"

namespace
{
const char kWritePromptMediaMacros[] = R"PY(
import plistlib, sys

def macro(n, name, actions):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000006C%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}
prompts = [
    {"MacroActionType": "PromptForUserInput", "Prompt": "Who is there", "Title": "Ask",
     "Variables": [{"Variable": "Name", "Default": "Ann"}], "Buttons": [{"Button": "Stop", "Cancel": True}]},
    {"MacroActionType": "PromptWithList", "PromptUID": "6B29FC40-CA47-1067-B31D-00DD010662DA", "Sort": True,
     "AllowMultiple": True, "AlwaysShowAllEntries": False, "TrimLines": False, "InitialSearch": "fruit"},
    {"MacroActionType": "PromptForFile", "FileType": "Folder", "Parameter": "unused", "Variable": "Chosen",
     "WindowTitle": "Pick one"},
    {"MacroActionType": "PromptForSnippet", "Text": "Snippet words"},
    {"MacroActionType": "PromptForRect", "Variable": "Area"},
    {"MacroActionType": "CustomPrompt", "UseText": False, "Path": "/tmp/prompt.html", "Floating": False,
     "Resizable": True},
    {"MacroActionType": "Alert", "Title": "Heads up", "Text": "Alert words", "SoundPath": "/tmp/bell.oga"},
    {"MacroActionType": "DisplayProgress", "Title": "Copying", "Progress": "40"},
]
notifications = [
    {"MacroActionType": "Notification", "Title": "Done", "Subtitle": "Backup", "Text": "Notice words",
     "SoundName": "Glass"},
    {"MacroActionType": "SendPushoverNotification", "Token": "tok", "User": "usr", "Title": "Hi",
     "Message": "Push words", "MessageKind": "Normal", "Priority": 2, "EmergencyRetry": 300,
     "EmergencyExpire": 7200},
    {"MacroActionType": "Growl", "Title": "Old", "Text": "Growl words"},
]
mail = [
    {"MacroActionType": "SendSMS", "Content": "Message words"},
    {"MacroActionType": "MailSendMessage", "To": "ann", "Subject": "Report", "Content": "Mail words"},
    {"MacroActionType": "SetMailStatus", "Command": "Read", "Value": "1"},
]
media = [
    {"MacroActionType": "PlaySound", "Path": "/", "DeviceID": "DEFAULT", "Volume": 40},
    {"MacroActionType": "SpeakText", "Text": "Spoken words", "Rate": "Default"},
    {"MacroActionType": "iTunesControl", "Command": "SetRating", "Argument": "100"},
    {"MacroActionType": "QuickTimePlayerControl", "Command": "SetVolume", "Argument": "50"},
    {"MacroActionType": "SystemVolume"},
    {"MacroActionType": "SendMIDIMessage", "MIDIMessageType": "Packet", "Packet": "90 3C 3F"},
]
devices = [
    {"MacroActionType": "CreateCalendarEvent", "Calendar": "Home", "Title": "Dentist", "StartDate": "today",
     "EndDate": "2", "DurationKind": "Hours", "RecurringKind": "Weekly", "AlarmKind": "Minutes"},
    {"MacroActionType": "GetLocation", "Variable": "Here"},
    {"MacroActionType": "StreamDeckSetImage", "FromType": "Clipboard"},
    {"MacroActionType": "SetNetworkLocation", "NetworkLocation": "Office"},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000601", "Name": "Prompts and Media", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Prompts Family", prompts), macro(2, "Notifications Family", notifications),
                    macro(3, "Mail Family", mail), macro(4, "Media Family", media),
                    macro(5, "Devices Family", devices)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F601",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";
} // namespace

TEST(EditorPromptMediaSummary, EveryFamilyShowsItsBodies)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const std::vector<EditorSummaryRun::FamilyCase> cases = {
        {"Prompts Family",
         {"Default search: fruit.", "Input the following variables:", "Name (default to \u2018Ann\u2019)",
          "Stop (cancel macro)", "Sorting entries and allowing multiple selections.", "With title \u201CPick one\u201D",
          "To variable Chosen", "Snippet words", "To variable Area", "Path: /tmp/prompt.html", "Resizable.",
          "Custom HTML Prompt", "Alert words", "Play sound bell", "Display Progress \u201CCopying\u201D at 40"}},
        {"Notifications Family",
         {"Subtitle: Backup.", "Play Sound: Glass.", "Notice words", "All Devices", "Message Kind: Normal",
          "Push words", "Priority: Emergency, retry every 5 minutes , expire after 2 hours", "Default Sound"}},
        {"Mail Family", {"Message words", "Send Mail Message", "To: ann", "Subject: Report", "From: default",
                         "Mail words"}},
        {"Media Family",
         {"Out Default Output Device at 40% volume.",
          "Speak Text with the default voice (English (Great Britain)) at the voice's own rate", "Spoken words"}},
        {"Devices Family",
         {"Create in calendar \u201CHome\u201D", "Start Date: today", "Duration: 2 hours", "Recurring: Weekly"}},
    };
    EditorSummaryRun::ExpectFamiliesShown(display, kWritePromptMediaMacros, QStringLiteral("prompt-media-macros.plist"),
                                          cases);
}
