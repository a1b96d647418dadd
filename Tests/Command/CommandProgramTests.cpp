// quavrel run as a process, as a user runs it: its arguments and standard input against its exit
// status and what it writes. The engine's side is played by this test process on the private bus:
// it answers each request with the replies a case lists, in their order.
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "OutsidePrograms.h"
#include "Platform/NotificationBus.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
using TestSupport::RunMainLoopUntil;

const QString kRequest = QStringLiteral("QV_CommandMessageRequest");
const QString kResponse = QStringLiteral("QV_CommandMessageResponse");
const QString kAnswer = QStringLiteral("QV_CommandMessageAnswer");

struct ProgramRun
{
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
    double seconds = 0;
};

// Starts the program; `prepare` may adjust the process before the start.
ProgramRun RunProgram(const QStringList& arguments, const QByteArray& input = {},
               const std::function<void(QProcess&)>& prepare = {}, const QString& program = QString::fromUtf8(QV_COMMAND_PROGRAM))
{
    QProcess process;
    if (prepare)
        prepare(process);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    // The main loop runs meanwhile, so this process's responder answers.
    RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 30);
    run.seconds = double(timer.elapsed()) / 1000;
    if (process.state() != QProcess::NotRunning)
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray Usage(const char* name)
{
    return QByteArray("Usage: ") + name + " [options...] <macro name/uid>\n" +
           "-a, --async              Do not wait for macro to complete\n"
           "-e, --edit               Edit the macro instead of triggering it\n"
           "-h, --help               Show this help message\n"
           "-p, --parameter <value>  Pass value as the parameter. Use `-` to read the value from stdin\n"
           "-v, --verbose            Show debugging information\n"
           "-V, --version            Show version number\n"
           "\n"
           "This command will edit or trigger a Quavrel macro as specified.\n"
           "The macro name can be the name of a unique macro, the UUID of a macro, or the XML of an action to "
           "execute.\n"
           "In edit mode, macro name can be the name or UUID of a macro, macro group or smart macro.\n";
}

// Arguments that end the program before it sends anything.
struct ArgumentCase
{
    const char* label;
    QStringList arguments;
    int status;
    QByteArray out;
    QByteArray err;
};

TEST(CommandArguments, StatusAndMessagesBeforeAnythingIsSent)
{
    const QByteArray version = QByteArray("quavrel ") + QUAVREL_VERSION + "\n";
    const ArgumentCase cases[] = {
        {"no argument", {}, 2, "", "quavrel: try 'quavrel --help' for more information\n"},
        {"unknown option ends the walk before help", {"-h", "-x"}, 1, "", "quavrel: unknown option `-x`\n"},
        {"the first unknown option is named", {"-x", "-y"}, 1, "", "quavrel: unknown option `-x`\n"},
        {"dangling value before help", {"-h", "-p"}, 3, "", "quavrel: missing value\n"},
        {"help wins over version", {"-h", "-V"}, 0, Usage("quavrel"), ""},
        {"help after version", {"--version", "--help"}, 0, Usage("quavrel"), ""},
        {"help with a name", {"Name", "-h"}, 0, Usage("quavrel"), ""},
        {"version without a name", {"-V"}, 0, version, ""},
        {"long version", {"--version", "Name"}, 0, version, ""},
        {"edit with a value", {"-e", "-p", "v", "Name"}, 3, "", "quavrel: value option only applies to triggering macros\n"},
        {"edit, async and a value", {"-e", "-a", "-p", "v", "Name"}, 3, "",
         "quavrel: async option only applies to triggering macros\n"},
        {"long edit and async", {"--async", "--edit", "Name"}, 3, "",
         "quavrel: async option only applies to triggering macros\n"},
        {"two names", {"Name1", "Name2"}, 4, "", "quavrel: multiple macro names/uids `Name2`\n"},
        {"a name after two", {"A", "B", "-x"}, 4, "", "quavrel: multiple macro names/uids `B`\n"},
        {"a name beginning with a dash", {"-Name"}, 1, "", "quavrel: unknown option `-Name`\n"},
        {"options do not combine", {"-av", "Name"}, 1, "", "quavrel: unknown option `-av`\n"},
        {"no value after an equals sign", {"--parameter=x", "Name"}, 1, "", "quavrel: unknown option `--parameter=x`\n"},
        {"options compare with case", {"--Async", "Name"}, 1, "", "quavrel: unknown option `--Async`\n"},
        {"a lone dash", {"-"}, 1, "", "quavrel: unknown option `-`\n"},
        {"no name", {"-v"}, 3, "", "quavrel: missing macro name/uid\n"},
        {"the value takes an option's place", {"-p", "-p"}, 3, "", "quavrel: missing macro name/uid\n"},
        {"an empty value is no name", {"--parameter", ""}, 3, "", "quavrel: missing macro name/uid\n"},
    };
    for (const ArgumentCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ProgramRun run = RunProgram(c.arguments);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(CommandArguments, MessagesNameTheProgramAsItWasCalled)
{
    const QString link = TestSupport::TestRoot() + QStringLiteral("/qv");
    ASSERT_TRUE(QFile::link(QString::fromUtf8(QV_COMMAND_PROGRAM), link));
    ProgramRun run = RunProgram({}, {}, {}, link);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "qv: try 'qv --help' for more information\n");
    run = RunProgram({QStringLiteral("-h")}, {}, {}, link);
    EXPECT_EQ(run.out, Usage("qv"));
    run = RunProgram({QStringLiteral("-V")}, {}, {}, link);
    EXPECT_EQ(run.out, QByteArray("qv ") + QUAVREL_VERSION + "\n");
}

// One reply of the stand-in engine.
struct Reply
{
    enum Kind
    {
        Response,
        Answer,
    };
    enum Whose
    {
        Own,            // the request's transaction
        Other,          // another transaction
        NoTransaction,  // a dictionary without one
        NumberTransaction,
        NoUserInfo,
        NotAPropertyList,
    };
    Kind kind;
    Whose whose = Own;
    std::optional<QString> error{};
    QVariant result{};
};

Reply Response(std::optional<QString> error = std::nullopt)
{
    return {Reply::Response, Reply::Own, std::move(error)};
}

Reply Answer(QVariant result)
{
    return {Reply::Answer, Reply::Own, std::nullopt, std::move(result)};
}

// Plays the engine: records each request and posts the replies in order.
class StandInEngine
{
public:
    explicit StandInEngine(std::vector<Reply> replies) : mReplies(std::move(replies))
    {
        mObserver = BlockNotificationObserver::blockNotificationObserver(
            kRequest, [this](const std::optional<QVariantMap>& info) { Answer(info.value_or(QVariantMap())); });
    }
    std::vector<QVariantMap> requests;
    // Called instead of replying at once (the test does something first, then calls PostReplies).
    std::function<void(const QVariantMap&)> beforeReplies;

    void PostReplies(const QVariantMap& request)
    {
        const QString transaction = PlistString(request.value(QStringLiteral("Transaction"))).value_or(QString());
        for (const Reply& reply : mReplies)
        {
            const QString& name = reply.kind == Reply::Response ? kResponse : kAnswer;
            QVariantMap info;
            switch (reply.whose)
            {
                case Reply::Own:
                    info.insert(QStringLiteral("Transaction"), transaction);
                    break;
                case Reply::Other:
                    info.insert(QStringLiteral("Transaction"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000FF"));
                    break;
                case Reply::NoTransaction:
                    break;
                case Reply::NumberTransaction:
                    info.insert(QStringLiteral("Transaction"), qint64(1));
                    break;
                case Reply::NoUserInfo:
                    Platform::NotificationBus::Post(name, QByteArray());
                    continue;
                case Reply::NotAPropertyList:
                    Platform::NotificationBus::Post(name, QByteArrayLiteral("bplist00 this is not one"));
                    continue;
            }
            if (reply.error)
                info.insert(QStringLiteral("Error"), *reply.error);
            if (reply.result.isValid())
                info.insert(QStringLiteral("Result"), reply.result);
            XNotificationCenter::PostNotification(name, info);
        }
    }

private:
    void Answer(const QVariantMap& request)
    {
        requests.push_back(request);
        if (beforeReplies)
            beforeReplies(request);
        else
            PostReplies(request);
    }

    std::vector<Reply> mReplies;
    std::shared_ptr<BlockNotificationObserver> mObserver;
};

struct ProtocolCase
{
    const char* label;
    QStringList arguments;
    QByteArray input;
    std::vector<Reply> replies;
    QString value; // the request's "Value"
    qint64 edit;
    int status;
    QByteArray out;
    QByteArray err;
};

class CommandProtocol : public ::testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
};

TEST_F(CommandProtocol, RequestsAndRepliesGiveStatusAndOutput)
{
    const QByteArray noResponse = "No response from Quavrel Engine\n";
    const ProtocolCase cases[] = {
        {"a value that looks like an option", {"-p", "-a", "Name"}, "", {Response(), Answer(S("done"))}, S("-a"), 0, 0,
         "done", ""},
        {"two values run together", {"-p", "x", "--parameter", "y", "Name"}, "", {Response(), Answer(S(""))}, S("xy"), 0,
         0, "", ""},
        {"a value from standard input", {"-p", "-", "Name"}, "word\n", {Response(), Answer(S("word\n"))}, S("word\n"), 0,
         0, "word\n", ""},
        {"empty standard input", {"-p", "-", "Name"}, "", {Response(), Answer(S(""))}, S(""), 0, 0, "", ""},
        {"UTF-8 input", {"-p", "-", "Name"}, "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93", {Response(), Answer(S("\xe2\x9c\x93"))},
         S("\xc3\xa9t\xc3\xa9 \xe2\x9c\x93"), 0, 0, "\xe2\x9c\x93", ""},
        {"a byte-order mark stays", {"-p", "-", "Name"}, "\xef\xbb\xbfx", {Response(), Answer(S(""))},
         QStringLiteral("\uFEFFx"), 0, 0, "", ""},
        {"input that is not UTF-8 is Latin-1", {"-p", "-", "Name"}, "\xe9t\xe9", {Response(), Answer(S(""))},
         S("\xc3\xa9t\xc3\xa9"), 0, 0, "", ""},
        {"a dash after a value is a value", {"-p", "x", "-p", "-", "Name"}, "unread", {Response(), Answer(S(""))},
         S("x-"), 0, 0, "", ""},
        {"no value is the empty text", {"Name"}, "", {Response(), Answer(S("out"))}, S(""), 0, 0, "out", ""},
        {"an empty argument is a name", {""}, "", {Response(), Answer(S(""))}, S(""), 0, 0, "", ""},
        {"the answer before the response", {"Name"}, "", {Answer(S("early")), Response()}, S(""), 0, 0, "early", ""},
        {"only the answer", {"Name"}, "", {Answer(S("alone"))}, S(""), 0, 0, "alone", ""},
        {"a result that is no text", {"Name"}, "", {Response(), Answer(qint64(12))}, S(""), 0, 0, "", ""},
        {"no result", {"Name"}, "", {Response(), Answer(QVariant())}, S(""), 0, 0, "", ""},
        {"a response of another transaction only", {"Name"}, "", {{Reply::Response, Reply::Other}}, S(""), 0, 7, "",
         noResponse},
        {"replies that are not this run's",
         {"Name"},
         "",
         {{Reply::Response, Reply::Other, S("theirs")},
          {Reply::Answer, Reply::Other, std::nullopt, S("theirs")},
          {Reply::Answer, Reply::NoTransaction, std::nullopt, S("none")},
          {Reply::Answer, Reply::NumberTransaction, std::nullopt, S("number")},
          {Reply::Answer, Reply::NoUserInfo},
          {Reply::Answer, Reply::NotAPropertyList},
          Response(),
          Answer(S("mine"))},
         S(""),
         0,
         0,
         "mine",
         ""},
        {"async ends on the response", {"-a", "Name"}, "", {Response(), Answer(S("late"))}, S(""), 0, 0, "", ""},
        {"async ignores an early answer", {"--async", "Name"}, "", {Answer(S("early")), Response()}, S(""), 0, 0, "", ""},
        {"async without a response", {"-a", "Name"}, "", {Answer(S("early"))}, S(""), 0, 7, "", noResponse},
        {"the engine refuses", {"Name"}, "", {Response(S("Found 2 macros with a matching name"))}, S(""), 0, 8, "",
         "Response error: Found 2 macros with a matching name\n"},
        {"an empty refusal", {"-a", "Name"}, "", {Response(S(""))}, S(""), 0, 8, "", "Response error: \n"},
        {"edit", {"-e", "Group"}, "", {Response(), Answer(S("ignored"))}, S(""), 1, 0, "", ""},
        {"edit refused", {"--edit", "Group"}, "", {Response(S("Found no macros or macro groups with a matching name"))},
         S(""), 1, 8, "", "Response error: Found no macros or macro groups with a matching name\n"},
        {"verbose trigger",
         {"-v", "-p", "v", "Name"},
         "",
         {Response(), Answer(S("r"))},
         S("v"),
         0,
         0,
         "r",
         "Verbose Mode\nPerform: trigger macro `Name` and  wait for result\nPass value from command line: `v`\n"
         "Quavrel Engine received request\nOutput result to stdout: `r`\nMacro finished executing\n"},
        {"verbose input",
         {"--verbose", "-p", "-", "Name"},
         "in\n",
         {Response(), Answer(S(""))},
         S("in\n"),
         0,
         0,
         "",
         "Verbose Mode\nPerform: trigger macro `Name` and  wait for result\nRead value from stdin\n"
         "Pass value from stdin: `in\n`\nQuavrel Engine received request\nMacro finished executing\n"},
        {"verbose async",
         {"-a", "-v", "Name"},
         "",
         {Response()},
         S(""),
         0,
         0,
         "",
         "Verbose Mode\nPerform: trigger macro `Name` and do not  wait for result\nQuavrel Engine received request\n"
         "Async request, terminating\n"},
        {"verbose edit",
         {"-e", "-v", "Group"},
         "",
         {Response()},
         S(""),
         1,
         0,
         "",
         "Verbose Mode\nPerform: edit macro `Group`\nQuavrel Engine received request\nEdit request, terminating\n"},
        {"verbose refusal",
         {"-v", "Name"},
         "",
         {Response(S("no"))},
         S(""),
         0,
         8,
         "",
         "Verbose Mode\nPerform: trigger macro `Name` and  wait for result\nQuavrel Engine received request\n"
         "Response error: no\n"},
    };
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QStringList transactions;
    for (const ProtocolCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        StandInEngine engine(c.replies);
        const ProgramRun run = RunProgram(c.arguments, c.input);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        ASSERT_EQ(engine.requests.size(), 1u);
        const QVariantMap& request = engine.requests.front();
        EXPECT_EQ(request.keys(), (QStringList{S("Edit"), S("Name"), S("Transaction"), S("Value")}));
        EXPECT_EQ(PlistString(request.value(S("Name"))), c.arguments.constLast());
        EXPECT_EQ(PlistString(request.value(S("Value"))), c.value);
        EXPECT_EQ(PlistInteger(request.value(S("Edit"))), c.edit);
        const QString transaction = PlistString(request.value(S("Transaction"))).value_or(QString());
        EXPECT_TRUE(uuid.match(transaction).hasMatch()) << transaction.toStdString();
        EXPECT_FALSE(transactions.contains(transaction)) << "a transaction was used twice";
        transactions.append(transaction);
        if (c.status == 7)
        {
            EXPECT_GE(run.seconds, 0.95) << "gave up before the second had passed";
        }
    }
}

TEST_F(CommandProtocol, WithoutAnEngineItGivesUpAfterTheSecond)
{
    const ProgramRun run = RunProgram({S("Name")});
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "No response from Quavrel Engine\n");
    EXPECT_GE(run.seconds, 0.95);
}

TEST_F(CommandProtocol, TheAnswerIsAwaitedWithoutALimitOnceTheResponseCame)
{
    // A second run, started once the first has posted and never answered, gives up when its own
    // second has passed: by then the first one's response check has come and gone too.
    StandInEngine engine({Response()});
    std::optional<QVariantMap> first;
    std::unique_ptr<QProcess> witness;
    engine.beforeReplies = [&](const QVariantMap& info) {
        if (first)
            return;
        first = info;
        engine.PostReplies(info);
        witness = std::make_unique<QProcess>();
        witness->start(QString::fromUtf8(QV_COMMAND_PROGRAM), {S("Witness")});
    };
    QProcess process;
    process.start(QString::fromUtf8(QV_COMMAND_PROGRAM), {S("-v"), S("Slow")});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(RunMainLoopUntil([&] { return witness && witness->state() == QProcess::NotRunning; }, 10));
    EXPECT_EQ(witness->exitCode(), 7);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    XNotificationCenter::PostNotification(kAnswer, QVariantMap{{S("Transaction"), first->value(S("Transaction"))},
                                                               {S("Result"), S("finally")}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 10));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), "finally");
    EXPECT_TRUE(process.readAllStandardError().contains("Quavrel Engine received request"));
}

TEST_F(CommandProtocol, ALargeResultIsWrittenWhole)
{
    // Larger than the limit on what the program sends, and than any pipe holds at once.
    QString result(20 << 20, QLatin1Char('r'));
    result[0] = QChar(u'\u00e9');
    StandInEngine engine({Response(), Answer(result)});
    const ProgramRun run = RunProgram({S("Name")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), result.toUtf8().size());
    EXPECT_TRUE(run.out == result.toUtf8());
}

TEST_F(CommandProtocol, AReaderThatLeavesEarlyIsNoFailure)
{
    // The result is larger than a pipe holds, and the reader leaves after its first byte.
    StandInEngine engine({Response(), Answer(QString(1 << 20, QLatin1Char('x')))});
    const ProgramRun run = RunProgram(
        {S("-c"), S("set -o pipefail; \"$0\" Name | head -c1"), QString::fromUtf8(QV_COMMAND_PROGRAM)}, {},
        [](QProcess& process) {
            // As a user's shell runs it: with the broken-pipe signal at its default, which this
            // process ignores.
            process.setChildProcessModifier([] { ::signal(SIGPIPE, SIG_DFL); });
        },
        TestSupport::OutsideProgram("/bin/bash"));
    EXPECT_EQ(run.status, 0) << "128 + 13: ended by the broken pipe";
    EXPECT_EQ(run.out, "x");
}

TEST_F(CommandProtocol, ValuesUpToTheLimitGoOthersAreRefused)
{
    const qsizetype limit = qsizetype(16) << 20;
    {
        StandInEngine engine({Response(), Answer(S(""))});
        const ProgramRun run = RunProgram({S("-p"), S("-"), S("Name")}, QByteArray(limit, 'v'));
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(engine.requests.size(), 1u);
        EXPECT_EQ(engine.requests.front().value(S("Value")).toString().size(), limit);
    }
    struct TooLarge
    {
        const char* label;
        QByteArray input;
    };
    const TooLarge cases[] = {
        {"one byte more", QByteArray(limit + 1, 'v')},
        // Latin-1 decoding doubles the UTF-8 size of each byte above 0x7F.
        {"Latin-1 that grows past it as UTF-8", QByteArray(limit / 2 + 1, '\xe9')},
    };
    for (const TooLarge& c : cases)
    {
        SCOPED_TRACE(c.label);
        StandInEngine engine({Response(), Answer(S(""))});
        const ProgramRun run = RunProgram({S("-p"), S("-"), S("Name")}, c.input);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "quavrel: value too large\n");
        EXPECT_TRUE(engine.requests.empty());
    }
}

// As standard input is read: bytes that are not UTF-8 are Latin-1, so nothing of them is lost.
TEST_F(CommandProtocol, AnArgumentThatIsNotUTF8IsReadAsLatin1)
{
    StandInEngine engine({Response(), Answer(S(""))});
    // Only a shell can hand over bytes that are no text.
    const ProgramRun run = RunProgram({S("-c"), S("exec \"$0\" -p \"$(printf 'a\\377')\" Name"), QString::fromUtf8(QV_COMMAND_PROGRAM)}, {},
                               {}, TestSupport::OutsideProgram("/bin/sh"));
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(engine.requests.size(), 1u);
    EXPECT_EQ(PlistString(engine.requests.front().value(S("Value"))), QStringLiteral(u"a\u00FF"));
}
} // namespace
