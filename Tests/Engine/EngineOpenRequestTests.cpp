// `quavrel-engine --open-url` and `--open-file` as programs: the first one started becomes the
// engine and opens its request itself; later ones hand theirs to it over the bus and exit with
// its answer.
#include <gtest/gtest.h>

#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "TestSupport.h"

namespace
{
struct Outcome
{
    int exitCode = -1;
    QString error;
};

QProcessEnvironment Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
    return environment;
}

// Runs a client that hands its request to the running engine.
Outcome Hand(const QStringList& arguments)
{
    QProcess client;
    client.setProcessEnvironment(Environment());
    client.start(QStringLiteral(QV_ENGINE_PROGRAM), arguments);
    Outcome outcome;
    if (!TestSupport::RunMainLoopUntil([&] { return client.state() == QProcess::NotRunning; }, 10))
        return outcome;
    outcome.exitCode = client.exitCode();
    outcome.error = QString::fromUtf8(client.readAllStandardError()).trimmed();
    return outcome;
}
} // namespace

TEST(EngineOpenRequest, FirstBecomesTheEngineLaterOnesAreAnsweredByIt)
{
    if (!TestSupport::PrivateBus())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess engine;
    engine.setProcessEnvironment(Environment());
    engine.start(QStringLiteral(QV_ENGINE_PROGRAM),
                 {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"),
                  QStringLiteral("qvtrigger://macro=Nobody")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return QVEngineBusService::OtherEngineIsRunning(); }, 10));
    // The engine opened its own request once it had started.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return engine.readAllStandardError().contains("-1: no macro found"); }, 10));

    const struct
    {
        QStringList arguments;
        int exitCode;
        const char* error;
    } cases[] = {
        {{QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Nobody&value=42")}, 1, "-1: no macro found"},
        {{QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=a/b")}, 1, "-1: unknown URL parameters"},
        {{QStringLiteral("--open-file"), QStringLiteral("missing.qvtrigger")}, 1, "is not a trigger file of a macro"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = Hand(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.error))) << outcome.error.toStdString();
    }

    QString error;
    EXPECT_FALSE(QVEngineBusService::Call(QStringLiteral("DoScript"), {}, &error));
    EXPECT_EQ(error, QStringLiteral("-1: a script must be specified"));
    EXPECT_EQ(engine.state(), QProcess::Running) << "the engine keeps running";
    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
}
