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
        TestSupport::WriteEnginePreferences({{QStringLiteral("Debug"), QStringLiteral("EngineServices Quit engine")}});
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

    const QStringList lines = TestSupport::EngineLogLines();
    const QStringList order = {
        QStringLiteral("Start QVPreferences::RemoveBogusDotDatFiles"),
        QStringLiteral("Start QVVariables"),
        QStringLiteral("Start QVAppDetails"),
        QStringLiteral("Start XRunningApplicationsList"),
        QStringLiteral("Register notification observers"),
        QStringLiteral("Start SystemClockWatcher"),
        QStringLiteral("KillOtherEngines"),
        QStringLiteral("Post launch notifications"),
        QStringLiteral("Stop SystemClockWatcher"),
        QStringLiteral("Stop XRunningApplicationsList"),
        QStringLiteral("Remove notification observers"),
        QStringLiteral("Finish DeferredJobs"),
        QStringLiteral("Finish AsyncCoallescedWriter"),
        QStringLiteral("Finish QVVariables"),
        QStringLiteral("Finish PerformCoalesced"),
    };
    qsizetype at = 0;
    for (const QString& step : order)
    {
        const qsizetype found = lines.indexOf(step, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << step.toStdString();
        at = found + 1;
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("Another engine took over; quitting")));
}
