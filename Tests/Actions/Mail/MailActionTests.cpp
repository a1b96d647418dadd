// Mail through the user's composer, as a mail handler receives it: a desktop entry of the test's
// own is the x-scheme-handler/mailto default, xdg-email hands it the mailto URL, and Python's
// urllib.parse reads that URL back. Set Mail Status checks its value as always and then fails
// clearly; Send SMS fails clearly and stops its macro.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "Actions/DesktopEntryRecorder.h"
#include "Actions/Mail/AMailSendMessage.h"
#include "Actions/Mail/ASendSMS.h"
#include "Actions/Mail/ASetMailStatus.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "OutsidePrograms.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/MailComposer.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "Utility/Files/FileReference.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace MailActionTests
{
// The handler's URL as Python reads it: {"path": ..., "query": {name: [values]}}.
QJsonObject ParsedByPython(const QString& url)
{
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, urllib.parse\n"
                                 "u = urllib.parse.urlsplit(sys.argv[1])\n"
                                 "print(json.dumps({'scheme': u.scheme, 'path': urllib.parse.unquote(u.path),\n"
                                 "  'query': urllib.parse.parse_qs(u.query, keep_blank_values=True)}))\n"),
                  url});
    RunMainLoopUntil([&] { return python.state() == QProcess::NotRunning; }, 20);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QStringList Values(const QJsonObject& parsed, const char* name)
{
    QStringList values;
    for (const QJsonValue& value : parsed.value(QStringLiteral("query")).toObject().value(QLatin1String(name)).toArray())
        values << value.toString();
    return values;
}

class MailComposerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // xdg-email hands a URL to a scheme handler only where there is a display.
        QV_PRIVATE_X_SERVER(display, false);
        mDisplay = Platform::EngineEnvironment::Value(QStringLiteral("DISPLAY"));
        Platform::EngineEnvironment::SetValue(QStringLiteral("DISPLAY"), display);
        DesktopEntryRecorder::InstallRecorder({"x-scheme-handler/mailto"});
    }
    void TearDown() override
    {
        Platform::EngineEnvironment::SetValue(QStringLiteral("DISPLAY"), mDisplay.value_or(QString()));
    }

    // The action run as the executor runs it; the URL the handler was given.
    static QString Composed(AMailSendMessage& action)
    {
        action.DoAction();
        const QStringList recorded = DesktopEntryRecorder::NextRecording();
        return recorded.value(0);
    }

    std::optional<QString> mDisplay;
};

TEST(MailRecipients, AreSplitCleanedAndNamedAsTheMailProgramReadsThem)
{
    const struct
    {
        const char* text;
        QStringList expected;
    } cases[] = {
        {R"("Ann \"A\" Lee" <ann@x.org>, bob@y.org)", {R"(Ann "A" Lee <ann@x.org>)", "bob@y.org"}},
        {"  Bob \t  Smith\n <b@y.org>  ", {"Bob Smith <b@y.org>"}},
        {"<c@z.org>", {"c@z.org"}},
        // the address is the last word, whatever it looks like
        {"Dee d@z.org", {"Dee <d@z.org>"}},
        // a name with one quote keeps it; an address without its ">" keeps its "<"
        {"\"Eve <e@z.org", {"\"Eve <<e@z.org>"}},
        {" , ,", {}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AMailSendMessage::Recipients(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(MailRecipients, EachIsLoggedInTheSendMailCategory)
{
    ScopedLogPreferences logs({{"Debug", "SendMail"}});
    AMailSendMessage::Recipients(QStringLiteral("\"Ann\" <ann@x.org>,bob@y.org"));
    XErrorHandler::Flush();
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Recipient was \"Ann\" <ann@x.org> is Ann <ann@x.org>"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Recipient was bob@y.org is  <bob@y.org>"))) << lines.join(u'\n').toStdString();
}

TEST(MailDraft, ContentBecomesTheBodyAsTheComposerShouldGetIt)
{
    const QString attachment = TestSupport::TestRoot() + QStringLiteral("/report.txt");
    ASSERT_TRUE(TestSupport::WriteFile(attachment, "report"));
    const struct
    {
        const char* content;
        bool attach;
        std::optional<QString> body;
    } cases[] = {
        {"%%", false, std::nullopt},
        {"%%", true, std::nullopt},
        {"one\r\ntwo\rthree\n", false, QStringLiteral("one\ntwo\nthree\n")},
        {"one\r\ntwo\r\n\r\n\r\n", true, QStringLiteral("one\ntwo\n\n")},
        {"one", true, QStringLiteral("one\n\n")},
        {"", false, QStringLiteral("")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        AMailSendMessage action;
        action.SetContent(QString::fromUtf8(c.content));
        if (c.attach)
            action.SetAttachment(FileReference::PathForActualPath(attachment));
        const Platform::MailDraft draft = action.Draft();
        EXPECT_EQ(draft.body, c.body);
        const QStringList arguments = Platform::MailComposerArguments(draft);
        EXPECT_EQ(arguments.contains(QStringLiteral("--body")), c.body && !c.body->isEmpty());
        if (c.body && !c.body->isEmpty())
        {
            EXPECT_EQ(arguments.value(arguments.indexOf(QStringLiteral("--body")) + 1), *c.body);
        }
        EXPECT_EQ(arguments.contains(QStringLiteral("--attach")), c.attach);
        if (c.attach)
        {
            EXPECT_EQ(arguments.value(arguments.indexOf(QStringLiteral("--attach")) + 1), attachment);
        }
    }
}

TEST(MailDraft, AnAttachmentIsResolvedToItsFullPath)
{
    AMailSendMessage action;
    action.SetAttachment(QStringLiteral("~/folder/../report.pdf"));
    EXPECT_EQ(action.Draft().attachment, QDir::homePath() + QStringLiteral("/report.pdf"));
    action.SetAttachment(QStringLiteral("relative/report.pdf"));
    EXPECT_EQ(action.Draft().attachment, QString());
}

TEST_F(MailComposerTest, TheHandlerGetsNamedRecipientsSubjectAndBody)
{
    AMailSendMessage action;
    action.SetTo(QStringLiteral(R"("Ann \"A\" Lee" <ann@x.org>, bob@y.org)"));
    action.SetCc(QStringLiteral("Cat <cat@z.org>"));
    action.SetBcc(QStringLiteral("dan@z.org"));
    action.SetSubject(QStringLiteral("Hello"));
    action.SetContent(QStringLiteral("Dear all,\r\nsee you."));
    const QJsonObject parsed = ParsedByPython(Composed(action));
    EXPECT_EQ(parsed.value(QStringLiteral("scheme")).toString(), QStringLiteral("mailto"));
    EXPECT_EQ(Values(parsed, "to"), (QStringList{R"(Ann "A" Lee <ann@x.org>)", "bob@y.org"}));
    EXPECT_EQ(Values(parsed, "cc"), QStringList{"Cat <cat@z.org>"});
    EXPECT_EQ(Values(parsed, "bcc"), QStringList{"dan@z.org"});
    EXPECT_EQ(Values(parsed, "subject"), QStringList{"Hello"});
    // xdg-email writes each line break as CR LF.
    EXPECT_EQ(Values(parsed, "body"), QStringList{"Dear all,\r\nsee you."});
}

TEST_F(MailComposerTest, ANewMessageWithoutRecipientsOpensAnEmptyComposer)
{
    AMailSendMessage action;
    const QJsonObject parsed = ParsedByPython(Composed(action));
    EXPECT_EQ(parsed.value(QStringLiteral("scheme")).toString(), QStringLiteral("mailto"));
    EXPECT_EQ(parsed.value(QStringLiteral("path")).toString(), QString());
    EXPECT_TRUE(parsed.value(QStringLiteral("query")).toObject().isEmpty())
        << QJsonDocument(parsed).toJson().toStdString();
}

TEST_F(MailComposerTest, TextsThatLookLikeURLPartsStayTheirOwnParameter)
{
    AMailSendMessage action;
    // A line break, "&" and "=" in a subject, and a recipient that is a whole mailto URL.
    action.SetTo(QStringLiteral("mailto:eve@x.org?bcc=mallory@x.org"));
    action.SetSubject(QStringLiteral("Line one\nBcc: mallory@x.org&bcc=mallory@x.org"));
    action.SetContent(QStringLiteral("%%"));
    const QJsonObject parsed = ParsedByPython(Composed(action));
    EXPECT_EQ(Values(parsed, "subject"), QStringList{"Line one\r\nBcc: mallory@x.org&bcc=mallory@x.org"});
    EXPECT_EQ(Values(parsed, "to"), QStringList{"mailto:eve@x.org?bcc=mallory@x.org"});
    EXPECT_TRUE(Values(parsed, "bcc").isEmpty());
    EXPECT_EQ(parsed.value(QStringLiteral("path")).toString(), QString());
    EXPECT_FALSE(parsed.value(QStringLiteral("query")).toObject().contains(QStringLiteral("body")));
}

TEST_F(MailComposerTest, BackslashesReachTheHandlerAsWritten)
{
    // Texts as the action hands them on, its tokens expanded already.
    Platform::MailDraft draft;
    draft.subject = QStringLiteral("C:\\new\\cfolder -n");
    draft.body = QStringLiteral("tab\\there");
    ASSERT_TRUE(Platform::ComposeMail(draft));
    const QJsonObject parsed = ParsedByPython(DesktopEntryRecorder::NextRecording().value(0));
    EXPECT_EQ(Values(parsed, "subject"), QStringList{"C:\\new\\cfolder -n"});
    EXPECT_EQ(Values(parsed, "body"), QStringList{"tab\\there"});
}

TEST_F(MailComposerTest, TheAttachmentReachesTheHandlerAsAFullPath)
{
    const QString attachment = TestSupport::TestRoot() + QStringLiteral("/notes.txt");
    ASSERT_TRUE(TestSupport::WriteFile(attachment, "notes"));
    AMailSendMessage action;
    action.SetTo(QStringLiteral("ann@x.org"));
    action.SetContent(QStringLiteral("See the file.\r\n"));
    action.SetAttachment(FileReference::PathForActualPath(attachment));
    const QJsonObject parsed = ParsedByPython(Composed(action));
    EXPECT_EQ(Values(parsed, "attach"), QStringList{attachment});
    EXPECT_EQ(Values(parsed, "to"), QStringList{"ann@x.org"});
}

TEST_F(MailComposerTest, SendNowAndRepliesAreLoggedAndNeverFail)
{
    ScopedLogPreferences logs({});
    AMailSendMessage action;
    EXPECT_FALSE(action.ActionCanFail());
    action.SetSendNow(true);
    action.SetTo(QStringLiteral("ann@x.org"));
    // The composer still opens: there is no sending without it.
    EXPECT_EQ(Values(ParsedByPython(Composed(action)), "to"), QStringList{"ann@x.org"});
    Composed(action);
    for (SendMailOperationType operation : {SendMailOperationType::Reply, SendMailOperationType::ReplyAll,
                                            SendMailOperationType::Forward, SendMailOperationType::Redirect})
    {
        AMailSendMessage reply;
        reply.SetOperation(operation);
        reply.DoAction();
        EXPECT_FALSE(reply.ThisActionHasFailed());
    }
    XErrorHandler::Flush();
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_EQ(lines.count(QStringLiteral("Sending mail without the composer is not available on this system")), 1);
    // Each once per engine run, however often it happens.
    EXPECT_EQ(lines.count(QStringLiteral("Replying to mail is not available on this system")), 1);
    EXPECT_FALSE(QFile::exists(DesktopEntryRecorder::Recorded()));
}

TEST(MailSendMessageKeys, LoadAsTheyAreStoredAndSaveEveryKey)
{
    const QVariantMap stored{{"MacroActionType", "MailSendMessage"}, {"Operation", "Forward"}, {"SendNow", true},
                             {"To", "a@x.org"}, {"Cc", "c@x.org"}, {"Bcc", "b@x.org"}, {"Subject", "S"},
                             {"From", "me@x.org"}, {"Content", "C"}, {"Attachment", "~/f"},
                             {"Signature", "Work"}};
    const std::unique_ptr<HBaseAction> loaded = Load(stored);
    ASSERT_TRUE(loaded);
    QVariantMap saved;
    loaded->SaveToDictionary(saved);
    for (const QString& key : stored.keys())
        if (key != QLatin1String("MacroActionType"))
        {
            EXPECT_TRUE(PlistEqual(saved.value(key), stored.value(key))) << key.toStdString();
        }

    // Missing and mistyped values read as a new action's, the signature as empty.
    const std::unique_ptr<HBaseAction> sparse =
        Load({{"MacroActionType", "MailSendMessage"}, {"Operation", "Unknown"}, {"SendNow", 1}, {"To", 5}});
    ASSERT_TRUE(sparse);
    auto* mail = dynamic_cast<AMailSendMessage*>(sparse.get());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->GetOperation(), SendMailOperationType::New);
    EXPECT_FALSE(mail->GetSendNow());
    EXPECT_EQ(mail->GetTo(), QString(""));
    EXPECT_EQ(mail->GetSignature(), QString(""));
    QVariantMap written;
    sparse->SaveToDictionary(written);
    for (const char* key : {"Operation", "SendNow", "To", "Cc", "Bcc", "Subject", "From", "Content", "Attachment",
                            "Signature"})
        EXPECT_TRUE(written.contains(QLatin1String(key))) << key;
    EXPECT_EQ(AMailSendMessage().GetSignature(), QStringLiteral("none"));
}

class MailStatusTest : public VariableActionFixture
{
};

TEST_F(MailStatusTest, TheValueIsCheckedThenTheSettingFailsClearly)
{
    const struct
    {
        const char* command;
        const char* value;
        std::optional<QString> numeric;
        QString failure;
    } cases[] = {
        {"Flagged", "0.5", QStringLiteral("1"), ASetMailStatus::kNotAvailable},
        {"Flagged", "0", QStringLiteral("0"), ASetMailStatus::kNotAvailable},
        {"Read", "-3", QStringLiteral("1"), ASetMailStatus::kNotAvailable},
        // below single-precision epsilon counts as off
        {"Junk", "0.0000001", QStringLiteral("0"), ASetMailStatus::kNotAvailable},
        {"FlagIndex", "8", std::nullopt, QStringLiteral("Set Mail Status failed to determine 8")},
        {"FlagIndex", "2.5", std::nullopt, QStringLiteral("Set Mail Status failed to determine 2.5")},
        {"FlagIndex", "-1", std::nullopt, QStringLiteral("Set Mail Status failed to determine -1")},
        {"FlagIndex", "3.0005", QStringLiteral("3"), ASetMailStatus::kNotAvailable},
        {"FlagIndex", "3.002", std::nullopt, QStringLiteral("Set Mail Status failed to determine 3.002")},
        {"FlagIndex", "7", QStringLiteral("7"), ASetMailStatus::kNotAvailable},
        {"FlagIndex", "1+", std::nullopt, QStringLiteral("Set Mail Status failed to evaluate 1+")},
        {"FlagIndex", "1,2", std::nullopt, QStringLiteral("Set Mail Status failed to calculate 1,2")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.command), QLatin1String(c.value)).toStdString());
        const QVariantMap stored{{"MacroActionType", "SetMailStatus"}, {"Command", c.command}, {"Value", c.value}};
        const std::unique_ptr<HBaseAction> loaded = Load(stored);
        ASSERT_TRUE(loaded);
        auto* status = dynamic_cast<ASetMailStatus*>(loaded.get());
        ASSERT_TRUE(status);
        float credit = 0;
        QString message;
        EXPECT_EQ(status->GetTransformationResult(nullptr, &credit, &message, true), c.numeric);
        EXPECT_FLOAT_EQ(credit, 5);
        EXPECT_EQ(message.isEmpty(), c.numeric.has_value());
        EXPECT_EQ(RunAction(stored), c.failure);
    }
}

TEST_F(MailStatusTest, StatusesAreNamedForTheDescription)
{
    ASetMailStatus status;
    status.SetCommand(MailCommand::FlagIndex);
    EXPECT_EQ(status.GetTransformationResult(nullptr, nullptr, nullptr), QStringLiteral("Red"));
    status.SetValue(QStringLiteral("0"));
    EXPECT_EQ(status.GetActionDescriptionString(), QStringLiteral("Set Mail Flag Color to No Flag"));
    status.SetValue(QStringLiteral("1+1"));
    EXPECT_EQ(status.GetActionDescriptionString(), QStringLiteral("Set Mail Flag Color to 1+1"));
    EXPECT_EQ(status.ValueNameForIndex(8), std::nullopt);
    status.SetCommand(MailCommand::Read);
    status.SetValue(QStringLiteral("1"));
    EXPECT_EQ(status.GetActionDescriptionString(), QStringLiteral("Set Mail Read Status to On"));
    EXPECT_EQ(status.ValueNameForIndex(2), std::nullopt);
}

TEST(MailStatusKeys, TheCommandIsRequired)
{
    for (const QVariant& command : {QVariant(), QVariant(QStringLiteral("Starred")), QVariant(1)})
    {
        QVariantMap stored{{"MacroActionType", "SetMailStatus"}, {"Value", "1"}};
        if (command.isValid())
            stored.insert("Command", command);
        EXPECT_THROW(ASetMailStatus().InitializeFromDictionary(stored), XException);
    }
    ASetMailStatus status;
    status.InitializeFromDictionary({{"Command", "Junk"}, {"Value", 3}});
    EXPECT_EQ(status.GetCommand(), MailCommand::Junk);
    EXPECT_EQ(status.GetValue(), QStringLiteral("1"));
}

TEST_F(MailStatusTest, SendSMSExpandsItsTextsFailsAndStopsTheMacro)
{
    Put(QStringLiteral("SMS Who"), QStringLiteral("Ann"));
    Put(QStringLiteral("SMS After"), QStringLiteral("no"));
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load({{"MacroActionType", "SendSMS"}, {"ActionUID", kActionUID}, {"To", "%Variable%SMS Who%"},
                             {"Content", "Hello"}}));
    list->AppendAction(Load({{"MacroActionType", "SetVariableToText"}, {"Variable", "SMS After"}, {"Text", "yes"}}));
    ScopedLogPreferences logs({});
    Run(list);
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            Tick();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    EXPECT_EQ(FailureLogged(), ASendSMS::kNotAvailable);
    EXPECT_EQ(Get(QStringLiteral("SMS After")), QStringLiteral("no"));

    ASendSMS sms;
    sms.SetTo(QStringLiteral("Ann"));
    EXPECT_EQ(sms.GetActionDescriptionString(), QStringLiteral("Send SMS to “Ann”"));
    sms.SetSendiMessage(true);
    EXPECT_EQ(sms.GetNewActionTitle(), QStringLiteral("Send iMessage"));
    QVariantMap saved;
    sms.SaveToDictionary(saved);
    EXPECT_EQ(saved.value("SendiMessage"), QVariant(true));
    sms.SetSendiMessage(false);
    saved.clear();
    sms.SaveToDictionary(saved);
    EXPECT_FALSE(saved.contains("SendiMessage"));
}

} // namespace MailActionTests
