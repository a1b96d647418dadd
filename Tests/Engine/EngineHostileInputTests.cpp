// The engine program under hostile input from outside: a loopback server sending endless or huge
// bodies and relay messages, a second process swapping a FIFO in under a path the engine reads,
// files far larger than any macro reads, and a kill during Write File. Throughout, the engine's
// main thread must keep answering the bus and its resident memory stay small.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineHealth.h"
#include "EngineMacroFile.h"
#include "EnginePreferences.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Folders.h"
#include "Platform/SessionBus.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineHealth;
using TestSupport::RunMainLoopUntil;

namespace
{
QString HostileWork(const QString& name)
{
    return QDir::homePath() + QStringLiteral("/Hostile/") + name;
}

QVariantMap HostileAction(const QString& type, QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), type);
    return keys;
}

// An action whose failure neither stops its macro nor shows a notification.
QVariantMap Tolerable(QVariantMap action)
{
    action.insert(QStringLiteral("StopOnFailure"), false);
    action.insert(QStringLiteral("NotifyOnFailure"), false);
    return action;
}

QVariantMap HostileMacro(const QString& name, int number, const QVariantList& actions, const QVariantList& triggers = {})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-%1").arg(0x0D00 + number, 12, 16, QLatin1Char('0')).toUpper()},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), actions}};
}

QVariant HostileMacroFile(const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000D000")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Hostile")},
                                  {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000D0FF")},
                                  {QStringLiteral("Macros"), macros}}}},
    };
}

// A do script of the macro named `name`, probing the engine until it answers; the answer's
// error text, or empty when the run succeeded.
struct HostileScriptOutcome
{
    bool answered = false;
    bool failed = false;
    QString text;
};

HostileScriptOutcome HostileDoScript(EngineHealth& health, const QString& name, double seconds = 30)
{
    QDBusPendingCall pending = Platform::SessionBus().asyncCall(
        TestSupport::EngineBusCall(QStringLiteral("DoScript"), {{kBusDirectKey, name}}), int(seconds * 1000));
    HostileScriptOutcome outcome;
    outcome.answered = health.ProbeUntil([&] { return pending.isFinished(); }, seconds);
    if (outcome.answered)
    {
        const QDBusMessage reply = pending.reply();
        outcome.failed = reply.type() == QDBusMessage::ErrorMessage;
        outcome.text = outcome.failed ? reply.errorMessage() : QString();
    }
    return outcome;
}

QString HostileVariable(const QString& name)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

// Starts the engine on `macros` with the engine preferences `preferences`.
bool StartHostileEngine(QProcess& engine, const QVariantList& macros, const QVariantMap& preferences = {})
{
    TestSupport::WriteEnginePreferences(preferences);
    if (!TestSupport::PrepareEngineStart({.root = HostileMacroFile(macros)}, QStringLiteral("HTTPGet")))
        return false;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    return bool(TestSupport::WaitUntilEngineServes(engine));
}

void StopHostileEngine(QProcess& engine)
{
    engine.terminate();
    if (!engine.waitForFinished(10000))
        engine.kill();
    engine.waitForFinished(5000);
}

// The hostile server of the fixtures, a process of its own on loopback, and what it reports.
class HostileServer
{
public:
    explicit HostileServer(const QString& relayMode)
    {
        mProcess.start(QStringLiteral("python3"),
                       {TestSupport::Fixture(QStringLiteral("Network/hostile_server.py")), relayMode});
        if (RunMainLoopUntil([this] { return mProcess.canReadLine(); }, 20))
            mPort = mProcess.readLine().trimmed().toInt();
    }
    ~HostileServer()
    {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    int Port() const { return mPort; }
    // The times (server seconds) at which connections for `path` arrived.
    QList<double> Connections(const QString& path)
    {
        Read();
        QList<double> times;
        for (const QString& line : mLines)
            if (line.startsWith(QStringLiteral("connection ") + path + u' '))
                times.append(line.section(u' ', 2, 2).toDouble());
        return times;
    }
    // The transfers for `path` that ended, with the bytes each sent.
    QList<qint64> Ended(const QString& path)
    {
        Read();
        QList<qint64> sizes;
        for (const QString& line : mLines)
            if (line.startsWith(QStringLiteral("ended ") + path + u' '))
                sizes.append(line.section(u' ', 2, 2).toLongLong());
        return sizes;
    }

private:
    void Read()
    {
        while (mProcess.canReadLine())
            mLines.append(QString::fromUtf8(mProcess.readLine()).trimmed());
    }
    QProcess mProcess;
    int mPort = 0;
    QStringList mLines;
};

const QVPreferences::PreferenceID kHostileRelayURL{QString::fromLatin1(QVPreferences::kEngineDomain),
                                            QStringLiteral("RemoteTriggerRelayURL")};

QVariantMap HostileRemoteTrigger()
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("Remote")},
            {QStringLiteral("Name"), QStringLiteral("abcdefgh/Hostile")},
            {QStringLiteral("Shared"), true}};
}
} // namespace

// An endless body and one announcing 1 GB fail Get URL at its bound, and a relay that sends a
// 1 GB message is dropped at its frame header, while the engine answers and stays small.
TEST(EngineHostileInput, FetchesAndRelayMessagesStopAtTheirBounds)
{
    QV_REQUIRE_PRIVATE_BUS();
    HostileServer server(QStringLiteral("huge"));
    ASSERT_GT(server.Port(), 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const QVariantList macros{
        HostileMacro(QStringLiteral("Fetch Endless"), 1,
              {HostileAction(QStringLiteral("GetURL"), {{QStringLiteral("URL"), base + QStringLiteral("/endless")},
                                                  {QStringLiteral("DisplayKind"), QStringLiteral("Variable")},
                                                  {QStringLiteral("Variable"), QStringLiteral("Fetched")}})}),
        HostileMacro(QStringLiteral("Fetch Huge"), 2,
              {HostileAction(QStringLiteral("GetURL"), {{QStringLiteral("URL"), base + QStringLiteral("/huge-length")},
                                                  {QStringLiteral("DisplayKind"), QStringLiteral("Variable")},
                                                  {QStringLiteral("Variable"), QStringLiteral("Fetched")}})}),
        HostileMacro(QStringLiteral("Remote Hostile"), 3,
              {HostileAction(QStringLiteral("SetVariableToText"),
                      {{QStringLiteral("Variable"), QStringLiteral("Remote Value")}, {QStringLiteral("Text"), QStringLiteral("ran")}})},
              {HostileRemoteTrigger()}),
    };
    QProcess engine;
    ASSERT_TRUE(StartHostileEngine(engine, macros,
                            {{QStringLiteral("RemoteTriggerRelayURL"), QStringLiteral("ws://127.0.0.1:%1").arg(server.Port())}}));
    EngineHealth health(engine);

    // The relay's first message announces 1 GB: the engine hangs up on it.
    EXPECT_TRUE(health.ProbeUntil([&] { return !server.Ended(QStringLiteral("/r/")).isEmpty(); }, 20))
        << "the engine never hung up on the huge relay message";

    for (const QString& name : {QStringLiteral("Fetch Endless"), QStringLiteral("Fetch Huge")})
    {
        SCOPED_TRACE(name.toStdString());
        const HostileScriptOutcome outcome = HostileDoScript(health, name);
        ASSERT_TRUE(outcome.answered);
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.text.contains(QStringLiteral("larger than the 104857600 bytes allowed"))) << outcome.text.toStdString();
    }
    EXPECT_EQ(HostileVariable(QStringLiteral("Fetched")), QString());
    EXPECT_EQ(HostileVariable(QStringLiteral("Remote Value")), QString()) << "nothing of the huge message ran a macro";
    EXPECT_TRUE(health.Healthy());
    StopHostileEngine(engine);
    QVPreferences::Remove(kHostileRelayURL);
}

// A relay that answers "GOOD" and hangs up at once has the engine connect again, but never more
// often than once a second.
TEST(EngineHostileInput, ARelayThatHangsUpIsReconnectedAtMostOnceASecond)
{
    QV_REQUIRE_PRIVATE_BUS();
    HostileServer server(QStringLiteral("good"));
    ASSERT_GT(server.Port(), 0);
    QProcess engine;
    ASSERT_TRUE(StartHostileEngine(engine,
                            {HostileMacro(QStringLiteral("Remote Hostile"), 3,
                                   {HostileAction(QStringLiteral("SetVariableToText"),
                                           {{QStringLiteral("Variable"), QStringLiteral("Remote Value")},
                                            {QStringLiteral("Text"), QStringLiteral("ran")}})},
                                   {HostileRemoteTrigger()})},
                            {{QStringLiteral("RemoteTriggerRelayURL"), QStringLiteral("ws://127.0.0.1:%1").arg(server.Port())}}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Connections(QStringLiteral("/r/")).size() >= 4; }, 30));
    // The times are when this process accepted each connection, which a loaded machine delays
    // by up to a few hundred milliseconds; a reconnect at once shows as a gap near zero.
    const QList<double> times = server.Connections(QStringLiteral("/r/"));
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.7) << "connection " << i;
    StopHostileEngine(engine);
    QVPreferences::Remove(kHostileRelayURL);
}

// Read File and Write File's append open what stands at the path without blocking and only as
// a regular file, so a FIFO that another process keeps swapping in fails a run instead of
// freezing the engine; a 2 GB file is refused by its size; a Recursive Delete that fails
// answers a failure over do script; a stale temporary of the clipboard history is removed.
TEST(EngineHostileInput, FilesThatCannotFreezeTheEngine)
{
    QV_REQUIRE_PRIVATE_BUS();
    ASSERT_TRUE(QDir().mkpath(HostileWork(QString())));
    ASSERT_TRUE(TestSupport::WriteFile(HostileWork(QStringLiteral("target.txt")), "regular"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(HostileWork(QStringLiteral("fifo"))).constData(), 0600), 0);
    {
        QFile sparse(HostileWork(QStringLiteral("sparse.txt")));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(2) * 1000 * 1000 * 1000));
    }
    ASSERT_TRUE(QDir().mkpath(HostileWork(QStringLiteral("tree/inner"))));
    ASSERT_TRUE(TestSupport::WriteFile(HostileWork(QStringLiteral("tree/inner/leaf.txt")), "leaf"));

    const auto read = [](const QString& name) {
        return HostileAction(QStringLiteral("ReadFile"), {{QStringLiteral("Source"), HostileWork(name)},
                                                   {QStringLiteral("Destination"), QStringLiteral("Variable")},
                                                   {QStringLiteral("Variable"), QStringLiteral("Read Back")}});
    };
    const auto remove = [](const QString& name) {
        return HostileAction(QStringLiteral("File"), {{QStringLiteral("Operation"), QStringLiteral("RecursiveDelete")},
                                               {QStringLiteral("Source"), HostileWork(name)},
                                               {QStringLiteral("Destination"), QString()}});
    };
    const QVariantList macros{
        HostileMacro(QStringLiteral("Read Raced"), 11,
              {Tolerable(read(QStringLiteral("target.txt"))),
               Tolerable(HostileAction(QStringLiteral("WriteFile"), {{QStringLiteral("Source"), QStringLiteral("Text")},
                                                              {QStringLiteral("Text"), QStringLiteral("+")},
                                                              {QStringLiteral("Destination"), HostileWork(QStringLiteral("target.txt"))},
                                                              {QStringLiteral("Format2"), QStringLiteral("PlainText")},
                                                              {QStringLiteral("Format"), QStringLiteral("PlainText")},
                                                              {QStringLiteral("Encoding"), QStringLiteral("UTF8")},
                                                              {QStringLiteral("Append"), true}})),
               HostileAction(QStringLiteral("SetVariableToText"),
                      {{QStringLiteral("Variable"), QStringLiteral("Raced Runs")}, {QStringLiteral("Text"), QStringLiteral("%Variable%Raced Runs%x")}})}),
        HostileMacro(QStringLiteral("Read Sparse"), 12, {read(QStringLiteral("sparse.txt"))}),
        HostileMacro(QStringLiteral("Delete Missing"), 13, {remove(QStringLiteral("no such tree"))}),
        HostileMacro(QStringLiteral("Delete Tree"), 14, {remove(QStringLiteral("tree"))}),
    };
    // A save of the clipboard history that a crash interrupted left its temporary file, which the
    // engine removes as it loads the history.
    const QVPreferences::PreferenceID saveHistory{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                  QStringLiteral("SaveClipboardHistory")};
    const QString stale = XClipboardHistory::HistoryFilePath() + QStringLiteral(".Ab12Cd");
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write("interrupted") > 0);
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
    }
    QProcess engine;
    ASSERT_TRUE(StartHostileEngine(engine, macros, {{saveHistory.key, true}}));
    EngineHealth health(engine);
    EXPECT_TRUE(health.ProbeUntil([&] { return !QFile::exists(stale); }, 10)) << "the stale temporary stays";

    const HostileScriptOutcome sparse = HostileDoScript(health, QStringLiteral("Read Sparse"));
    ASSERT_TRUE(sparse.answered);
    EXPECT_TRUE(sparse.failed);
    EXPECT_TRUE(sparse.text.contains(QStringLiteral("the file is 2.0 GB (2000000000 bytes), larger than the 67 MB")))
        << sparse.text.toStdString();

    // The other process exchanges the FIFO and the file over and over: each run reads and
    // appends to whichever it meets, and refuses the FIFO. It rests a moment after each exchange:
    // an exchange holds both files' locks, and a racer that never rests is often descheduled
    // holding them on a busy machine, keeping the engine's append waiting on the lock for seconds.
    QProcess racer;
    racer.start(QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral(R"(
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
folder = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
print("racing", flush=True)
while True:
    if libc.renameat2(folder, b"target.txt", folder, b"fifo", 2) != 0:
        sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
    time.sleep(0.0002)
)"),
                 HostileWork(QString())});
    ASSERT_TRUE(RunMainLoopUntil([&] { return racer.canReadLine(); }, 10)) << racer.readAllStandardError().toStdString();
    constexpr int kRuns = 100;
    for (int run = 0; run < kRuns; ++run)
        ASSERT_TRUE(HostileDoScript(health, QStringLiteral("Read Raced")).answered) << "run " << run;
    EXPECT_EQ(racer.state(), QProcess::Running) << racer.readAllStandardError().toStdString();
    racer.kill();
    racer.waitForFinished(5000);
    EXPECT_EQ(HostileVariable(QStringLiteral("Raced Runs")), QString(kRuns, u'x'));
    QFileInfo target(HostileWork(QStringLiteral("target.txt")));
    QFileInfo fifo(HostileWork(QStringLiteral("fifo")));
    EXPECT_TRUE(target.isFile() != fifo.isFile()) << "the racer only exchanged the two";

    const HostileScriptOutcome missing = HostileDoScript(health, QStringLiteral("Delete Missing"));
    ASSERT_TRUE(missing.answered);
    EXPECT_TRUE(missing.failed) << "a failed Recursive Delete is no success";
    EXPECT_TRUE(missing.text.contains(QStringLiteral("Delete file ") + HostileWork(QStringLiteral("no such tree")) + QStringLiteral(" failed")))
        << missing.text.toStdString();
    const HostileScriptOutcome removed = HostileDoScript(health, QStringLiteral("Delete Tree"));
    ASSERT_TRUE(removed.answered);
    EXPECT_FALSE(removed.failed) << removed.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(HostileWork(QStringLiteral("tree"))));

    EXPECT_TRUE(health.Healthy());
    StopHostileEngine(engine);
    QVPreferences::Remove(saveHistory);
}

// The engine killed at any moment of Write File replacing a 40 MB file leaves a whole file at
// the path, the old one or the new one: the new one is complete beside it before the old one
// goes to the Trash.
TEST(EngineHostileInput, KilledDuringWriteFileLeavesAFileAtThePath)
{
    QV_REQUIRE_PRIVATE_BUS();
    ASSERT_TRUE(QDir().mkpath(HostileWork(QString())));
    const QByteArray contents(40 * 1000 * 1000, 'n');
    ASSERT_TRUE(TestSupport::WriteFile(HostileWork(QStringLiteral("new.txt")), contents));
    const QVariantList macros{
        HostileMacro(QStringLiteral("Replace Big"), 21,
              {HostileAction(QStringLiteral("ReadFile"), {{QStringLiteral("Source"), HostileWork(QStringLiteral("new.txt"))},
                                                   {QStringLiteral("Destination"), QStringLiteral("Clipboard")}}),
               HostileAction(QStringLiteral("WriteFile"), {{QStringLiteral("Source"), QStringLiteral("Clipboard")},
                                                    {QStringLiteral("Destination"), HostileWork(QStringLiteral("written.txt"))},
                                                    {QStringLiteral("Format2"), QStringLiteral("PlainText")},
                                                    {QStringLiteral("Format"), QStringLiteral("PlainText")},
                                                              {QStringLiteral("Encoding"), QStringLiteral("UTF8")},
                                                    {QStringLiteral("Append"), false}})}),
    };
    const QString written = HostileWork(QStringLiteral("written.txt"));
    const auto temporaries = [] {
        QStringList found;
        for (const QString& name : QDir(HostileWork(QString())).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name != u"new.txt" && name != u"written.txt")
                found.append(name);
        return found;
    };
    const auto temporarySize = [&] {
        qint64 size = -1;
        for (const QString& name : temporaries())
            size = std::max(size, QFileInfo(HostileWork(name)).size());
        return size;
    };
    // The moments of the kill: as the new file appears beside the old one, halfway through
    // writing it, and once the old one has reached the Trash.
    const QString trashed = Platform::DataHomeFolder() + QStringLiteral("/Trash/files");
    const struct
    {
        const char* moment;
        std::function<bool()> reached;
    } rounds[] = {
        {"the new file appears", [&] { return temporarySize() >= 0; }},
        {"half the new file is written", [&] { return temporarySize() >= contents.size() / 2; }},
        {"the old file is in the Trash", [&] { return !QDir(trashed).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }},
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(round.moment);
        QDir(trashed).removeRecursively();
        ASSERT_TRUE(TestSupport::WriteFile(written, "old"));
        QProcess engine;
        ASSERT_TRUE(StartHostileEngine(engine, macros));
        XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                              QVariantMap{{QStringLiteral("UID"), macros[0].toMap().value(QStringLiteral("UID"))}});
        const bool reached = RunMainLoopUntil([&] { return round.reached() || QFileInfo(written).size() == contents.size(); }, 30);
        ::kill(pid_t(engine.processId()), SIGKILL);
        ASSERT_TRUE(engine.waitForFinished(10000));
        ASSERT_TRUE(reached);
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing at the path";
        const QByteArray left = file.readAll();
        EXPECT_TRUE(left == "old" || left == contents) << left.size() << " bytes at the path";
        for (const QString& name : temporaries())
            QFile::remove(HostileWork(name));
    }
}
