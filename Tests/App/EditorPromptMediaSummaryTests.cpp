// The summaries of the prompt, notification, message, media and device actions as a user sees
// them: a macro file written by Python's plistlib with one macro per family, each macro chosen
// from another X client and its summary read over AT-SPI. The engine then runs the sound, the
// notification and the progress macros of the same file from links another program opens: a
// pulse server of the test's own hears the sound, python3-dbusmock's notification server records
// the notification and the progress panel is read over AT-SPI, as the summaries said.
#include "EditorSummaryRun.h"

#include <algorithm>

#include "MonitorRecording.h"
#include "PrivatePulseServer.h"
#include "PrivateXServer.h"
#include "SessionBusMock.h"

namespace
{
const char kWritePromptMediaMacros[] = R"PY(
import plistlib, sys

sound_file = "@SOUND_FILE@"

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
notify = {"MacroActionType": "Notification", "Title": "Done", "Subtitle": "Backup", "Text": "Notice words",
          "SoundName": "Glass"}
notifications = [
    notify,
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
# What the engine runs: the same settings as the family macros, but the sound, which is a file.
runs = [
    macro(6, "Sound Run", [{"MacroActionType": "PlaySound", "Path": sound_file, "DeviceID": "DEFAULT",
                            "Volume": 40}]),
    macro(7, "Notify Run", [notify]),
    macro(8, "Progress Run", [prompts[-1]]),
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000601", "Name": "Prompts and Media", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Prompts Family", prompts), macro(2, "Notifications Family", notifications),
                    macro(3, "Mail Family", mail), macro(4, "Media Family", media),
                    macro(5, "Devices Family", devices)]},
        {"UID": "0E1D7A11-0000-4000-8000-000000000602", "Name": "Runs", "CreationDate": 788000000.0,
         "Macros": runs},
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

// The engine's log, for the message of a failed wait.
std::string PromptMediaEngineLog()
{
    return TestSupport::LogLines().join(QLatin1Char('\n')).toStdString();
}
} // namespace

TEST(EditorPromptMediaSummary, EveryFamilyShowsItsBodiesAndTheEngineRunsThem)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::PrivatePulseServer pulse({QStringLiteral("one")});
    if (!pulse)
        GTEST_SKIP() << pulse.Error().toStdString();
    TestSupport::SessionBusMock notifications;
    ASSERT_TRUE(notifications.Start(QStringLiteral("notification_daemon"), QStringLiteral("org.freedesktop.Notifications"),
                                    QStringLiteral("/org/freedesktop/Notifications")));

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
        {"Sound Run", {"Out Default Output Device at 40% volume."}},
        {"Notify Run", {"Subtitle: Backup.", "Play Sound: Glass.", "Notice words"}},
        {"Progress Run", {"Display Progress \u201CCopying\u201D at 40"}},
    };
    const QString sound = TestSupport::Fixture(QStringLiteral("Media/tone-short.wav"));
    const std::string script =
        QString::fromUtf8(kWritePromptMediaMacros).replace(QStringLiteral("@SOUND_FILE@"), sound).toStdString();
    const QString fileName = QStringLiteral("prompt-media-macros.plist");
    EditorSummaryRun::ExpectFamiliesShown(display, script.c_str(), fileName,
                                          {QStringLiteral("Prompts and Media"), QStringLiteral("Runs")}, cases);
    if (HasFatalFailure())
        return;

    // The engine on the same file, with the pulse server's address where any pulse client looks.
    TestSupport::EngineOnX11 engine;
    engine.AddEnvironment(QStringLiteral("PULSE_SERVER"), pulse.Address());
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = TestSupport::TestRoot() + QLatin1Char('/') + fileName}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EngineMacroRuns runs;
    const auto openLink = [](const char* macro)
    {
        const TestSupport::OutsideRun opened =
            TestSupport::RunToEnd(TestSupport::EngineProgram(),
                                  {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://m=") + QString::fromUtf8(macro)});
        EXPECT_EQ(opened.exitCode, 0) << macro << ": " << opened.output.toStdString();
    };

    // The 0.3 s tone at half the full level, on the default output at 40 %: the server's volume is
    // cubic, so the samples come out at 0.4³ of their level (a full, linear or muted level is far
    // outside the bounds).
    {
        TestSupport::MonitorRecording one(pulse.Address(), QStringLiteral("one"));
        ASSERT_TRUE(one.Started());
        ASSERT_TRUE(one.WaitFor(0.1));
        openLink("Sound%20Run");
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Sound Run"))) << PromptMediaEngineLog();
        const TestSupport::Heard tone = one.UntilQuietAfterSound(0.3);
        EXPECT_NEAR(tone.Seconds(), 0.3, 0.05);
        EXPECT_NEAR(tone.peak, 16383 * 0.064, 500);
    }

    // The notification server gets the title, the subtitle before the text and the sound.
    openLink("Notify%20Run");
    ASSERT_TRUE(notifications.WaitForCalls(QStringLiteral("Notify"), 1));
    const auto shown = notifications.Calls(QStringLiteral("Notify"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].arguments.value(3).toString(), QStringLiteral("Done"));
    EXPECT_EQ(shown[0].arguments.value(4).toString(), QStringLiteral("Backup\nNotice words"));
    EXPECT_EQ(shown[0].arguments.value(6).toMap().value(QStringLiteral("sound-name")).toString(), QStringLiteral("Glass"));

    // The progress panel shows the title at 40 %, read as a screen reader reads it: the bar, and
    // the barber pole beside it (hidden, no value).
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    openLink("Progress%20Run");
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Progress Run"))) << PromptMediaEngineLog();
    const qint64 pid = engine.Process().processId();
    std::optional<XAXUIElement> title;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (title = TestSupport::ElementTitled(pid, QStringLiteral("Copying"))).has_value(); }, 20))
        << "the engine shows no element titled Copying";
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    std::vector<double> values;
    for (const auto& [name, element] : elements)
        if (element.GetAttributeValueAsString(QStringLiteral("AXRole")) == QStringLiteral("AXProgressIndicator"))
            values.push_back(element.CopyAttributeValueAsNumber(QStringLiteral("AXValue")).value_or(-1));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{0, 40}));
    accessibility.Stop();
    EXPECT_TRUE(engine.Quit());
}
