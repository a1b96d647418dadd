// `quavrel-engine --open-url` and `--open-file` as programs: the first one started becomes the
// engine and opens its request itself; later ones hand theirs to it over the bus and exit with
// its answer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "Defines/QVPreferences.h"
#include "Engine/QVEngineBusService.h"
#include "EnginePreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "StartEngine.h"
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
Outcome Hand(const QStringList& arguments, const QString& folder = QString())
{
    QProcess client;
    client.setProcessEnvironment(Environment());
    if (!folder.isEmpty())
        client.setWorkingDirectory(folder);
    client.start(TestSupport::EngineProgram(), arguments);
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
    QV_REQUIRE_PRIVATE_BUS();
    QProcess engine;
    engine.setProcessEnvironment(Environment());
    engine.start(TestSupport::EngineProgram(),
                 {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"),
                  QStringLiteral("qvtrigger://macro=Nobody")});
    ASSERT_TRUE(TestSupport::WaitUntilEngineServes(engine));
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

    const auto refused = QVEngineBusService::Call(QStringLiteral("DoScript"), {});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), QStringLiteral("-1: a script must be specified"));
    EXPECT_EQ(engine.state(), QProcess::Running) << "the engine keeps running";
    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
}

TEST(EngineOpenRequest, LinksTriggerFilesAndDoScriptRunTheMacroFileMacros)
{
    QV_REQUIRE_PRIVATE_BUS();
    QFile fixture(TestSupport::Fixture(QStringLiteral("Engine/EngineMacros.plist")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), fixture.readAll()));
    TestSupport::WriteEnginePreferences({{QStringLiteral("Debug"), QStringLiteral("HExecuteActionListEntry")}});
    QProcess engine;
    engine.setProcessEnvironment(Environment());
    // The engine this starts runs the link itself once the macro file has loaded.
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"),
                                                     QStringLiteral("qvtrigger://m=Say%20Hello")});
    ASSERT_TRUE(TestSupport::WaitUntilEngineServes(engine));

    EXPECT_EQ(Hand({QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Say%20Hello&value=42")}).exitCode, 0);
    // A trigger file, by a path relative to the client's folder, through the desktop entry's option.
    const QString folder = QDir::homePath();
    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/Hello.qvtrigger"), "Say Hello"));
    EXPECT_EQ(Hand({QStringLiteral("--open-url"), QStringLiteral("Hello.qvtrigger")}, folder).exitCode, 0);
    // Say Hello's shell script names no file to run, so its run fails, and do script says so
    // once the run has ended.
    const auto result =
        QVEngineBusService::Call(QStringLiteral("DoScript"), {{kBusDirectKey, QStringLiteral("Say Hello")}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), QStringLiteral("-1: Task failed with status 1"));
    const auto listed =
        QVEngineBusService::Call(QStringLiteral("GetMacros"), {{QStringLiteral("asstring"), true}});
    ASSERT_TRUE(listed) << listed.error().toStdString();
    EXPECT_TRUE(listed->toString().contains(QStringLiteral("<string>Say Hello</string>")));

    // The macros of links and trigger files start a moment after the request was accepted.
    const auto runs = [] {
        return TestSupport::LogLines().count(
            QStringLiteral("HExecuteActionListEntry::HExecuteActionListEntry create from macro Say Hello"));
    };
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return runs() >= 4; }, 10));
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
    EXPECT_EQ(runs(), 4);
    EXPECT_FALSE(engine.readAllStandardError().contains("no macro found"));
}
