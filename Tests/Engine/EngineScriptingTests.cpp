// The engine's scripting methods, URL scheme and trigger files, driven in this process on the
// test clock with the fixture macro file loaded into the domain. Replies are taken in this
// process; one test goes through the bus to see another user refused.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include "Actions/ExecutorTestActions.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Engine/QVASDictionary.h"
#include "Engine/QVASVariable.h"
#include "Engine/QVEngineBusService.h"
#include "Engine/QVEngineDoScript.h"
#include "Engine/QVEngineScripting.h"
#include "Engine/QVEngineURLScheme.h"
#include "Engine/ShortcutsHandler.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XSQLiteDatabase.h"
#include "XCAF/XPropertyList.h"

namespace EngineScriptingTests
{
const QString kScriptingSayHelloUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A1");

// What one method answered, if it has.
struct ScriptingAnswer
{
    bool answered = false;
    QVariant result;
    int number = 0;
    QString text;

    bool Failed() const { return answered && number != 0; }
};

class LocalReply
{
public:
    LocalReply()
        : mAnswer(std::make_shared<ScriptingAnswer>()),
          mReply([a = mAnswer](const QVariant& result) { *a = ScriptingAnswer{true, result, 0, {}}; },
                 [a = mAnswer](int number, const QString& text) { *a = ScriptingAnswer{true, {}, number, text}; })
    {
    }
    const QVBusReply& operator()() const { return mReply; }
    const ScriptingAnswer& operator*() const { return *mAnswer; }
    const ScriptingAnswer* operator->() const { return mAnswer.get(); }

private:
    std::shared_ptr<ScriptingAnswer> mAnswer;
    QVBusReply mReply;
};

using Handler = void (*)(const QVariantMap&, const QVBusReply&);

ScriptingAnswer Call(Handler handler, const QVariantMap& arguments)
{
    LocalReply reply;
    handler(arguments, reply());
    return *reply;
}

// A method answered once its writes have run: waits for the answer.
ScriptingAnswer CallAndWait(Handler handler, const QVariantMap& arguments)
{
    LocalReply reply;
    handler(arguments, reply());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return reply->answered; }, 10));
    return *reply;
}

QVariantMap DirectInEngineScripting(const QVariant& value, QVariantMap more = {})
{
    more.insert(kBusDirectKey, value);
    return more;
}

// What a macro's run saw of its trigger.
struct Seen
{
    int runs = 0;
    QString base;
    QString name;
    QString value;
};

class EngineScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QVVariables::Start();
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        QVEngineScripting::ResetForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        const auto root = PlistReadFile(TestSupport::Fixture(QStringLiteral("Engine/EngineMacros.plist")));
        ASSERT_TRUE(root);
        mDomain->LoadFromPropertyList(*root, std::nullopt);
        MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) { macro->RegisterTriggers(); });
    }
    void TearDown() override
    {
        Run(1);
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        QVVariables::Finish();
    }

    // Replaces a macro's actions by one scripted action that records what the run saw.
    ExecutorTest::ProbePtr Watch(const QString& uid, ExecutorTest::Behaviour behaviour = ExecutorTest::Behaviour::Complete)
    {
        auto probe = ExecutorTest::NewProbe(behaviour);
        auto seen = mSeen[uid] = std::make_shared<Seen>();
        probe->onDo = [seen] {
            ++seen->runs;
            seen->base = HExecuteActionListManager::ExecutingTriggerBase();
            seen->name = HExecuteActionListManager::ExecutingTrigger();
            seen->value = HExecuteActionListManager::ExecutingTriggerValue();
        };
        MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
        EXPECT_TRUE(macro);
        macro->GetActionList()->Clear();
        macro->GetActionList()->AppendAction(
            std::make_unique<ExecutorTest::ScriptedAction>(probe, ExecutorTest::Settings{}));
        return probe;
    }
    const Seen& SeenBy(const QString& uid) { return *mSeen[uid]; }

    void Run(double seconds)
    {
        for (double done = 0; done < seconds; done += 0.05)
        {
            mClock.Advance(0.05);
            TestSupport::RunPendingEvents();
        }
    }

    TestSupport::ScopedTestClock mClock;
    std::unique_ptr<MMacroDomain> mDomain;
    std::map<QString, std::shared_ptr<Seen>> mSeen;
};

TEST(EngineURLScheme, TriggerURLGrammar)
{
    struct Case
    {
        const char* url;
        bool accepted;
        const char* macro;
        const char* value;
    };
    const Case cases[] = {
        {"qvtrigger://macro=My%20Macro&value=42", true, "My Macro", "42"},
        {"QVTRIGGER:m=My%20Macro", true, "My Macro", ""},
        {"qvtrigger://m=Name/v=Value", true, "Name", "Value"},
        {"qvtrigger:macro=UID&value=Text", true, "UID", "Text"},
        {"qvtrigger:///macro=Name;v=a;b/", true, "Name", "a;b"},
        {"  <qvtrigger://macro=My%20Macro&value=42>  ", true, "My Macro", "42"},
        {"<qvtrigger://macro=Name>", true, "Name", ""},
        {"qvtrigger://macro=a%2Fb&value=%E2%82%AC+1", true, "a/b", "€+1"},
        {"qvtrigger://macro=50%", true, "50%", ""},
        {"qvtrigger://macro=a/b", false, "", ""},
        {"qvtrigger://macro=a;b", false, "", ""},
        {"qvtrigger://macro=&value=1", false, "", ""},
        {"qvtrigger://name=Macro", false, "", ""},
        {"qvtrigger://macro=Name&value=a&b", false, "", ""},
        {"quavrel://macro=Name", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const auto parsed = QVEngineURLScheme::ParseURL(QString::fromUtf8(c.url));
        ASSERT_EQ(parsed.has_value(), c.accepted);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->macro, QString::fromUtf8(c.macro));
        EXPECT_EQ(parsed->value, QString::fromUtf8(c.value));
    }
}

TEST(EngineURLScheme, TriggerFiles)
{
    const std::pair<const char*, bool> paths[] = {
        {"/tmp/Run.qvtrigger", true},  {"Run.qvtrigger", true},       {"/tmp/Run.QVTRIGGER", false},
        {"/tmp/Run.qvtrigger.txt", false}, {"/tmp/qvtrigger", false}, {"/tmp/Run.Qvtrigger", false},
    };
    for (const auto& [path, accepted] : paths)
        EXPECT_EQ(QVEngineURLScheme::IsTriggerFilePath(QString::fromUtf8(path)), accepted) << path;

    const QString folder = QDir::homePath();
    const QString utf8 = folder + QStringLiteral("/utf8.qvtrigger");
    const QString latin1 = folder + QStringLiteral("/latin1.qvtrigger");
    ASSERT_TRUE(TestSupport::WriteFile(utf8, QByteArray("Caf\xC3\xA9 Macro")));
    ASSERT_TRUE(TestSupport::WriteFile(latin1, QByteArray("Caf\xE9 Macro")));
    EXPECT_EQ(QVEngineURLScheme::ReadTriggerFile(utf8), QStringLiteral("Café Macro"));
    EXPECT_FALSE(QVEngineURLScheme::ReadTriggerFile(latin1));
    EXPECT_FALSE(QVEngineURLScheme::ReadTriggerFile(folder + QStringLiteral("/missing.qvtrigger")));
    const QString large = folder + QStringLiteral("/large.qvtrigger");
    ASSERT_TRUE(TestSupport::WriteFile(large, QByteArray(64 * 1024 + 1, 'a')));
    EXPECT_FALSE(QVEngineURLScheme::ReadTriggerFile(large));

    // Only regular files are read; nothing else may hold the engine up, and each is "not opened".
    const QString fifo = folder + QStringLiteral("/pipe.qvtrigger");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = folder + QStringLiteral("/folder.qvtrigger");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString device = folder + QStringLiteral("/device.qvtrigger");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString& path : {fifo, directory, device})
    {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(QVEngineURLScheme::ReadTriggerFile(path));
        LocalReply reply;
        QVEngineURLScheme::handleOpenFile(DirectInEngineScripting(path), reply());
        ASSERT_TRUE(reply->answered);
        EXPECT_EQ(reply->result, QVariant(false));
    }
}

TEST_F(EngineScriptingTest, OpenURLRunsTheNamedMacrosWithTheTriggerValue)
{
    Watch(kScriptingSayHelloUID);
    LocalReply reply;
    QVEngineURLScheme::handleGetURL(DirectInEngineScripting(QStringLiteral("qvtrigger://macro=say%20hello&value=42")), reply());
    EXPECT_FALSE(reply->answered) << "the macro starts a moment later";
    Run(0.2);
    ASSERT_TRUE(reply->answered);
    EXPECT_FALSE(reply->Failed()) << reply->text.toStdString();
    Run(0.5);
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).runs, 1);
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).base, QStringLiteral("URL Scheme"));
    EXPECT_TRUE(SeenBy(kScriptingSayHelloUID).name.contains(QStringLiteral("say hello")));
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).value, QStringLiteral("42"));

    // Both macros of one name run.
    Watch(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A2"));
    Watch(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A3"));
    QVEngineURLScheme::handleGetURL(DirectInEngineScripting(QStringLiteral("qvtrigger:m=Twin")), LocalReply()());
    Run(0.5);
    EXPECT_EQ(SeenBy(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A2")).runs, 1);
    EXPECT_EQ(SeenBy(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A3")).runs, 1);
    EXPECT_EQ(SeenBy(QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A3")).value, QString());
}

TEST_F(EngineScriptingTest, OpenURLErrors)
{
    const std::pair<QVariantMap, const char*> cases[] = {
        {{}, "a URL must be specified"},
        {DirectInEngineScripting(42), "a URL must be specified"},
        {DirectInEngineScripting(QStringLiteral("qvtrigger://macro=a/b")), "unknown URL parameters"},
        {DirectInEngineScripting(QStringLiteral("http://macro=Say%20Hello")), "unknown URL parameters"},
        {DirectInEngineScripting(QStringLiteral("qvtrigger://macro=Nobody")), "no macro found"},
        {DirectInEngineScripting(QStringLiteral("qvtrigger://macro=Switched%20Off")), "no macro found"},
    };
    for (const auto& [arguments, text] : cases)
    {
        SCOPED_TRACE(text);
        LocalReply reply;
        QVEngineURLScheme::handleGetURL(arguments, reply());
        Run(0.2);
        ASSERT_TRUE(reply->Failed());
        EXPECT_EQ(reply->number, -1);
        EXPECT_EQ(reply->text, QString::fromUtf8(text));
    }
}

TEST_F(EngineScriptingTest, TriggerFileRunsItsOneRegisteredMacro)
{
    Watch(kScriptingSayHelloUID);
    const QString folder = QDir::homePath();
    struct Case
    {
        const char* file;
        QByteArray content;
        bool opened;
    };
    const Case cases[] = {
        {"Hello.qvtrigger", "Say Hello", true},
        {"ByUID.qvtrigger", kScriptingSayHelloUID.toLower().toUtf8(), true},
        {"Upper.QVTRIGGER", "Say Hello", false},
        {"Empty.qvtrigger", "", false},
        {"Off.qvtrigger", "Switched Off", false},
        // Two macros match: neither would run, so the file is not opened.
        {"Twin.qvtrigger", "Twin", false},
    };
    for (const Case& c : cases)
    {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.file);
        ASSERT_TRUE(TestSupport::WriteFile(path, c.content));
        EXPECT_EQ(Call(QVEngineURLScheme::handleOpenFile, DirectInEngineScripting(path)).result, QVariant(c.opened)) << c.file;
    }
    EXPECT_EQ(Call(QVEngineURLScheme::handleOpenFile, DirectInEngineScripting(folder + QStringLiteral("/none.qvtrigger"))).result,
              QVariant(false));
    Run(0.5);
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).runs, 2);
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).base, QStringLiteral("Trigger File"));
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).value, folder + QStringLiteral("/ByUID.qvtrigger"));
}

TEST_F(EngineScriptingTest, DoScriptRepliesOnlyWhenTheRunHasFinished)
{
    auto probe = Watch(kScriptingSayHelloUID, ExecutorTest::Behaviour::Hang);
    probe->onPoll = [probe] {
        if (probe->released)
            HExecuteActionListManager::ReturnFromSubroutine(QStringLiteral("done"));
    };
    LocalReply reply;
    QVEngineDoScript::performDefaultImplementation(
        DirectInEngineScripting(QStringLiteral("Say Hello"), {{QStringLiteral("withParameter"), QStringLiteral("p1")}}), reply());
    Run(2);
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).runs, 1);
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).base, QStringLiteral("AppleScript"));
    EXPECT_EQ(SeenBy(kScriptingSayHelloUID).value, QStringLiteral("p1"));
    EXPECT_FALSE(reply->answered) << "the macro still runs";
    probe->released = true;
    Run(0.5);
    ASSERT_TRUE(reply->answered);
    EXPECT_FALSE(reply->Failed()) << reply->text.toStdString();
    EXPECT_EQ(reply->result, QVariant(QStringLiteral("done")));
}

TEST_F(EngineScriptingTest, DoScriptOfActionXMLRepliesWhenItHasFinished)
{
    LocalReply reply;
    QVEngineDoScript::performDefaultImplementation(
        DirectInEngineScripting(QStringLiteral("<array><dict><key>MacroActionType</key><string>Pause</string>"
                              "<key>Time</key><string>1</string></dict></array>")),
        reply());
    Run(0.6);
    EXPECT_FALSE(reply->answered) << "the pause still runs";
    Run(1);
    ASSERT_TRUE(reply->answered);
    EXPECT_FALSE(reply->Failed()) << reply->text.toStdString();
}

// A run in which an action failed answers with that failure, not with an empty result, whether
// the failure stopped the run or not; a failure that a try block takes, or of an action set to go
// on after failing, leaves it a success.
TEST_F(EngineScriptingTest, DoScriptOfARunStoppedByAFailureAnswersTheFailure)
{
    const QString missing = TestSupport::TestRoot() + QStringLiteral("/no such tree");
    const QString remove = QStringLiteral("<dict><key>MacroActionType</key><string>File</string>"
                                          "<key>Operation</key><string>RecursiveDelete</string>"
                                          "<key>Source</key><string>%1</string>"
                                          "<key>Destination</key><string></string>%2</dict>");
    const QString stopping = QStringLiteral("<key>StopOnFailure</key><true/>");
    const struct
    {
        const char* what;
        QString script;
        bool fails;
    } cases[] = {
        // A File action's failure lets the run go on unless it says otherwise.
        {"the run goes on", QStringLiteral("<array>%1</array>").arg(remove.arg(missing, QString())), true},
        {"it stops the run", QStringLiteral("<array>%1</array>").arg(remove.arg(missing, stopping)), true},
        {"the action is set to go on",
         QStringLiteral("<array>%1</array>").arg(remove.arg(missing, QStringLiteral("<key>StopOnFailure</key><false/>"))),
         false},
        {"a try block takes it",
         QStringLiteral("<array><dict><key>MacroActionType</key><string>TryCatch</string>"
                        "<key>TryActions</key><array>%1</array><key>CatchActions</key><array/></dict></array>")
             .arg(remove.arg(missing, stopping)),
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalReply reply;
        QVEngineDoScript::performDefaultImplementation(DirectInEngineScripting(c.script), reply());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { Run(0.1); return reply->answered; }, 10));
        EXPECT_EQ(reply->Failed(), c.fails) << reply->text.toStdString();
        if (c.fails)
        {
            EXPECT_EQ(reply->number, -1);
            EXPECT_TRUE(reply->text.startsWith(QStringLiteral("Delete file ") + missing + QStringLiteral(" failed with ")))
                << reply->text.toStdString();
        }
    }
}

TEST_F(EngineScriptingTest, DoScriptErrors)
{
    const std::pair<QVariantMap, QString> cases[] = {
        {{}, QStringLiteral("a script must be specified")},
        {DirectInEngineScripting(QString()), QStringLiteral("a script must be specified")},
        {DirectInEngineScripting(QStringLiteral("Switched Off")),
         QStringLiteral("do script found no macros with a matching name (macros must be enabled, and in macro "
                        "groups that are enabled and currently active).")},
        {DirectInEngineScripting(QStringLiteral("twin")), QStringLiteral("do script found 2 macros with a matching name")},
        {DirectInEngineScripting(QStringLiteral("<array><string>no action</string></array>")), QStringLiteral("incorrect action array XML")},
    };
    for (const auto& [arguments, text] : cases)
    {
        SCOPED_TRACE(text.toStdString());
        const ScriptingAnswer answer = Call(QVEngineDoScript::performDefaultImplementation, arguments);
        ASSERT_TRUE(answer.Failed());
        EXPECT_EQ(answer.number, -1);
        EXPECT_EQ(answer.text, text);
    }
}

TEST_F(EngineScriptingTest, VariablesByCommandAndByElement)
{
    using S = QVEngineScripting;
    Call(S::handleSetVariable, DirectInEngineScripting(QStringLiteral("Fruit"), {{QStringLiteral("to"), QStringLiteral("apple")}}));
    Call(S::handleSetVariable, DirectInEngineScripting(QStringLiteral("Secret PW"), {{QStringLiteral("to"), QStringLiteral("s3cret")}}));
    // An invalid name or a value that is no text changes nothing.
    Call(S::handleSetVariable, DirectInEngineScripting(QStringLiteral("1Fruit"), {{QStringLiteral("to"), QStringLiteral("x")}}));
    Call(S::handleSetVariable, DirectInEngineScripting(QStringLiteral("Fruit"), {{QStringLiteral("to"), 7}}));
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("Fruit"))).result, QVariant(QStringLiteral("apple")));
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("1Fruit"))).result, QVariant(QString()));
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("Secret PW"))).result,
              QVariant(QVVariables::kPasswordNotVisibleValue));

    EXPECT_EQ(Call(S::handleDeleteVariableAtIndex, DirectInEngineScripting(0)).text,
              QStringLiteral("variables delete requested but not cached array of variables, help!"));
    EXPECT_EQ(Call(S::handleMakeVariable, {{QStringLiteral("name"), QStringLiteral("9 Lives")}}).number, -2710);
    // Made without a value: listed empty until it has one; a password keeps its value.
    EXPECT_FALSE(Call(S::handleMakeVariable, {{QStringLiteral("name"), QStringLiteral("Basket")}}).Failed());
    EXPECT_FALSE(Call(S::handleMakeVariable, {{QStringLiteral("name"), QStringLiteral("Secret PW")}}).Failed());
    EXPECT_EQ(QVVariables::GetWithPassword(QVVariables::kNullInstance, QStringLiteral("Secret PW"), QVVariables::AllowNil::Yes),
              QStringLiteral("s3cret"));
    EXPECT_FALSE(Call(S::handleMakeVariable, {{QStringLiteral("name"), QStringLiteral("Basket")}}).Failed());

    const QVariantList listed = Call(S::handleListVariables, {}).result.toList();
    QStringList names;
    for (const QVariant& entry : listed)
        names.append(entry.toMap().value(QStringLiteral("name")).toString());
    EXPECT_TRUE(names.contains(QStringLiteral("Basket")));
    const qsizetype fruit = names.indexOf(QStringLiteral("Fruit"));
    ASSERT_GE(fruit, 0);
    EXPECT_EQ(listed[fruit].toMap().value(QStringLiteral("value")), QVariant(QStringLiteral("apple")));

    EXPECT_EQ(Call(S::handleDeleteVariableAtIndex, DirectInEngineScripting(qint64(listed.size()))).text,
              QStringLiteral("variables index too large, which should never happen"));
    Call(S::handleListVariables, {});
    const ScriptingAnswer deleted = CallAndWait(S::handleDeleteVariableAtIndex, DirectInEngineScripting(qint64(fruit)));
    EXPECT_TRUE(deleted.answered && !deleted.Failed());
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("Fruit"))).result, QVariant(QString()));
    // Each deletion needs a fresh read.
    EXPECT_EQ(Call(S::handleDeleteVariableAtIndex, DirectInEngineScripting(0)).number, -10006);
}

TEST_F(EngineScriptingTest, InstanceNamesTheVariablesOfARunningMacro)
{
    using S = QVEngineScripting;
    auto probe = Watch(kScriptingSayHelloUID, ExecutorTest::Behaviour::Hang);
    QString instance;
    probe->onDo = [&] { instance = VariableInstanceInformation::FromCurrent().Export(); };
    QVEngineDoScript::performDefaultImplementation(DirectInEngineScripting(QStringLiteral("Say Hello")), LocalReply()());
    Run(0.2);
    ASSERT_FALSE(instance.isEmpty());
    const QVariantMap scoped{{QStringLiteral("instance"), instance}};
    Call(S::handleSetVariable, DirectInEngineScripting(QStringLiteral("Instance Fruit"), {{QStringLiteral("instance"), instance},
                                                                        {QStringLiteral("to"), QStringLiteral("fig")}}));
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("Instance Fruit"), scoped)).result, QVariant(QStringLiteral("fig")));
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("Instance Fruit"))).result, QVariant(QString()));
    EXPECT_EQ(Call(S::handleGetVariable, DirectInEngineScripting(QStringLiteral("Instance Fruit"), {{QStringLiteral("instance"), QStringLiteral("junk")}})).result,
              QVariant(QString()));
    probe->released = true;
}

TEST_F(EngineScriptingTest, DictionariesElement)
{
    using S = QVEngineScripting;
    QVDictionary::SetValue(QStringLiteral("Colours"), QStringLiteral("sky"), QStringLiteral("blue"));
    EXPECT_EQ(Call(S::handleDeleteDictionaryAtIndex, DirectInEngineScripting(0)).text,
              QStringLiteral("dictionary delete requested but no cached array, help!"));
    EXPECT_EQ(Call(S::handleMakeDictionary, {{QStringLiteral("name"), QStringLiteral("no-dash")}}).number, -1);
    EXPECT_FALSE(Call(S::handleMakeDictionary, {{QStringLiteral("name"), QStringLiteral("Fresh")}}).Failed());
    auto names = [] {
        QStringList result;
        for (const QVariant& entry : Call(S::handleListDictionaries, {}).result.toList())
            result.append(entry.toMap().value(QStringLiteral("name")).toString());
        return result;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Colours"), QStringLiteral("Fresh")}));
    Run(1.1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Colours")}) << "a made dictionary without keys is listed for a second";
    EXPECT_EQ(Call(S::handleDeleteDictionaryAtIndex, DirectInEngineScripting(1)).text,
              QStringLiteral("dictionary index too large, which should never happen"));
    names();
    const ScriptingAnswer deleted = CallAndWait(S::handleDeleteDictionaryAtIndex, DirectInEngineScripting(0));
    EXPECT_TRUE(deleted.answered && !deleted.Failed());
    EXPECT_TRUE(QVDictionary::Dictionaries().isEmpty());
}

TEST_F(EngineScriptingTest, ADeletionTheStoreRefusesFailsTheCall)
{
    using S = QVEngineScripting;
    for (const char* key : {"one", "two"})
        QVDictionary::SetValue(QStringLiteral("Kept"), QString::fromLatin1(key), QStringLiteral("value"));
    ASSERT_EQ(QVDictionary::Keys(QStringLiteral("Kept")).size(), 2);
    // Another connection to the same file makes every deletion fail.
    XSQLiteDatabase other(QVPreferences::FilePath(QStringLiteral("Quavrel Dictionaries.sqlite")));
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(other.ExecuteUpdate(QStringLiteral(
        "CREATE TRIGGER refuse_deletes BEFORE DELETE ON dictionaries BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const auto keptIndex = [] {
        const QVariantList listed = Call(S::handleListDictionaries, {}).result.toList();
        for (qsizetype i = 0; i < listed.size(); ++i)
            if (listed[i].toMap().value(QStringLiteral("name")) == QVariant(QStringLiteral("Kept")))
                return qint64(i);
        return qint64(-1);
    };
    const ScriptingAnswer refused = CallAndWait(S::handleDeleteDictionaryAtIndex, DirectInEngineScripting(keptIndex()));
    EXPECT_EQ(refused.number, -2700);
    EXPECT_EQ(refused.text, QStringLiteral("Could not delete the dictionary “Kept”"));
    EXPECT_EQ(QVDictionary::Keys(QStringLiteral("Kept")).size(), 2);

    ASSERT_TRUE(other.ExecuteUpdate(QStringLiteral("DROP TRIGGER refuse_deletes")));
    const ScriptingAnswer deleted = CallAndWait(S::handleDeleteDictionaryAtIndex, DirectInEngineScripting(keptIndex()));
    EXPECT_TRUE(deleted.answered && !deleted.Failed());
    EXPECT_TRUE(QVDictionary::Keys(QStringLiteral("Kept")).isEmpty());
}

TEST_F(EngineScriptingTest, DictionaryKeysElement)
{
    using S = QVEngineScripting;
    const QString colours = QStringLiteral("Colours");
    QVDictionary::SetValue(colours, QStringLiteral("sky"), QStringLiteral("blue"));
    QVDictionary::SetValue(colours, QStringLiteral("grass"), QStringLiteral("green"));
    const auto keys = [&] {
        QStringList result;
        for (const QVariant& entry : Call(S::handleListDictionaryKeys, DirectInEngineScripting(colours)).result.toList())
            result.append(entry.toMap().value(QStringLiteral("name")).toString() + u'=' +
                          entry.toMap().value(QStringLiteral("value")).toString());
        return result;
    };
    const QVariantMap inColours{{QStringLiteral("dictionary"), colours}};

    // Deleting before any read, or past the read list: the two script errors.
    const ScriptingAnswer unread = Call(S::handleDeleteDictionaryKeyAtIndex, DirectInEngineScripting(0, inColours));
    EXPECT_EQ(unread.number, -2700);
    EXPECT_EQ(unread.text, QStringLiteral("Dictionary Keys requested but no cached array, help!"));
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("grass=green"), QStringLiteral("sky=blue")}));
    const ScriptingAnswer tooLarge = Call(S::handleDeleteDictionaryKeyAtIndex, DirectInEngineScripting(2, inColours));
    EXPECT_EQ(tooLarge.number, -2700);
    EXPECT_EQ(tooLarge.text, QStringLiteral("Dictionary Keys index too large, which should never happen"));

    // A key made by a script is stored at once, under its name, with a "dictionary:key" ID.
    const ScriptingAnswer made = CallAndWait(S::handleMakeDictionaryKey,
                                    DirectInEngineScripting(colours, {{QStringLiteral("name"), QStringLiteral("rose")},
                                                     {QStringLiteral("value"), QStringLiteral("red")}}));
    EXPECT_EQ(made.result, QVariant(QStringLiteral("Colours:rose")));
    EXPECT_EQ(QVDictionary::Value(colours, QStringLiteral("rose")), QStringLiteral("red"));
    EXPECT_EQ(Call(S::handleGetDictionaryValue, DirectInEngineScripting(colours, {{QStringLiteral("key"), QStringLiteral("ROSE")}})).result,
              QVariant(QStringLiteral("red")));

    // Setting a key to the empty text deletes it; the next read no longer lists it.
    EXPECT_FALSE(CallAndWait(S::handleSetDictionaryValue,
                             DirectInEngineScripting(colours, {{QStringLiteral("key"), QStringLiteral("sky")}, {QStringLiteral("to"), QString()}}))
                     .Failed());
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("grass=green"), QStringLiteral("rose=red")}));

    // Deletion by index refers to the list the last read answered.
    EXPECT_FALSE(CallAndWait(S::handleDeleteDictionaryKeyAtIndex, DirectInEngineScripting(1, inColours)).Failed());
    EXPECT_EQ(keys(), QStringList{QStringLiteral("grass=green")});

    // Deleting the dictionary deletes its keys, and keys read before are gone with it.
    const QVariantList dictionaries = Call(S::handleListDictionaries, {}).result.toList();
    ASSERT_EQ(dictionaries.size(), 1);
    EXPECT_FALSE(CallAndWait(S::handleDeleteDictionaryAtIndex, DirectInEngineScripting(0)).Failed());
    EXPECT_TRUE(QVDictionary::Keys(colours).isEmpty());
    EXPECT_TRUE(keys().isEmpty());

    // Names the store cannot hold, and missing keys, fail without writing.
    EXPECT_EQ(Call(S::handleListDictionaryKeys, DirectInEngineScripting(QStringLiteral("no-dash"))).number, -1);
    EXPECT_EQ(Call(S::handleMakeDictionaryKey, DirectInEngineScripting(colours)).number, -1);
    EXPECT_EQ(Call(S::handleSetDictionaryValue, DirectInEngineScripting(colours, {{QStringLiteral("key"), QStringLiteral("k")}})).number, -43);
}

TEST_F(EngineScriptingTest, ScriptingObjects)
{
    // A variable element with an invalid name keeps what is set in the object only.
    QVASVariable invalid(QStringLiteral("9 Lives"), std::nullopt);
    bool written = false;
    invalid.setValue(QStringLiteral("kept"), [&](bool) { written = true; });
    EXPECT_TRUE(written);
    EXPECT_EQ(invalid.value(), QStringLiteral("kept"));
    EXPECT_TRUE(QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::No).isEmpty());
    invalid.readInitialVariableValue();
    EXPECT_EQ(invalid.value(), QStringLiteral("kept"));

    // A valid one writes the global variable; a password reads back concealed.
    QVASVariable valid(QStringLiteral("Garden PW"), std::nullopt);
    bool stored = false;
    valid.setValue(QStringLiteral("s3cret"), [&](bool ok) { stored = ok; });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored; }, 10));
    QVASVariable reread(QStringLiteral("Garden PW"), std::nullopt);
    reread.readInitialVariableValue();
    EXPECT_EQ(reread.value(), QVVariables::kPasswordNotVisibleValue);
    EXPECT_TRUE(reread.description().startsWith(u"<Variable named Garden PW with UID "));

    // Untitled elements count from 1; specifiers follow the container chain.
    QVASElement::ResetUntitledCounterForTesting();
    EXPECT_EQ(QVASElement().name(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(QVASElement().name(), QStringLiteral("Untitled 2"));
    auto dictionary = std::make_shared<QVASDictionary>(QStringLiteral("Pets"));
    dictionary->setUIDContainer(nullptr, QStringLiteral("dictionaries"));
    dictionary->setName(QStringLiteral("Animals"));
    EXPECT_EQ(dictionary->uniqueID(), QStringLiteral("Animals"));
    EXPECT_EQ(dictionary->description(), QStringLiteral("<QVASDictionary named Animals with UID Animals>"));
    auto key = std::make_shared<QVASDictionaryKey>(QStringLiteral("cat"), QStringLiteral("Animals:cat"));
    EXPECT_FALSE(key->hasContainer());
    key->setValue(QStringLiteral("held"));
    EXPECT_EQ(key->value(), QStringLiteral("held"));
    key->setIndexContainer(dictionary, QStringLiteral("dictionaryKeys"), 3);
    const QVariantMap expected{{QStringLiteral("key"), QStringLiteral("dictionaryKeys")},
                               {QStringLiteral("index"), qint64(3)},
                               {QStringLiteral("container"), QVariantMap{{QStringLiteral("key"), QStringLiteral("dictionaries")},
                                                                        {QStringLiteral("uniqueID"), QStringLiteral("Animals")}}}};
    EXPECT_EQ(key->objectSpecifier(), expected);
    EXPECT_EQ(key->dictionary(), dictionary);
    EXPECT_EQ(key->value(), QString()) << "inside a dictionary the store's value counts";
    key->clearContainer();
    EXPECT_EQ(key->value(), QStringLiteral("held"));
}

TEST_F(EngineScriptingTest, IntentsAnswerWithTheirCodeAndFields)
{
    const auto intent = [](const char* intentClass, QVariantMap parameters = {}) {
        parameters.insert(kBusDirectKey, QString::fromLatin1(intentClass));
        return CallAndWait(ShortcutsHandler::HandleIntent, parameters).result.toMap();
    };
    const auto code = [](const QVariantMap& answer) { return answer.value(QStringLiteral("code")).toLongLong(); };
    Call(QVEngineScripting::handleSetVariable, DirectInEngineScripting(QStringLiteral("Fruit"), {{QStringLiteral("to"), QStringLiteral("apple")}}));
    const struct
    {
        const char* intent;
        QVariantMap parameters;
        int code;
        const char* field;
        QVariant value;
    } cases[] = {
        {"QVRSearchIntent", {{"source", "banana"}, {"search", "a"}}, 4, "result", qint64(3)},
        {"QVRSearchIntent", {{"source", "banana"}, {"search", "a[n]"}, {"regex", true}}, 4, "result", qint64(2)},
        {"QVRSearchIntent", {{"source", "BANANA"}, {"search", "a"}, {"casesensitive", true}}, 4, "result", qint64(0)},
        {"QVRSearchIntent", {{"source", "%Variable%Fruit%"}, {"search", "p"}, {"processtokens", true}}, 4, "result", qint64(2)},
        {"QVRSearchAndReplaceIntent", {{"source", "banana"}, {"search", "an"}, {"replace", "AN"}, {"onlylast", true}}, 4,
         "result", QStringLiteral("banANa")},
        {"QVRSearchAndReplaceIntent", {{"source", "banana"}, {"search", "a"}}, 4, "result", QStringLiteral("bnn")},
        {"QVRCalculateIntent", {{"calculation", "6*7"}}, 4, "result", QStringLiteral("42")},
        {"QVRCalculateIntent", {{"calculation", "6*"}}, 5, nullptr, {}},
        {"QVRCalculateIntent", {}, 5, nullptr, {}},
        {"QVRProcessTokensIntent", {{"tokens", "a %Variable%Fruit% b"}}, 4, "result", QStringLiteral("a apple b")},
        {"QVRGetVariableIntent", {{"variable", "Fruit"}}, 4, "value", QStringLiteral("apple")},
        {"QVRGetVariableIntent", {}, 5, nullptr, {}},
        {"QVRSetVariableIntent", {{"variable", ""}, {"value", "x"}}, 5, nullptr, {}},
        {"QVRGetMacroIntent", {{"macro", QVariantMap{{"identifier", kScriptingSayHelloUID}}}}, 4, "macro",
         QVariantMap{{"identifier", kScriptingSayHelloUID}}},
        {"QVRGetMacroIntent", {{"macro", QVariantMap{{"identifier", "NO-SUCH-UID"}}}}, 5, nullptr, {}},
        // Two enabled macros share the name "twin".
        {"QVRExecuteMacroIntent", {{"macro", "twin"}}, 5, nullptr, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.intent) + " " + c.parameters.value("source").toString().toStdString() +
                     c.parameters.value("search").toString().toStdString());
        const QVariantMap answer = intent(c.intent, c.parameters);
        EXPECT_EQ(code(answer), c.code);
        if (c.field)
        {
            EXPECT_EQ(answer.value(QString::fromLatin1(c.field)), c.value);
        }
    }

    // The set value is there for the next request; active macros come sorted by name.
    EXPECT_EQ(code(intent("QVRSetVariableIntent", {{"variable", "Fruit"}, {"value", "pear"}})), 4);
    EXPECT_EQ(intent("QVRGetVariableIntent", {{"variable", "Fruit"}}).value("value"), QVariant(QStringLiteral("pear")));
    QStringList names;
    for (const QVariant& macro : intent("QVRGetActiveMacrosIntent").value("macros").toList())
        names << macro.toMap().value("displayString").toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Say Hello")));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return QVLocalizedStandardCompare(a, b) < 0; });
    EXPECT_EQ(names, sorted);

    LocalReply unknown;
    ShortcutsHandler::HandleIntent(DirectInEngineScripting(QStringLiteral("QVRNoSuchIntent")), unknown());
    EXPECT_TRUE(unknown->Failed());
}

TEST_F(EngineScriptingTest, ExecuteIntentWaitsForTheRunUnlessAsynchronous)
{
    auto probe = Watch(kScriptingSayHelloUID);
    for (const bool asynchronous : {true, false})
    {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "waited");
        const int before = SeenBy(kScriptingSayHelloUID).runs;
        LocalReply reply;
        ShortcutsHandler::HandleIntent(DirectInEngineScripting(QStringLiteral("QVRExecuteMacroIntent"),
                                              {{QStringLiteral("macro"), QVariantMap{{QStringLiteral("identifier"), kScriptingSayHelloUID}}},
                                               {QStringLiteral("parameter"), QStringLiteral("from a shortcut")},
                                               {QStringLiteral("asynchronous"), asynchronous}}),
                                       reply());
        EXPECT_EQ(reply->answered, asynchronous) << "an asynchronous request is answered before the macro runs";
        for (int i = 0; i < 100 && !reply->answered; ++i)
            Run(0.05);
        ASSERT_TRUE(reply->answered);
        Run(0.2);
        EXPECT_EQ(SeenBy(kScriptingSayHelloUID).runs, before + 1);
        EXPECT_EQ(SeenBy(kScriptingSayHelloUID).base, QStringLiteral("Shortcut"));
        EXPECT_EQ(reply->result.toMap().value(QStringLiteral("code")), QVariant(qint64(4)));
        EXPECT_EQ(reply->result.toMap().contains(QStringLiteral("result")), !asynchronous);
    }
}

TEST_F(EngineScriptingTest, IntentInstanceSeesTheRunningMacrosLocalVariables)
{
    auto probe = Watch(kScriptingSayHelloUID, ExecutorTest::Behaviour::Hang);
    QString instance;
    probe->onDo = [&] {
        instance = VariableInstanceInformation::FromCurrent().Export();
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Local Colour"), QStringLiteral("teal"),
                         QVVariables::kFromEngineUnitTest);
    };
    QVEngineDoScript::performDefaultImplementation(DirectInEngineScripting(QStringLiteral("Say Hello")), LocalReply()());
    Run(0.2);
    ASSERT_FALSE(instance.isEmpty());
    const auto value = [](const QVariantMap& parameters) {
        return CallAndWait(ShortcutsHandler::HandleIntent, DirectInEngineScripting(QStringLiteral("QVRGetVariableIntent"), parameters))
            .result.toMap()
            .value(QStringLiteral("value"));
    };
    EXPECT_EQ(value({{QStringLiteral("variable"), QStringLiteral("Local Colour")}, {QStringLiteral("instance"), instance}}),
              QVariant(QStringLiteral("teal")));
    EXPECT_EQ(value({{QStringLiteral("variable"), QStringLiteral("Local Colour")}}), QVariant(QString()));
    const QVariantMap calculated =
        CallAndWait(ShortcutsHandler::HandleIntent,
                    DirectInEngineScripting(QStringLiteral("QVRProcessTokensIntent"),
                           {{QStringLiteral("tokens"), QStringLiteral("%Variable%Local Colour%!")}, {QStringLiteral("instance"), instance}}))
            .result.toMap();
    EXPECT_EQ(calculated.value(QStringLiteral("result")), QVariant(QStringLiteral("teal!")));
    probe->released = true;
}

TEST_F(EngineScriptingTest, CalculateAndProcessTokens)
{
    using S = QVEngineScripting;
    EXPECT_EQ(Call(S::handleCalculate, DirectInEngineScripting(QStringLiteral("1 + 2 * 3"))).result, QVariant(QStringLiteral("7")));
    const ScriptingAnswer missing = Call(S::handleCalculate, {});
    EXPECT_EQ(missing.number, -43);
    EXPECT_EQ(missing.text, QStringLiteral("missing parameter"));
    const ScriptingAnswer invalid = Call(S::handleCalculate, DirectInEngineScripting(QStringLiteral("1 + ")));
    EXPECT_EQ(invalid.number, -1);
    EXPECT_TRUE(invalid.text.startsWith(QStringLiteral("Error in expression at character "))) << invalid.text.toStdString();
    EXPECT_TRUE(invalid.text.endsWith(QStringLiteral("(error state 1)"))) << invalid.text.toStdString();
    // Input nested far beyond any real calculation fails where the nesting limit is passed.
    const QString deep = QStringLiteral("(").repeated(100000) + QStringLiteral("1") + QStringLiteral(")").repeated(100000);
    EXPECT_EQ(Call(S::handleCalculate, DirectInEngineScripting(deep)).text,
              QStringLiteral("Error in expression at character 128 (error state 1)"));
    EXPECT_EQ(Call(S::handleCalculate, DirectInEngineScripting(QStringLiteral("-").repeated(100000) + QStringLiteral("1"))).text,
              QStringLiteral("Error in expression at character 128 (error state 1)"));
    EXPECT_EQ(Call(S::handleCalculate, DirectInEngineScripting(QStringLiteral("2 * No Such Variable"))).text,
              QStringLiteral("Error in expression at character 4 (error state 3)"));
    EXPECT_EQ(Call(S::handleProcessTokens, {}).text, QStringLiteral("missing parameter"));
    EXPECT_EQ(Call(S::handleProcessTokens, DirectInEngineScripting(QStringLiteral("plain"))).result, QVariant(QStringLiteral("plain")));
    EXPECT_EQ(Call(S::handleProcessTokens, DirectInEngineScripting(QStringLiteral("A%%B\\t%ActionResult%%Unknown%"))).result,
              QVariant(QStringLiteral("A%B\tNo Action%Unknown%")));
}

TEST_F(EngineScriptingTest, SearchCommands)
{
    using S = QVEngineScripting;
    const QString source = QStringLiteral("abcdefg abcdefg abcdefg");
    struct Case
    {
        QVariantMap arguments;
        QString result;
    };
    auto args = [&](const char* search, const char* replace, QVariantMap flags = {}) {
        flags.insert(kBusDirectKey, source);
        flags.insert(QStringLiteral("for"), QString::fromUtf8(search));
        flags.insert(QStringLiteral("replace"), QString::fromUtf8(replace));
        return flags;
    };
    const QString t = QStringLiteral("first"), l = QStringLiteral("last"), r = QStringLiteral("regex"),
                  c = QStringLiteral("case");
    const Case cases[] = {
        {args("bc", "xy"), QStringLiteral("axydefg axydefg axydefg")},
        {args("BC", "xy", {{t, true}}), QStringLiteral("axydefg abcdefg abcdefg")},
        {args("BC", "xy", {{c, true}}), source},
        {args("bc", "xy", {{l, true}}), QStringLiteral("abcdefg abcdefg axydefg")},
        {args("c\\w+", "xy", {{r, true}}), QStringLiteral("abxy abxy abxy")},
        {args("c\\w+", "xy", {{r, true}, {l, true}}), QStringLiteral("abcdefg abcdefg abxy")},
        {args("(c)(d)", "$2$1$3%\\", {{r, true}, {t, true}}), QStringLiteral("abdc$3%\\efg abcdefg abcdefg")},
        {args("bc", "$1%"), QStringLiteral("a$1%defg a$1%defg a$1%defg")},
        {args("(", "x", {{r, true}}), source},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.arguments.value(QStringLiteral("for")).toString().toStdString());
        EXPECT_EQ(Call(S::handleSearchReplace, each.arguments).result, QVariant(each.result));
    }

    const QVariantMap count{{kBusDirectKey, QStringLiteral("banana")}, {QStringLiteral("for"), QStringLiteral("a")}};
    EXPECT_EQ(Call(S::handleCountFound, count).result, QVariant::fromValue(quint64(3)));
    EXPECT_EQ(Call(S::handleFound, count).result, QVariant(true));
    QVariantMap none = count;
    none.insert(QStringLiteral("for"), QStringLiteral("z"));
    EXPECT_EQ(Call(S::handleCountFound, none).result, QVariant::fromValue(quint64(0)));
    EXPECT_EQ(Call(S::handleFound, none).result, QVariant(false));

    // Missing parameters, reported in order.
    const std::pair<QVariantMap, const char*> missing[] = {
        {{{QStringLiteral("for"), QStringLiteral("a")}}, "missing parameter source"},
        {{{kBusDirectKey, QStringLiteral("a")}}, "missing parameter search for"},
        {{{kBusDirectKey, QStringLiteral("a")}, {QStringLiteral("for"), QStringLiteral("a")}}, "missing parameter replace"},
    };
    for (const auto& [arguments, text] : missing)
    {
        const ScriptingAnswer answer = Call(S::handleSearchReplace, arguments);
        EXPECT_EQ(answer.number, -43);
        EXPECT_EQ(answer.text, QString::fromUtf8(text));
    }
    EXPECT_EQ(Call(S::handleCountFound, missing[1].first).text, QStringLiteral("missing parameter search for"));

    // A result past the bound fails at once, and the next call is answered as usual.
    const ScriptingAnswer tooLong = Call(S::handleSearchReplace, {{kBusDirectKey, QString(1'000'000, QLatin1Char('x'))},
                                                         {QStringLiteral("for"), QStringLiteral("x")},
                                                         {QStringLiteral("replace"), QString(1000, QLatin1Char('y'))}});
    EXPECT_EQ(tooLong.number, -1);
    EXPECT_EQ(tooLong.text, QStringLiteral("The result of search and replace would be longer than 33554432 characters"));
    EXPECT_EQ(Call(S::handleSearchReplace, cases[0].arguments).result, QVariant(cases[0].result));
    EXPECT_EQ(Call(S::handleFound, missing[0].first).text, QStringLiteral("missing parameter source"));
}

TEST_F(EngineScriptingTest, MacroListsExecutingAndPlaySound)
{
    using S = QVEngineScripting;
    const QVariant all = Call(S::handleGetHotKeys, {{QStringLiteral("getall"), true}, {QStringLiteral("asstring"), true}}).result;
    ASSERT_EQ(all.typeId(), QMetaType::QString);
    EXPECT_TRUE(all.toString().contains(QStringLiteral("<string>Say Hello</string>")));
    EXPECT_FALSE(all.toString().contains(QStringLiteral("Switched Off"))) << "only registered macros";
    const QVariant raw = Call(S::handleGetMacros, {}).result;
    ASSERT_EQ(raw.typeId(), QMetaType::QByteArray);
    const auto parsed = PlistFromData(raw.toByteArray());
    ASSERT_TRUE(parsed && PlistArray(*parsed));
    EXPECT_TRUE(raw.toByteArray().contains("Switched Off")) << "every macro";

    EXPECT_EQ(Call(S::handleExecuting, {}).result, QVariant(false));
    EXPECT_EQ(Call(S::handlePlaySound, {}).number, -43);
    EXPECT_FALSE(Call(S::handlePlaySound, DirectInEngineScripting(QStringLiteral("/tmp/none.wav"), {{QStringLiteral("volume"), 40}})).Failed());
    EXPECT_EQ(Call(S::handleExecuting, {}).result, QVariant(true));
}

TEST(EngineBusCaller, OnlyTheSameUserIsServed)
{
    EXPECT_TRUE(QVEngineBusService::CallerIsServed(::getuid()));
    EXPECT_FALSE(QVEngineBusService::CallerIsServed(::getuid() + 1));
    EXPECT_FALSE(QVEngineBusService::CallerIsServed(std::nullopt));
}

TEST(EngineBusCaller, AnotherUsersCallIsRefusedBeforeTheMethodRuns)
{
    QV_REQUIRE_PRIVATE_BUS();
    int runs = 0;
    QVEngineBusService::AddMethod(QStringLiteral("TestCount"), [&](const QVariantMap&, const QVBusReply& reply) {
        ++runs;
        reply.Return(runs);
    });
    ASSERT_TRUE(QVEngineBusService::Start({}));
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
    auto call = [&] {
        QDBusMessage message = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                              QStringLiteral("TestCount"));
        message << QVariantMap();
        QDBusPendingCall pending = caller.asyncCall(message);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 5));
        return pending.reply();
    };
    EXPECT_EQ(call().type(), QDBusMessage::ReplyMessage);
    const uint32_t other = ::getuid() + 1;
    QVEngineBusService::SetCallerUidHook([other](const QString&) { return std::optional<uint32_t>(other); });
    const QDBusMessage refused = call();
    QVEngineBusService::SetCallerUidHook({});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_EQ(runs, 1);
    QVEngineBusService::Stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
}

// Writers of arguments in shapes that no client of ours sends.
QDBusArgument MapOf(QMetaType keyType, QMetaType valueType, const std::function<void(QDBusArgument&)>& entries)
{
    QDBusArgument argument;
    argument.beginMap(keyType, valueType);
    entries(argument);
    argument.endMap();
    return argument;
}

QDBusArgument DirectHolding(const QVariant& value)
{
    return MapOf(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>(), [&](QDBusArgument& a) {
        a.beginMapEntry();
        a << QString(kBusDirectKey) << QDBusVariant(value);
        a.endMapEntry();
    });
}

QVariant Arg(const QDBusArgument& argument)
{
    return QVariant::fromValue(argument);
}

TEST(EngineBusCaller, EverySignatureIsAnsweredAndOnlyPlainRequestsAreServed)
{
    QV_REQUIRE_PRIVATE_BUS();
    std::optional<QVariantMap> received;
    QVEngineBusService::AddMethod(QStringLiteral("TestEcho"), [&](const QVariantMap& arguments, const QVBusReply& reply) {
        received = arguments;
        reply.Return(true);
    });
    ASSERT_TRUE(QVEngineBusService::Start({}));
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("shapes"));

    const auto stringToInt = MapOf(QMetaType::fromType<QString>(), QMetaType::fromType<int>(), [](QDBusArgument& a) {
        a.beginMapEntry();
        a << QString(kBusDirectKey) << 1;
        a.endMapEntry();
    });
    const auto stringToString = MapOf(QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), [](QDBusArgument& a) {
        a.beginMapEntry();
        a << QStringLiteral("a") << QStringLiteral("b");
        a.endMapEntry();
    });
    const auto intToString = MapOf(QMetaType::fromType<int>(), QMetaType::fromType<QString>(), [](QDBusArgument& a) {
        a.beginMapEntry();
        a << 7 << QStringLiteral("b");
        a.endMapEntry();
    });
    QDBusArgument ints;
    ints.beginArray(QMetaType::fromType<int>());
    ints << 1 << 2;
    ints.endArray();
    QDBusArgument structure;
    structure.beginStructure();
    structure << 3 << QStringLiteral("x");
    structure.endStructure();
    QDBusArgument nestedDictionaries;
    nestedDictionaries.beginArray(QMetaType::fromType<QVariantMap>());
    nestedDictionaries << QVariantMap{{QStringLiteral("k"), 1}};
    nestedDictionaries.endArray();

    struct Case
    {
        const char* what;
        QVariantList arguments;
        std::optional<QVariant> direct; // nullopt: refused with InvalidArgs
    };
    const Case cases[] = {
        {"no arguments", {}, QVariant()},
        {"a{sv} of text", {QVariantMap{{kBusDirectKey, QStringLiteral("t")}}}, QStringLiteral("t")},
        {"a{si}", {Arg(stringToInt)}, std::nullopt},
        {"a{ss}", {Arg(stringToString)}, std::nullopt},
        {"s", {QStringLiteral("direct")}, std::nullopt},
        {"i", {1}, std::nullopt},
        {"a{sv}a{sv}", {QVariantMap(), QVariantMap()}, std::nullopt},
        {"variant of a{ss}", {Arg(DirectHolding(Arg(stringToString)))}, QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}}},
        {"variant of ai", {Arg(DirectHolding(Arg(ints)))}, QVariantList{1, 2}},
        {"variant of (is)", {Arg(DirectHolding(Arg(structure)))}, QVariantList{3, QStringLiteral("x")}},
        {"variant of aa{sv}", {Arg(DirectHolding(Arg(nestedDictionaries)))}, QVariantList{QVariantMap{{QStringLiteral("k"), 1}}}},
        {"variant of variant of ay", {Arg(DirectHolding(QVariant::fromValue(QDBusVariant(QByteArray("xy")))))}, QByteArray("xy")},
        {"variant of a{is}", {Arg(DirectHolding(Arg(intToString)))}, std::nullopt},
        {"variant of an object path", {Arg(DirectHolding(QVariant::fromValue(QDBusObjectPath("/a/b"))))}, QStringLiteral("/a/b")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        received.reset();
        QDBusMessage message =
            QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("TestEcho"));
        message.setArguments(c.arguments);
        QDBusPendingCall pending = caller.asyncCall(message);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 10));
        const QDBusMessage reply = pending.reply();
        if (!c.direct)
        {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
            EXPECT_FALSE(received);
            continue;
        }
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(received);
        EXPECT_TRUE(PlistEqual(received->value(kBusDirectKey), *c.direct))
            << received->value(kBusDirectKey).toString().toStdString();
    }
    QVEngineBusService::Stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("shapes"));
}

TEST(EngineBusCaller, ACallSentWithoutWaitingIsServedAfterItsCallerLeft)
{
    QV_REQUIRE_PRIVATE_BUS();
    int runs = 0;
    QVEngineBusService::AddMethod(QStringLiteral("TestCount"), [&](const QVariantMap&, const QVBusReply& reply) {
        ++runs;
        reply.Return(runs);
    });
    ASSERT_TRUE(QVEngineBusService::Start({}));
    // The caller sends, makes sure the call reached the bus, and leaves before the engine's main
    // loop gets to it: the engine can no longer ask whose it was.
    QString unique;
    {
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("leaver"));
        unique = caller.baseService();
        QDBusMessage message = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                              QStringLiteral("TestCount"));
        message << QVariantMap();
        ASSERT_TRUE(caller.send(message));
        (void)caller.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("leaver"));
    const QDeadlineTimer deadline(10000);
    while (QDBusConnection::sessionBus().interface()->isServiceRegistered(unique).value() && !deadline.hasExpired())
    {
    }
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return runs == 1; }, 10));
    QVEngineBusService::Stop();
}

TEST(EngineBusReply, SizesAgainstTheBusLimits)
{
    constexpr qsizetype kArray = qsizetype(QVBusReply::kMaxArrayBytes);
    // One buffer, seen at two lengths without a copy.
    const QByteArray bytes(kArray + 1, 'b');
    const QByteArray block(64 * 1024, 'k');
    // "€" takes three bytes as UTF-8: a text past the message limit without an array.
    const qsizetype overMessage = qsizetype(QVBusReply::kMaxMessageBytes / 3) + 1;
    const QString euros(overMessage, QChar(0x20AC));
    const auto listOf = [&](int count) { return QVariantList(count, QVariant(block)); };
    const auto mapOf = [&](int count) {
        QVariantMap map;
        for (int i = 0; i < count; ++i)
            map.insert(QStringLiteral("k%1").arg(i), block);
        return map;
    };
    const auto nested = [](int depth) {
        QVariant value = QStringLiteral("leaf");
        for (int i = 0; i < depth; ++i)
            value = QVariantList{value};
        return value;
    };
    const QString array = QStringLiteral("The reply is too large for the bus: it holds an array of more than 67108864 bytes");
    struct Case
    {
        const char* what;
        QVariant value;
        std::optional<QString> problem; // a prefix of the failure's text
    };
    const Case cases[] = {
        {"nothing", QVariant(), std::nullopt},
        {"text", QStringLiteral("hello"), std::nullopt},
        {"number", QVariant::fromValue(qint64(-1)), std::nullopt},
        {"bytes at the array limit", QByteArray::fromRawData(bytes.constData(), kArray), std::nullopt},
        {"bytes past the array limit", bytes, array},
        {"list of shared blocks under the limit", listOf(1000), std::nullopt},
        {"list of shared blocks past the limit", listOf(1030), array},
        {"dictionary under the limit", mapOf(1000), std::nullopt},
        {"dictionary past the limit", mapOf(1030), array},
        {"list inside a list past the limit", QVariantList{QStringLiteral("a"), listOf(1030)}, array},
        {"text under the message limit", QString::fromRawData(euros.constData(), overMessage - 4096), std::nullopt},
        {"text past the message limit", euros, QStringLiteral("The reply is too large for the bus: about ")},
        {"lists nested 20 deep", nested(20), std::nullopt},
        {"lists nested 40 deep", nested(40), QStringLiteral("The reply is too large for the bus: it nests more")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QVResult<qint64> size = QVBusReply::MarshalledSize(c.value);
        if (!c.problem)
        {
            ASSERT_TRUE(size) << size.error().toStdString();
            EXPECT_LE(*size, QVBusReply::kMaxMessageBytes);
        }
        else
        {
            ASSERT_FALSE(size);
            EXPECT_TRUE(size.error().startsWith(*c.problem)) << size.error().toStdString();
        }
    }
}

TEST(EngineBusReply, AReplyPastTheLimitIsAnErrorAndTheEngineGoesOn)
{
    if (!TestSupport::PrivateBus())
        GTEST_SKIP() << "no dbus-daemon";
    const QByteArray bytes(qsizetype(QVBusReply::kMaxArrayBytes) + 1, 'b');
    int served = 0;
    QVEngineBusService::AddMethod(QStringLiteral("TestBytes"), [&](const QVariantMap& arguments, const QVBusReply& reply) {
        ++served;
        reply.Return(QByteArray::fromRawData(bytes.constData(), arguments.value(kBusDirectKey).value<qint64>()));
    });
    ASSERT_TRUE(QVEngineBusService::Start({}));
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("large"));
    auto call = [&](qint64 length) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("TestBytes"));
        message << QVariantMap{{kBusDirectKey, length}};
        QDBusPendingCall pending = caller.asyncCall(message, std::numeric_limits<int>::max());
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 30));
        return pending.reply();
    };
    // Past the array limit libdbus would abort the engine; the caller gets an error instead.
    const QDBusMessage refused = call(bytes.size());
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), kQuavrelBusError);
    EXPECT_EQ(refused.errorMessage(),
              QStringLiteral("-1: The reply is too large for the bus: it holds an array of more than 67108864 bytes"));
    EXPECT_EQ(call(3).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(served, 2);
    // At the limit itself the reply goes through. Last: once the caller's QtDBus connection
    // has let go of a message this large it stops reading, which is the client's affair.
    const QDBusMessage largest = call(QVBusReply::kMaxArrayBytes);
    ASSERT_EQ(largest.type(), QDBusMessage::ReplyMessage) << largest.errorMessage().toStdString();
    ASSERT_EQ(largest.arguments().size(), 1);
    EXPECT_EQ(largest.arguments().constFirst().value<QDBusVariant>().variant().toByteArray().size(),
              QVBusReply::kMaxArrayBytes);
    QVEngineBusService::Stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("large"));
}

} // namespace EngineScriptingTests
