// The engine as a running program: started under a private session bus with the test's HOME.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "LogLines.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
class EngineProcess
{
public:
    EngineProcess()
    {
        mProcess.setProgram(QStringLiteral(QV_ENGINE_PROGRAM));
        mProcess.setArguments({QStringLiteral("--desktop=simulated")});
        mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
        mProcess.setProcessEnvironment(environment);
        mProcess.start();
    }
    ~EngineProcess()
    {
        if (mProcess.state() != QProcess::NotRunning)
        {
            mProcess.terminate();
            mProcess.waitForFinished(5000);
        }
    }
    bool WaitUntilServing()
    {
        return TestSupport::RunMainLoopUntil(
            [&] { return QVEngineBusService::OtherEngineIsRunning() && OwnsName(); }, 10);
    }
    bool OwnsName() const { return mProcess.state() == QProcess::Running; }
    QProcess& Process() { return mProcess; }

private:
    QProcess mProcess;
};
} // namespace

class EngineProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::PrivateBus())
            GTEST_SKIP() << "no dbus-daemon";
        // Every engine category of interest is logged.
        TestSupport::WriteEnginePreferences({{QStringLiteral("Debug"), QStringLiteral("EngineServices Quit engine display LoginItem UserNotifications")}});
    }
};

TEST_F(EngineProcessTest, AnswersCheckCommunicationAndAppDetails)
{
    EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());

    std::optional<QVariantMap> reply;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& info) { reply = info.value_or(QVariantMap{}); });
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunication"),
                                          QVariantMap{{QStringLiteral("Token"), QStringLiteral("abc")}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return reply.has_value(); }, 10));
    EXPECT_EQ(reply->value(QStringLiteral("Token")).toString(), QStringLiteral("abc"));

    QString error;
    const auto details = QVEngineBusService::Call(QStringLiteral("GetAppDetails"), {}, &error);
    ASSERT_TRUE(details.has_value()) << error.toStdString();
    EXPECT_EQ(details->toByteArray().size(), 16);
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
    QStringList lines = TestSupport::EngineLogLines();
    for (QString& line : lines)
        line.remove(QStringLiteral(" (not part of this build)"));
    static const char* const kOrder[] = {
        // Before launch finishes.
        "Engine Starting " QUAVREL_VERSION, "Start QVAppearance::SetInitialDarkMode", "Start SQLite log",
        "Start registry icons", "Start QVPreferences::RemoveBogusDotDatFiles", "Start QVVariables", "Start HMacroStats",
        "Start network-availability watching", "Start GestureMonitor", "Start MacroMarks", "Start UsageSortOrder",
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
        // Quitting.
        "Stop ThemedPaletteWindowController", "Information: Quavrel Engine Quitting", "Stop SystemClockWatcher",
        "Stop MMacroDomain::Terminate", "Stop UCGRemoteControl::AbandonAll", "Stop USBMonitor", "Stop MMacroSharing",
        "Stop ClipboardDestinations", "Stop ClipboardSender", "Stop front-application watcher", "Stop StatusMenu",
        "Stop SystemPowerWatcher", "Stop QMRecorderDomain", "Stop QVERecordingObserver",
        "Stop XRunningApplicationsList", "Stop notification observers", "Stop WebServerInterface",
        "Stop DeferredJobs", "Stop XClipboardHistory", "Engine Quitting", "Stop MMacroDomain", "Stop MacroMarks",
        "Stop HMacroStats", "Stop network-availability watching", "Stop GestureMonitor",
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
    EXPECT_TRUE(lines.contains(QStringLiteral("Another engine took over; quitting")));
}
