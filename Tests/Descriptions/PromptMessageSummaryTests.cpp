#include <gtest/gtest.h>

#include <QUuid>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Mail/AMailSendMessage.h"
#include "Actions/Mail/ASendSMS.h"
#include "Actions/Mail/ASetMailStatus.h"
#include "Actions/Notifications/ASendPushoverNotification.h"
#include "Actions/Prompts/AAlert.h"
#include "Actions/Prompts/APromptWithList.h"
#include "Descriptions/HBaseActionDescription.h"
#include "SummaryCases.h"

// A namespace of its own: the unity build joins this folder's files.
namespace PromptMessageSummaryTests
{
using SummaryCases::CheckSummaries;
using SummaryCases::Load;
using SummaryCases::With;

const std::string kUserText = "<div class=\"UserText\">";

TEST(PromptSummary, SavedSettingsGiveTheseBodies)
{
    const QVariantMap list{{"MacroActionType", "PromptWithList"}, {"Sort", false},      {"AllowMultiple", false},
                           {"AlwaysShowAllEntries", false},      {"TrimLines", false},
                           {"PromptUID", "6B29FC40-CA47-1067-B31D-00DD010662DA"}};
    const QVariantMap file{{"MacroActionType", "PromptForFile"}, {"Parameter", "report"}, {"Variable", "Chosen"}};
    CheckSummaries({
        {"list: only trim lines", With(list, {{"TrimLines", true}}), "", "\n\n\nTrimming lines.<br />\n\n"},
        {"list: sort and multiple", With(list, {{"Sort", true}, {"AllowMultiple", true}}), "",
         "\n\n\nSorting entries and allowing multiple selections.<br />\n\n"},
        {"list: every option, search and width",
         With(list, {{"Sort", true},
                     {"AllowMultiple", true},
                     {"AlwaysShowAllEntries", true},
                     {"TrimLines", true},
                     {"InitialSearch", "a<b"},
                     {"WindowWidth", "Wide"}}),
         "",
         "\nDefault search: a&#60;b.<br />\n\nSorting entries&#44; allowing multiple selections&#44; always "
         "showing all entries and trimming lines.<br />\nWide window.<br />\n"},
        {"list: no option", list, "", "\n\n\n\n\n"},
        {"folder: neither name nor kind", With(file, {{"FileType", "Folder"}}), "",
         "\n\n\n\n\nTo variable Chosen<br />\n"},
        {"file: the parameter is a kind",
         With(file, {{"FileType", "File"}, {"WindowTitle", "Pick"}, {"Location", "/home/ann"}}), "",
         "\nWith title “Pick”<br />\n\nFile kind “report”<br />\nInitial directory “/home/ann”<br />\nTo "
         "variable Chosen<br />\n"},
        {"new file: the parameter is a name", With(file, {{"FileType", "NewFile"}}), "",
         "\n\nDefault name “report”<br />\n\n\nTo variable Chosen<br />\n"},
        {"rectangle", {{"MacroActionType", "PromptForRect"}, {"Variable", "Area"}}, "",
         "\nTo variable Area<br />\n"},
        {"user input with variables and buttons",
         {{"MacroActionType", "PromptForUserInput"},
          {"Prompt", "Who"},
          {"Variables", QVariantList{QVariantMap{{"Variable", "Name"}, {"Default", "Ann & Bo"}},
                                     QVariantMap{{"Variable", "Age"}, {"Default", ""}}}},
          {"Buttons", QVariantList{QVariantMap{{"Button", "OK"}, {"Cancel", false}},
                                   QVariantMap{{"Button", "Stop"}, {"Cancel", true}}}}},
         "",
         "\n " + kUserText +
             "Who</div>\n\n\tInput the following variables:\n\t<ul class=\"VariableList\">\n\t\t\n\t\t\t<li>Name "
             "(default to ‘Ann &#38; Bo’)</li>\n\t\t\n\t\t\t<li>Age</li>\n\t\t\n\t</ul>\n\n\n\tFinish with the "
             "following buttons:\n\t<ul class=\"VariableList\">\n\t\t\n\t\t\t<li>OK</li>\n\t\t\n\t\t\t<li>Stop "
             "(cancel macro)</li>\n\t\t\n\t</ul>\n\n"},
        {"alert without a sound path", {{"MacroActionType", "Alert"}, {"Title", "T"}, {"Text", "Hello"}}, "",
         "\n " + kUserText + "Hello</div>\n\n"},
        {"alert with a sound file",
         {{"MacroActionType", "Alert"}, {"Text", "Hi"}, {"SoundPath", "/usr/share/sounds/bell.oga"}}, "",
         "\n " + kUserText + "Hi</div>\nPlay sound bell<br/>\n"},
        {"alert with the default sound",
         {{"MacroActionType", "Alert"}, {"Text", "Hi"}, {"SoundPath", AAlert::DefaultSoundName()}}, "",
         "\n " + kUserText + "Hi</div>\nPlay sound Default Sound<br/>\n"},
        {"custom prompt with its text, floating",
         {{"MacroActionType", "CustomPrompt"}, {"UseText", true}, {"Text", "<b>x</b>"}, {"Floating", true},
          {"Resizable", true}, {"HasTitle", false}},
         "Floating Custom HTML Prompt",
         "\n \n <div class=\"UserText\">&#60;b&#62;x&#60;/b&#62;</div>\n\nResizable.<br />\n\nWithout Title "
         "Bar.<br />\n"},
        {"custom prompt from a file, not floating",
         {{"MacroActionType", "CustomPrompt"}, {"UseText", false}, {"Path", "/tmp/p.html"}, {"Floating", false},
          {"Asynchronously", true}, {"Transparent", true}},
         "Custom HTML Prompt",
         "\n Path: /tmp/p.html<br />\n \nAsyncronously.<br />\n\nTransparent.<br />\n\n"},
        {"progress", {{"MacroActionType", "DisplayProgress"}, {"Title", "Copying"}, {"Progress", "40"}},
         "Display Progress “Copying” at 40", ""},
    });
}

TEST(MessageSummary, SavedSettingsGiveTheseBodies)
{
    const QVariantMap push{{"MacroActionType", "SendPushoverNotification"},
                           {"Token", "tok"},
                           {"User", "usr"},
                           {"Title", "Hi"},
                           {"Message", "Body"},
                           {"MessageKind", "Monospace"},
                           {"EmergencyRetry", 300},
                           {"EmergencyExpire", 7200}};
    const std::string head = "\nToken: tok<br/>\nUser: usr<br/>\n";
    const std::string middle = "Title: Hi<br/>\nMessage Kind: Monospace<br/>\nMessage: <br/>\n" + kUserText +
                               "Body</div>\n";
    CheckSummaries({
        {"push to a device at priority 1", With(push, {{"Device", "phone"}, {"Priority", 1}}), "",
         head + "Device: phone<br/>\n" + middle + "Priority: High<br/>\n\n\nDefault Sound<br/>\n"},
        {"push to all devices at priority 2", With(push, {{"Priority", 2}, {"URL", "example"},
                                                           {"Sound", "siren"}, {"SoundTitle", "Siren"}}),
         "",
         head + "All Devices<br/>\n" + middle +
             "Priority: Emergency, retry every 5 minutes , expire after 2 hours <br/>\nURL: example<br/>\n\n"
             "Sound: Siren\n"},
        {"push at the lowest priority without a message",
         With(push, {{"Priority", -2}, {"Message", ""}, {"MessageKind", "Normal"}}), "",
         head + "All Devices<br/>\nTitle: Hi<br/>\nMessage Kind: Normal<br/>\nMessage: <br/>\n\n"
                "Priority: Lowest<br/>\n\n\nDefault Sound<br/>\n"},
        {"notification", {{"MacroActionType", "Notification"}, {"Subtitle", "Sub"}, {"SoundName", "Glass"},
                          {"Text", "Done"}},
         "", "\nSubtitle: Sub.<br />\nPlay Sound: Glass.<br />\n" + kUserText + "Done</div>\n"},
        {"notification with text only", {{"MacroActionType", "Notification"}, {"Subtitle", ""}, {"Text", "Done"}},
         "", "\n\n\n" + kUserText + "Done</div>\n"},
        {"text message", {{"MacroActionType", "SendSMS"}, {"Content", "Later"}}, "",
         "\n" + kUserText + "Later</div>\n"},
        {"mail with every header",
         {{"MacroActionType", "MailSendMessage"}, {"To", "ann"}, {"Cc", "bo"}, {"Bcc", "cy"},
          {"Subject", "S&P"}, {"From", "me"}, {"Attachment", "/tmp/f"}, {"Content", "Hello"}},
         "Send Mail Message",
         "\nTo: ann<br />\nCc: bo<br />\nBcc: cy<br />\nSubject: S&#38;P<br />\nFrom: me<br />\n<!--  -->\n"
         "Attachment: /tmp/f<br />\n<!-- Signature: <em>default</em><br /> -->\n" + kUserText + "Hello</div>\n"},
        {"mail from the default sender", {{"MacroActionType", "MailSendMessage"}, {"Content", ""}},
         "Send Mail Message",
         "\n\n\n\n\nFrom: <em>default</em><br />\n<!--  -->\n\n<!-- Signature: <em>default</em><br /> -->\n\n"},
    });
}

TEST(PushoverKeys, WholeKeysAreTwentyToFortyLettersOrDigits)
{
    const struct
    {
        QString key;
        bool valid;
    } cases[] = {
        {QString(19, u'a'), false},
        {QString(20, u'a'), true},
        {QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi"), true},
        {QStringLiteral("azGDORePK8gMaC0QOYAM-EEuzJnyUi"), false},
        {QString(40, u'Z'), true},
        {QString(41, u'Z'), false},
        {QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi\n"), false},
        {QStringLiteral("äzGDORePK8gMaC0QOYAMyEEuzJnyUi"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ASendPushoverNotification::ValidToken(c.key), c.valid);
        EXPECT_EQ(ASendPushoverNotification::ValidUser(c.key), c.valid);
    }
}

TEST(MailStatusValue, OnlyPlainNumbersInTheCommandsRange)
{
    const struct
    {
        const char* command;
        const char* value;
        bool simple;
        int64_t number;
    } cases[] = {
        {"FlagIndex", "7", true, 7},  {"FlagIndex", "8", false, 8},  {"FlagIndex", "07", false, -99},
        {"FlagIndex", "x", false, -99}, {"FlagIndex", "0", true, 0}, {"FlagIndex", "-1", false, -1},
        {"FlagIndex", " 3", false, -99}, {"Read", "0", true, 0},     {"Read", "1", true, 1},
        {"Read", "2", false, 2},      {"Junk", "1", true, 1},        {"Flagged", "", false, -99},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + c.value);
        const auto action = Load({{"MacroActionType", "SetMailStatus"}, {"Command", c.command}, {"Value", c.value}});
        ASSERT_TRUE(action);
        int64_t number = 12345;
        EXPECT_EQ(static_cast<const ASetMailStatus&>(*action).IsSimpleValue(number), c.simple);
        EXPECT_EQ(number, c.number);
    }
}

TEST(PromptDefaults, AlertGetsTheDefaultTextUnlessTitled)
{
    auto fresh = Load({{"MacroActionType", "Alert"}, {"Title", ""}, {"Text", "kept?"}});
    ASSERT_TRUE(fresh);
    fresh->UpdateToDefaultValues(false);
    const auto& alert = static_cast<const AAlert&>(*fresh);
    EXPECT_EQ(alert.GetTitle().toStdString(), "Alert");
    EXPECT_EQ(alert.GetText().toStdString(), "Something happened.");

    auto titled = Load({{"MacroActionType", "Alert"}, {"Title", "Mine"}, {"Text", "Mine too"}});
    ASSERT_TRUE(titled);
    titled->UpdateToDefaultValues(false);
    EXPECT_EQ(static_cast<const AAlert&>(*titled).GetText().toStdString(), "Mine too");
    titled->UpdateToDefaultValues(true);
    EXPECT_EQ(static_cast<const AAlert&>(*titled).GetTitle().toStdString(), "Alert");
}

TEST(PromptDefaults, APastedListPromptGetsAKeyOfItsOwn)
{
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    auto action = Load({{"MacroActionType", "PromptWithList"}, {"PromptUID", uid}});
    ASSERT_TRUE(action);
    auto& list = static_cast<APromptWithList&>(*action);
    ASSERT_EQ(list.GetPromptUID(), uid);
    list.UpdateForPasteOrAdd();
    EXPECT_NE(list.GetPromptUID(), uid);
    EXPECT_FALSE(QUuid::fromString(list.GetPromptUID()).isNull());
}
} // namespace PromptMessageSummaryTests

namespace PromptMessageSummaryTests
{
// Nothing here lists Messages correspondents or Mail senders: the panes get empty lists at once.
TEST(MessageSources, CorrespondentsAndSendersAreEmptyAtOnce)
{
    ASendSMS::CacheBuddies(false);
    EXPECT_TRUE(ASendSMS::GetBuddies().isEmpty());
    EXPECT_TRUE(ASendSMS::GetBuddies().isEmpty());
    EXPECT_TRUE(AMailSendMessage::GetFroms().isEmpty());
}
} // namespace PromptMessageSummaryTests
