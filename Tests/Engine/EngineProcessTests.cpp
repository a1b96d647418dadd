// The engine as a running program: started under a private session bus with the test's HOME.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <map>
#include <sys/stat.h>
#include <QProcess>

#include "Defines/QVVariables.h"
#include "Engine/QVEngineBusService.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/QVAppDetails.h"
#include "EngineMacroFile.h"
#include "EngineProcess.h"
#include "EnginePreferences.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
using TestSupport::EngineProcess;
using TestSupport::OutsideProgram;
using TestSupport::kSayHelloUID;
using TestSupport::EngineRoundTrip;
using TestSupport::SaveEngineMacroFile;

// The messages of `names` this process receives, in arrival order.
class Received
{
public:
    explicit Received(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            const QString message = QString::fromLatin1(name);
            mObservers.push_back(BlockNotificationObserver::blockNotificationObserver(
                message, [this, message](const std::optional<QVariantMap>& info) {
                    messages.push_back({message, info.value_or(QVariantMap())});
                }));
        }
    }
    std::vector<std::pair<QString, QVariantMap>> messages;

private:
    std::vector<std::shared_ptr<BlockNotificationObserver>> mObservers;
};

bool LogHasLine(const QString& line)
{
    return TestSupport::RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, 10);
}

} // namespace

class EngineProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        // Every engine category of interest is logged.
        TestSupport::WriteEnginePreferences(
            {{QStringLiteral("Debug"), QStringLiteral("EngineServices Quit engine display LoginItem UserNotifications "
                                                      "HExecuteActionListEntry CommandRequest")}});
        ASSERT_TRUE(SaveEngineMacroFile(QStringLiteral("SAVE-1")));
    }
};

TEST_F(EngineProcessTest, AnswersCheckCommunicationAndAppDetails)
{
    // A dead engine's details are cleared at start; a live process's stay.
    // Above any pid_max Linux allows (2^22), so no process has it.
    const QString stale = QVPreferences::FilePath(QStringLiteral("Running Engine Details"), QStringLiteral("999999999"));
    const QString alive = QVPreferences::FilePath(QStringLiteral("Running Engine Details"),
                                                  QString::number(QCoreApplication::applicationPid()));
    ASSERT_TRUE(TestSupport::WriteFile(stale, QByteArray(16, 'x')));
    ASSERT_TRUE(TestSupport::WriteFile(alive, QByteArray(16, 'y')));

    const mode_t oldMask = ::umask(0);
    EngineProcess engine;
    const bool serving = engine.WaitUntilServing();
    ::umask(oldMask);
    ASSERT_TRUE(serving);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(alive));

    std::optional<QVariantMap> reply;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& info) { reply = info.value_or(QVariantMap{}); });
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunication"),
                                          QVariantMap{{QStringLiteral("Token"), QStringLiteral("abc")}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return reply.has_value(); }, 10));
    EXPECT_EQ(reply->value(QStringLiteral("Token")).toString(), QStringLiteral("abc"));

    const auto details = QVEngineBusService::Call(QStringLiteral("GetAppDetails"), {});
    ASSERT_TRUE(details.ok()) << details.error().toStdString();
    EXPECT_EQ(details->toByteArray(), QVAppDetails::Encode(QVAppDetails::ReadProgram(TestSupport::EngineProgram())));
    EXPECT_EQ(details->toByteArray().size(), 16);

    // Each running engine leaves its details under its process id until it quits.
    const QString exported = QVPreferences::FilePath(QStringLiteral("Running Engine Details"),
                                                     QString::number(engine.Process().processId()));
    EXPECT_EQ(TestSupport::ReadFile(exported), details->toByteArray());
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(exported).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Quitting by message runs the same shut-down.
    XNotificationCenter::PostNotification(QStringLiteral("QV_QuitEngine"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return engine.Process().state() == QProcess::NotRunning; }, 10));
    EXPECT_EQ(engine.Process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(exported));
    const QStringList lines = TestSupport::LogLines();
    const qsizetype received = lines.lastIndexOf(QStringLiteral("Received kQuitEngine notification event"));
    ASSERT_GE(received, 0);
    EXPECT_GE(lines.indexOf(QStringLiteral("Stop PerformCoalesced"), received), 0);
}

TEST_F(EngineProcessTest, SecondEngineMakesTheFirstQuitAndStartStopOrderIsLogged)
{
    EngineProcess first;
    ASSERT_TRUE(first.WaitUntilServing());
    EngineProcess second;
    ASSERT_TRUE(first.Process().waitForFinished(10000)) << "the first engine should quit";
    EXPECT_EQ(first.Process().exitCode(), 0);
    ASSERT_TRUE(second.WaitUntilServing());
    second.Process().terminate();
    ASSERT_TRUE(second.Process().waitForFinished(10000));

    // Services of later subsystems log the same step with a note that they are not built yet.
    QStringList lines = TestSupport::LogLines();
    for (QString& line : lines)
        line.remove(QStringLiteral(" (not part of this build)"));
    static const char* const kOrder[] = {
        // Before launch finishes.
        "Engine Starting " QUAVREL_VERSION, "Start QVAppearance::SetInitialDarkMode", "Start SQLite log",
        "Start registry icons", "Start QVPreferences::RemoveBogusDotDatFiles", "Start QVVariables", "Start HMacroStats",
        "Start Reachability", "Start GestureMonitor", "Start MacroMarks", "Start UsageSortOrder",
        "Start QVDictionary", "Start TesseractDownload", "Install handleOpenApplicationEvent",
        "handleOpenApplicationEvent propData 6E756C6C",
        // When launch finishes.
        "Start SIGPIPE handler", "Record security booleans", "Start user-notification centre delegate",
        "Start QVAppDetails", "Start XRunningApplicationsList", "Start XClipboardHistory", "Start UVCK",
        "Start ClipboardSender", "Start ClipboardDestinations", "Start front-application watcher",
        "Start MMacroDomain", "Start QVERecordingObserver", "Start QMRecorderDomain", "Start SystemPowerWatcher",
        "Start TTriggerManagerDomain", "Start StatusMenu", "Start launch pause", "Start notification observers",
        "Start SystemClockWatcher", "Start MMacroPreferenceFile::InitialLaunchCopySharedFile", "Start MMacroSharing",
        "Start USBMonitor", "KillOtherEngines", "Start MMacroPreferenceFile::LoadOrReloadAllMacros",
        "Start macro file observers", "Start CopyAllApplications::PrecacheInBackground", "Post launch notifications",
        "Information: Quavrel Engine Starting", "Start AssistiveDevices::ForceSystemToNoticeUs",
        "Start SoundEffects::PreloadAll", "Start ApplicationPaletteController", "Start colour panel alpha",
        "Start ThemedPaletteWindowController", "Start BlockReloadSetup", "Start appearance observing",
        // The engine receives its own launch notification and follows the web-server settings.
        "Stop WebServerInterface",
        // Quitting.
        "Stop ThemedPaletteWindowController", "Information: Quavrel Engine Quitting", "Stop SystemClockWatcher",
        "Stop MMacroDomain::Terminate", "Stop UCGRemoteControl::AbandonAll", "Stop USBMonitor", "Stop MMacroSharing",
        "Stop ClipboardDestinations", "Stop ClipboardSender", "Stop front-application watcher",
        "Stop XRunningApplicatioNotification", "Stop StatusMenu",
        "Stop SystemPowerWatcher", "Stop QMRecorderDomain", "Stop QVERecordingObserver",
        "Stop XRunningApplicationsList", "Stop notification observers", "Stop WebServerInterface",
        "Stop DeferredJobs", "Stop XClipboardHistory", "Engine Quitting", "Stop MMacroDomain", "Stop MacroMarks",
        "Stop HMacroStats", "Stop Reachability", "Stop GestureMonitor",
        "Stop AsyncCoallescedWriter", "Stop UsageSortOrder", "Stop TesseractDownload", "Stop QVDictionary",
        "Stop QVVariables", "Stop ApplicationPaletteController", "Stop PerformCoalesced",
    };
    // Each engine logs the whole sequence; the first one's is checked.
    qsizetype at = 0;
    for (const char* step : kOrder)
    {
        const qsizetype found = lines.indexOf(QString::fromUtf8(step), at);
        ASSERT_GE(found, 0) << "missing or out of order: " << step;
        at = found + 1;
    }
    // The first engine quits either on the Quit request or on losing the name, whichever
    // reaches it first.
    EXPECT_TRUE(lines.contains(QStringLiteral("Another engine took over; quitting")) ||
                lines.contains(QStringLiteral("Received Quit request")));
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.startsWith(QLatin1String("Engine Send Quit AppleEvent :"));
    }));
    EXPECT_TRUE(lines.contains(QStringLiteral("Running Apps count: 2")));
}

TEST_F(EngineProcessTest, CommandRequestRunsAMacroWithResponseThenAnswer)
{
    EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());
    Received received({"QV_CommandMessageResponse", "QV_CommandMessageAnswer"});
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_CommandMessageRequest"),
        QVariantMap{{QStringLiteral("Transaction"), QStringLiteral("T-missing")}, {QStringLiteral("Name"), QStringLiteral("Nobody")}});
    XNotificationCenter::PostNotification(QStringLiteral("QV_CommandMessageRequest"),
                                          QVariantMap{{QStringLiteral("Transaction"), QStringLiteral("T-run")},
                                                      {QStringLiteral("Name"), QStringLiteral("Say Hello")},
                                                      {QStringLiteral("Value"), QStringLiteral("42")}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return received.messages.size() >= 3; }, 10));
    ASSERT_TRUE(EngineRoundTrip());

    ASSERT_EQ(received.messages.size(), 3u) << "the failed request gets no answer";
    const auto& [failedName, failed] = received.messages[0];
    EXPECT_EQ(failedName, QStringLiteral("QV_CommandMessageResponse"));
    EXPECT_EQ(failed.value(QStringLiteral("Transaction")), QStringLiteral("T-missing"));
    EXPECT_TRUE(PlistString(failed.value(QStringLiteral("Error"))).value_or(QString()).startsWith(
        QStringLiteral("Found no macros with a matching name")));

    const auto& [responseName, response] = received.messages[1];
    EXPECT_EQ(responseName, QStringLiteral("QV_CommandMessageResponse"));
    EXPECT_EQ(response, (QVariantMap{{QStringLiteral("Transaction"), QStringLiteral("T-run")}}));
    const auto& [answerName, answer] = received.messages[2];
    EXPECT_EQ(answerName, QStringLiteral("QV_CommandMessageAnswer"));
    EXPECT_EQ(answer, (QVariantMap{{QStringLiteral("Transaction"), QStringLiteral("T-run")},
                                   {QStringLiteral("Result"), QStringLiteral("")}}));
    EXPECT_TRUE(LogHasLine(QStringLiteral("HExecuteActionListEntry::HExecuteActionListEntry create from macro Say Hello")));
}

TEST_F(EngineProcessTest, ExecuteMacroWaitsUntilTheNamedSaveIsLoaded)
{
    // The test process's engines share one log.
    const qsizetype before = TestSupport::LogLines().size();
    EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_ExecuteMacro"),
        QVariantMap{{QStringLiteral("UID"), kSayHelloUID}, {QStringLiteral("LastSaveUID"), QStringLiteral("SAVE-2")}});
    // The editor's save lands only after the engine has taken its request.
    ASSERT_TRUE(EngineRoundTrip());
    ASSERT_TRUE(SaveEngineMacroFile(QStringLiteral("SAVE-2"), QStringLiteral("Say Hello Saved")));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));

    EXPECT_TRUE(LogHasLine(QStringLiteral("HExecuteActionListEntry::HExecuteActionListEntry create from macro Say Hello Saved")));
    EXPECT_FALSE(TestSupport::LogLines().mid(before).contains(
        QStringLiteral("HExecuteActionListEntry::HExecuteActionListEntry create from macro Say Hello")))
        << "the macro ran before its save was loaded";
}

TEST_F(EngineProcessTest, WithoutTheStatusItemNoStatusMenuStartsAndNoLaunchPauseRuns)
{
    TestSupport::WriteEnginePreferences({{QStringLiteral("AlwayShowStatusItem"), false}});
    const qsizetype before = TestSupport::LogLines().size();
    {
        EngineProcess engine;
        ASSERT_TRUE(engine.WaitUntilServing());
    }
    QStringList lines = TestSupport::LogLines().mid(before);
    for (QString& line : lines)
        line.remove(QStringLiteral(" (not part of this build)"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Start TTriggerManagerDomain")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Stop PerformCoalesced")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Start StatusMenu")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Start launch pause")));
}

TEST_F(EngineProcessTest, LoginItemStartIsRecordedAndBrokenPipesDoNotEndTheEngine)
{
    const qsizetype before = TestSupport::LogLines().size();
    EngineProcess engine({QStringLiteral("--login-item")}, true);
    ASSERT_TRUE(engine.WaitUntilServing());
    EXPECT_TRUE(TestSupport::LogLines().mid(before).contains(QStringLiteral("handleOpenApplicationEvent propData 6C676974")));

    ::kill(pid_t(engine.Process().processId()), SIGPIPE);
    EXPECT_TRUE(engine.WaitUntilServing());
    const auto details = QVEngineBusService::Call(QStringLiteral("GetAppDetails"), {});
    EXPECT_TRUE(details) << details.error().toStdString();
}

TEST_F(EngineProcessTest, WithoutADisplayItsInterfaceRunsOffscreen)
{
    // Asked for the X11 desktop where no display opens, the engine still starts: a GUI
    // application on a missing display would abort it.
    for (const QString& desktop : {QStringLiteral("--desktop=simulated"), QStringLiteral("--desktop=x11")})
    {
        SCOPED_TRACE(desktop.toStdString());
        const qsizetype before = TestSupport::LogLines().size();
        QProcess engine;
        engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
        engine.setProcessChannelMode(QProcess::ForwardedChannels);
        engine.start(TestSupport::EngineProgram(), {desktop});
        ASSERT_TRUE(engine.waitForStarted(10000));
        const QString started = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return engine.state() != QProcess::Running || TestSupport::LogLines().contains(started); }, 20));
        ASSERT_EQ(engine.state(), QProcess::Running) << "exit code " << engine.exitCode();
        engine.terminate();
        ASSERT_TRUE(engine.waitForFinished(10000));
        EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(engine.exitCode(), 0);
        const QStringList lines = TestSupport::LogLines().mid(before);
        EXPECT_TRUE(lines.contains(QStringLiteral("Interface platform: offscreen"))) << lines.join(u'\n').toStdString();
    }
}

TEST_F(EngineProcessTest, AStartedEngineHasNotLoadedImageProcessing)
{
    // Image processing is opened by the first image scaled, converted or searched for: an idle
    // engine that loaded it (a call that bypasses the opener links it again) holds its pages.
    QProcess engine;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(engine.waitForStarted(10000));
    const QString started = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId());
    ASSERT_TRUE(LogHasLine(started));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(engine.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libopencv_core")) << "the engine no longer maps OpenCV at all";
    EXPECT_FALSE(mapped.contains("libopencv_imgproc"));
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

TEST_F(EngineProcessTest, AnEngineWhoseBusGoesAwayQuits)
{
    // A bus of this test's own, stopped under the engine.
    QProcess daemon;
    daemon.start(OutsideProgram("dbus-daemon"), {TestSupport::PrivateBusConfigArgument(), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return daemon.canReadLine(); }, 10));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

    QProcess engine;
    engine.setProgram(TestSupport::EngineProgram());
    engine.setArguments({QStringLiteral("--desktop=simulated")});
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    engine.setProcessEnvironment(environment);
    engine.start();

    {
        QDBusConnection watcher = QDBusConnection::connectToBus(address, QStringLiteral("own-bus"));
        ASSERT_TRUE(watcher.isConnected());
        // The first engine a test program starts starts cold, which on a loaded two-core machine
        // takes well over ten seconds.
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return watcher.interface()->isServiceRegistered(kEngineBusName).value(); },
            TestSupport::kColdStartSeconds));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("own-bus"));
    daemon.kill();
    ASSERT_TRUE(daemon.waitForFinished(10000));

    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return engine.state() == QProcess::NotRunning; }, 10));
    EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(LogHasLine(QStringLiteral("The session bus connection was lost; the engine quits")));
}

TEST_F(EngineProcessTest, NoAcknowledgedVariableWriteIsLostWhenTheEngineIsKilled)
{
    EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());
    QDBusConnection bus = QDBusConnection::sessionBus();

    // A flood of writes, many in flight at once; the engine is killed part-way through.
    constexpr int kInFlight = 64;
    constexpr int kKillAfter = 400;
    std::map<int, QDBusPendingCall> pending;
    std::vector<int> acknowledged;
    bool killed = false;
    int next = 0;
    auto name = [](int i) { return QStringLiteral("FloodWrite%1").arg(i); };
    while (!killed || !pending.empty())
    {
        while (!killed && int(pending.size()) < kInFlight)
        {
            QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                               QStringLiteral("SetVariable"));
            call << QVariantMap{{kBusDirectKey, name(next)}, {QStringLiteral("to"), QString::number(next)}};
            pending.emplace(next, bus.asyncCall(call, 20000));
            ++next;
        }
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return std::any_of(pending.begin(), pending.end(), [](const auto& p) { return p.second.isFinished(); }); },
            20));
        for (auto it = pending.begin(); it != pending.end();)
        {
            if (!it->second.isFinished())
            {
                ++it;
                continue;
            }
            if (it->second.reply().type() == QDBusMessage::ReplyMessage)
                acknowledged.push_back(it->first);
            it = pending.erase(it);
        }
        if (!killed && int(acknowledged.size()) >= kKillAfter)
        {
            ::kill(pid_t(engine.Process().processId()), SIGKILL);
            killed = true;
        }
    }
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return engine.Process().state() == QProcess::NotRunning; }, 10));

    QVVariables::Start();
    int missing = 0;
    for (int i : acknowledged)
    {
        const auto value = QVVariables::GetEither(QVVariables::kNullInstance, name(i), QVVariables::ConcealPasswords::No,
                                                  QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No);
        if (value != QString::number(i))
            ++missing;
    }
    QVVariables::Finish();
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged writes";
}


namespace
{
// The fixture's macro file plus a group whose macro "On New File" has a folder trigger on `folder`
// and logs "Arrived" with each file's path.
bool SaveFolderTriggerMacroFile(const QString& folder, const QString& uid, const QString& observeWhen)
{
    TestSupport::WriteEnginePreferences(
        {{QStringLiteral("Debug"), QStringLiteral("HExecuteActionListEntry FolderTrigger")}});
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-FOLDER")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    const QVariantMap interest{{QStringLiteral("Path"), folder},
                               {QStringLiteral("UID2"), uid},
                               {QStringLiteral("Observe"), QStringLiteral("Add")},
                               {QStringLiteral("ObserveWhen"), observeWhen}};
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Folders")},
        {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000F0")},
        {QStringLiteral("Macros"),
         QVariantList{QVariantMap{
             {QStringLiteral("Name"), QStringLiteral("On New File")},
             {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000F2")},
             {QStringLiteral("Actions"),
              QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                       {QStringLiteral("Text"), QStringLiteral("Arrived %TriggerValue%")}}}},
             {QStringLiteral("Triggers"),
              QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Folder")},
                                       {QStringLiteral("Interest"), interest}}}}}}},
    });
    root.insert(QStringLiteral("MacroGroups"), groups);
    return PlistWriteFile(root, MMacroPreferenceFile::MacroFilePath()).ok();
}

bool RegisteredFolderTrigger(const QString& uid)
{
    const QString registered = QStringLiteral("RegisterTrigger Folder Trigger ") + uid;
    return TestSupport::RunMainLoopUntil(
        [&] {
            const QStringList lines = TestSupport::LogLines();
            return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(registered); });
        },
        10);
}
} // namespace

TEST_F(EngineProcessTest, AFolderTriggerRunsItsMacroWhenAFileIsAddedToItsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString uid = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000F1");
    ASSERT_TRUE(SaveFolderTriggerMacroFile(folder.path(), uid, QStringLiteral("IgnorePartial")));

    EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());
    ASSERT_TRUE(RegisteredFolderTrigger(uid));
    // A partial download runs nothing; its final name does.
    ASSERT_TRUE(TestSupport::WriteFile(folder.path() + QStringLiteral("/report.pdf.crdownload"), "partial"));
    ASSERT_TRUE(QFile::rename(folder.path() + QStringLiteral("/report.pdf.crdownload"),
                              folder.path() + QStringLiteral("/report.pdf")));
    EXPECT_TRUE(LogHasLine(QStringLiteral("HExecuteActionListEntry::HExecuteActionListEntry create from macro On New File")));
    ASSERT_TRUE(EngineRoundTrip());
    const QStringList lines = TestSupport::LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         QStringLiteral("HExecuteActionListEntry::HExecuteActionListEntry create from macro On New File")),
              1);
}

// A watch belongs to the folder, not its path: when the watched folder is deleted and made again,
// the trigger watches the new one, and the log says when it stopped and when it resumed.
TEST_F(EngineProcessTest, AFolderTriggerGoesOnWhenItsFolderIsDeletedAndMadeAgain)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString folder = parent.path() + QStringLiteral("/Inbox");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString uid = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000F3");
    ASSERT_TRUE(SaveFolderTriggerMacroFile(folder, uid, QStringLiteral("Immediate")));
    EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());
    ASSERT_TRUE(RegisteredFolderTrigger(uid));
    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/first.txt"), "1"));
    ASSERT_TRUE(LogHasLine(QStringLiteral("Log: Arrived ") + folder + QStringLiteral("/first.txt")));

    QProcess shell;
    shell.start(OutsideProgram("sh"), {QStringLiteral("-c"), QStringLiteral("rm -rf \"$1\" && mkdir \"$1\""),
                                       QStringLiteral("sh"), folder});
    ASSERT_TRUE(shell.waitForFinished(10000));
    ASSERT_EQ(shell.exitCode(), 0);
    ASSERT_TRUE(LogHasLine(QStringLiteral("watching ") + folder + QStringLiteral(" again")));
    EXPECT_TRUE(LogHasLine(QStringLiteral("no longer watching ") + folder));

    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/second.txt"), "2"));
    EXPECT_TRUE(LogHasLine(QStringLiteral("Log: Arrived ") + folder + QStringLiteral("/second.txt")));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_EQ(lines.count(QStringLiteral("no longer watching ") + folder), 1);
    EXPECT_EQ(lines.count(QStringLiteral("watching ") + folder + QStringLiteral(" again")), 1);
}
