// The scripting methods of the engine program, started on a macro file and called over the
// private session bus as a script would call them.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <csignal>
#include <vector>

#include "Defines/QVVariables.h"
#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "EngineProcess.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "TestSupport.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XPropertyList.h"

namespace EngineScriptingBusTests
{
using TestSupport::EngineProcess;

QDBusPendingCall Send(const QString& method, const QVariantMap& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
    call << arguments;
    return QDBusConnection::sessionBus().asyncCall(call, 60000);
}

// The engine's answer: its result, or "<number>: <text>" as the failure.
QVResult<QVariant> Answer(QDBusPendingCall& pending)
{
    if (!TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 50))
        return QVFailure(QStringLiteral("no answer"));
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        return QVFailure(reply.errorMessage());
    if (reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QVResult<QVariant> Call(const QString& method, const QVariantMap& arguments)
{
    QDBusPendingCall pending = Send(method, arguments);
    return Answer(pending);
}

QVariantMap Direct(const QVariant& value, QVariantMap more = {})
{
    more.insert(kBusDirectKey, value);
    return more;
}

// The names of the elements a list method answers (maps with "name").
QStringList ListedNames(const QString& method)
{
    QStringList names;
    const QVResult<QVariant> listed = QVEngineBusService::Call(method, {});
    EXPECT_TRUE(listed) << (listed ? "" : listed.error().toStdString());
    for (const QVariant& element : PlistArray(listed.value_or(QVariant())).value_or(QVariantList()))
        names << PlistString(PlistDictionary(element).value_or(QVariantMap()).value(QStringLiteral("name")))
                     .value_or(QString());
    return names;
}

qsizetype LogLinesContaining(const QString& text)
{
    qsizetype count = 0;
    for (const QString& line : TestSupport::LogLines())
        count += line.contains(text) ? 1 : 0;
    return count;
}

class EngineScriptingBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        ASSERT_TRUE(TestSupport::SaveEngineMacroFile(QStringLiteral("SAVE-BUS")));
    }

    // Starts the engine and waits until it answers on the bus.
    void Start()
    {
        mEngine = std::make_unique<EngineProcess>();
        ASSERT_TRUE(mEngine->WaitUntilServing());
    }

    // Asks the engine to quit and waits until it has: what it logged is then all in the file.
    void Quit()
    {
        Send(QStringLiteral("Quit"), {});
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return mEngine->Process().state() == QProcess::NotRunning; }, 20));
    }

    std::unique_ptr<EngineProcess> mEngine;
};

// A deletion the engine has acknowledged is on disk: killing the engine right after the
// acknowledgement loses none of them. Each element is deleted by index into the list read just
// before, as a script does.
TEST_F(EngineScriptingBusTest, NoAcknowledgedDeletionIsLostWhenTheEngineIsKilled)
{
    struct Case
    {
        const char* elements;
        const char* list;
        const char* remove;
    };
    const Case cases[] = {
        {"dictionaries", "ListDictionaries", "DeleteDictionaryAtIndex"},
        {"variables", "ListVariables", "DeleteVariableAtIndex"},
    };
    constexpr int kElements = 230;
    constexpr int kKillAfter = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elements);
        const bool dictionaries = QString::fromLatin1(c.elements) == u"dictionaries";
        // Dictionaries of three keys each (a deletion is three writes), or variables.
        if (dictionaries)
        {
            QVDictionary::RestartForTesting();
            for (int i = 0; i < kElements; ++i)
                for (const char* key : {"one", "two", "three"})
                    ASSERT_TRUE(QVDictionary::SetValue(QStringLiteral("Doomed %1").arg(i, 4, 10, QLatin1Char('0')),
                                                       QString::fromLatin1(key), QStringLiteral("value")));
            ASSERT_EQ(QVDictionary::Keys(QStringLiteral("Doomed 0000")).size(), 3);
            QVDictionary::RestartForTesting();
        }
        else
        {
            QVVariables::Start();
            for (int i = 0; i < kElements; ++i)
                QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Doomed%1").arg(i, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("value"), QVVariables::kFromEngineUnitTest);
            QVVariables::Finish();
        }

        Start();
        QStringList acknowledged;
        std::vector<std::pair<QString, QDBusPendingCall>> pending;
        while (acknowledged.size() < kKillAfter)
        {
            // The list waits for the deletions before it, so its first doomed element is the
            // next one still there.
            const QStringList listed = ListedNames(QString::fromLatin1(c.list));
            const qsizetype index = std::find_if(listed.begin(), listed.end(),
                                                 [](const QString& name) { return name.startsWith(u"Doomed"); }) -
                                    listed.begin();
            ASSERT_LT(index, listed.size()) << "after " << acknowledged.size() << " deletions";
            pending.emplace_back(listed[index], Send(QString::fromLatin1(c.remove), Direct(qint64(index))));
            for (auto it = pending.begin(); it != pending.end();)
            {
                if (!it->second.isFinished())
                {
                    ++it;
                    continue;
                }
                ASSERT_EQ(it->second.reply().type(), QDBusMessage::ReplyMessage) << it->second.reply().errorMessage().toStdString();
                acknowledged << it->first;
                it = pending.erase(it);
            }
        }
        ::kill(pid_t(mEngine->Process().processId()), SIGKILL);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mEngine->Process().state() == QProcess::NotRunning; }, 10));
        mEngine.reset();

        // What is left is read, then cleared for the tests after this one.
        QStringList survivors;
        if (dictionaries)
        {
            QVDictionary::RestartForTesting();
            survivors = QVDictionary::Dictionaries();
            for (const QString& name : survivors)
                for (const QString& key : QVDictionary::Keys(name))
                    QVDictionary::SetValue(name, key, QString());
            QVDictionary::RestartForTesting();
        }
        else
        {
            QVVariables::Start();
            survivors = QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::No);
            for (const QString& name : survivors)
                QVVariables::Remove(QVVariables::kNullInstance, name, QVVariables::kFromEngineUnitTest);
            QVVariables::Finish();
        }
        int lost = 0;
        for (const QString& name : acknowledged)
            lost += survivors.contains(name, Qt::CaseInsensitive) ? 1 : 0;
        EXPECT_EQ(lost, 0) << "of " << acknowledged.size() << " acknowledged deletions";
    }
}

// Expansions asked for from outside conceal password variables in every search method, as
// ProcessTokens does: neither the text nor a count or a test gives the password away.
TEST_F(EngineScriptingBusTest, SearchesWithTokensConcealPasswordVariables)
{
    Start();
    const QString secret = QStringLiteral("hunter2-secret");
    ASSERT_TRUE(Call(QStringLiteral("SetVariable"), Direct(QStringLiteral("MailPassword"), {{QStringLiteral("to"), secret}})));
    const QString shown =
        Call(QStringLiteral("ProcessTokens"), Direct(QStringLiteral("%Variable%MailPassword%"))).value().toString();
    ASSERT_FALSE(shown.contains(secret));
    ASSERT_NE(shown.size(), secret.size());

    const QVariantMap process{{QStringLiteral("process"), true}};
    const QVariantMap regex{{QStringLiteral("process"), true}, {QStringLiteral("regex"), true}};
    struct Case
    {
        const char* method;
        QVariantMap arguments;
        QVariant expected;
    };
    const auto with = [](QVariantMap arguments, const QVariantMap& more) {
        arguments.insert(more);
        return arguments;
    };
    const Case cases[] = {
        // The source, the search text and the replacement, each with the token.
        {"SearchReplace",
         with(process, Direct(QStringLiteral("<%Variable%MailPassword%>"),
                              {{QStringLiteral("for"), QStringLiteral("<")}, {QStringLiteral("replace"), QStringLiteral("[")}})),
         QStringLiteral("[") + shown + QStringLiteral(">")},
        {"SearchReplace",
         with(regex, Direct(QStringLiteral("ab"), {{QStringLiteral("for"), QStringLiteral("b")},
                                                   {QStringLiteral("replace"), QStringLiteral("%Variable%MailPassword%")}})),
         QStringLiteral("a") + shown},
        {"SearchReplace",
         with(process, Direct(QStringLiteral("ab"), {{QStringLiteral("for"), QStringLiteral("b")},
                                                     {QStringLiteral("replace"), QStringLiteral("%Variable%MailPassword%")}})),
         QStringLiteral("a") + shown},
        {"SearchReplace",
         with(regex, Direct(secret, {{QStringLiteral("for"), QStringLiteral("%Variable%MailPassword%")},
                                     {QStringLiteral("replace"), QStringLiteral("found")}})),
         secret},
        // Counting characters, or testing the first one, reads only what is shown.
        {"CountFound",
         with(regex, Direct(QStringLiteral("%Variable%MailPassword%"), {{QStringLiteral("for"), QStringLiteral(".")}})),
         QVariant::fromValue(quint64(shown.size()))},
        {"Found",
         with(regex, Direct(QStringLiteral("%Variable%MailPassword%"), {{QStringLiteral("for"), QStringLiteral("^h")}})),
         false},
        {"Found",
         with(process, Direct(secret, {{QStringLiteral("for"), QStringLiteral("%Variable%MailPassword%")}})), false},
        {"CountFound",
         with(process, Direct(QStringLiteral("%Variable%MailPassword%"), {{QStringLiteral("for"), QStringLiteral("secret")}})),
         QVariant::fromValue(quint64(0))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + PlistString(c.arguments.value(kBusDirectKey)).value_or(QString()).toStdString() +
                     " / " + PlistString(c.arguments.value(QStringLiteral("for"))).value_or(QString()).toStdString());
        const QVResult<QVariant> answer = Call(QString::fromLatin1(c.method), c.arguments);
        ASSERT_TRUE(answer) << answer.error().toStdString();
        EXPECT_EQ(*answer, c.expected);
    }
}

// A pattern that backtracks without end holds the engine for one time limit, not two, and is
// answered with an error rather than "0" or "false"; a call waiting behind it is answered too.
TEST_F(EngineScriptingBusTest, ARunawayPatternIsSearchedOnceAndAnsweredWithAnError)
{
    Start();
    const QString gaveUp = QStringLiteral("” gave up (");
    const qsizetype before = LogLinesContaining(gaveUp);
    // Texts of two lengths, so the log does not fold the two lines into one "repeated".
    for (const auto& [method, length] : {std::pair{"CountFound", 40}, std::pair{"Found", 41}})
    {
        SCOPED_TRACE(method);
        QDBusPendingCall runaway =
            Send(QString::fromLatin1(method),
                 Direct(QString(length, QLatin1Char('a')),
                        {{QStringLiteral("for"), QStringLiteral("(a+)+b")}, {QStringLiteral("regex"), true}}));
        QDBusPendingCall waiting = Send(QStringLiteral("Executing"), {});
        const QVResult<QVariant> answer = Answer(runaway);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), QStringLiteral("-1: The regular expression took longer than its time limit on this text"));
        const QVResult<QVariant> other = Answer(waiting);
        // Answered, whatever it says: the engine's launch pause may still be running.
        ASSERT_TRUE(other) << other.error().toStdString();
        EXPECT_EQ(other->typeId(), QMetaType::Bool);
    }
    Quit();
    EXPECT_EQ(LogLinesContaining(gaveUp) - before, 2);
}

// "${name}" names a group of the pattern, in the replacement used as typed and as token text.
TEST_F(EngineScriptingBusTest, SearchReplaceFillsNamedCaptureReferences)
{
    Start();
    for (const bool process : {false, true})
    {
        SCOPED_TRACE(process ? "tokens" : "as typed");
        const QVResult<QVariant> answer =
            Call(QStringLiteral("SearchReplace"),
                 Direct(QStringLiteral("abc"), {{QStringLiteral("for"), QStringLiteral("(?<first>a)(?<second>x)?")},
                                                {QStringLiteral("replace"), QStringLiteral("[${first}${second}]")},
                                                {QStringLiteral("regex"), true},
                                                {QStringLiteral("process"), process}}));
        ASSERT_TRUE(answer) << answer.error().toStdString();
        EXPECT_EQ(*answer, QVariant(QStringLiteral("[a]bc")));
    }
}

// A NUL (or another control character) in one macro's texts no longer fails the whole list:
// every macro is listed, the characters XML cannot hold shown as U+FFFD.
TEST_F(EngineScriptingBusTest, AControlCharacterInATriggerTextFailsNoMacroList)
{
    QVariantMap root = *PlistDictionary(TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-NUL")));
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    QVariantMap group = groups[0].toMap();
    QVariantList macros = group.value(QStringLiteral("Macros")).toList();
    const auto typedString = [](const QString& uid, const QString& name, const QString& typed) {
        return QVariantMap{
            {QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("Actions"), QVariantList()},
            {QStringLiteral("Triggers"), QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("TypedString")},
                                                                  {QStringLiteral("TypedString"), typed}}}}};
    };
    // The writer keeps NULs out, as every writer of ours does; the file another one wrote may
    // hold one, so the placeholder \x01 is made one in the bytes.
    macros << typedString(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000C1"), QStringLiteral("Nul Typed"),
                          QStringLiteral(";nul\x01here"))
           << typedString(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000C2"), QStringLiteral("Bell\aName"),
                          QStringLiteral(";bell"));
    group.insert(QStringLiteral("Macros"), macros);
    groups[0] = group;
    root.insert(QStringLiteral("MacroGroups"), groups);
    QByteArray bytes = *PlistToData(root);
    ASSERT_EQ(bytes.count(QByteArray(";nul\x01here")), 1);
    bytes.replace(QByteArray(";nul\x01here"), QByteArray(";nul\0here", 9));
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), bytes));
    Start();

    const QString replacement(QChar::ReplacementCharacter);
    struct Case
    {
        const char* method;
        QVariantMap arguments;
        int macros;
    };
    const Case cases[] = {
        // The fixture's five macros and the two added here; the switched-off and the resting
        // macro have no active trigger.
        {"GetMacros", {{QStringLiteral("asstring"), true}}, 7},
        {"GetMacros", {}, 7},
        {"GetHotKeys", {{QStringLiteral("asstring"), true}}, 2},
        {"GetHotKeys", {{QStringLiteral("getall"), true}}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.arguments.isEmpty() ? "" : " " + c.arguments.firstKey().toStdString()));
        const QVResult<QVariant> answer = Call(QString::fromLatin1(c.method), c.arguments);
        ASSERT_TRUE(answer) << answer.error().toStdString();
        const QByteArray xml = answer->typeId() == QMetaType::QString ? answer->toString().toUtf8() : answer->toByteArray();
        const QVResult<QVariant> list = PlistFromData(xml);
        ASSERT_TRUE(list) << list.error().toStdString();
        QStringList uids;
        QString texts;
        const std::optional<QVariantList> groups = PlistArray(*list);
        ASSERT_TRUE(groups);
        for (const QVariant& listedGroup : *groups)
            for (const QVariant& macro : PlistDictionary(listedGroup)->value(QStringLiteral("macros")).toList())
            {
                const QVariantMap entry = *PlistDictionary(macro);
                uids << entry.value(QStringLiteral("uid")).toString();
                texts += QString::fromUtf8(*PlistToData(entry, PlistFormat::XML));
            }
        EXPECT_EQ(uids.size(), c.macros) << uids.join(u' ').toStdString();
        EXPECT_TRUE(uids.contains(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000C1")));
        EXPECT_TRUE(uids.contains(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000C2")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Bell") + replacement + QStringLiteral("Name")));
        if (QString::fromLatin1(c.method) == u"GetHotKeys" && !c.arguments.contains(QStringLiteral("getall")))
        {
            EXPECT_TRUE(texts.contains(QStringLiteral(";nul") + replacement + QStringLiteral("here")));
        }
    }
    Quit();
    EXPECT_GE(LogLinesContaining(QStringLiteral("characters an XML property list cannot hold are listed as U+FFFD")), 1);
}

} // namespace EngineScriptingBusTests
