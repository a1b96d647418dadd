// Two engine programs, started as a user's session starts them, each with its own HOME, session
// bus and web server port, find each other's clipboard services through a real avahi-daemon (a private
// one in a network namespace of its own) and keep each other, never themselves, in their
// ClipboardDestinations preference file, read back with python3's plistlib.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateAvahi.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{

// The names an engine's web server published, from its log.
QStringList PublishedNames(const QStringList& lines)
{
    static const QRegularExpression published(QStringLiteral("Published web services (.*)$"));
    QStringList names;
    for (const QString& line : lines)
        if (const QRegularExpressionMatch m = published.match(line); m.hasMatch())
            names = m.captured(1).split(QStringLiteral(", "));
    return names;
}

bool Resolved(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString& line) { return line.contains(QStringLiteral("aNetService.hostName is ")); });
}

// The ClipboardDestinations table in a preference file, as python3's plistlib reads the file.
QJsonObject StoredTable(const QString& configHome, QString* problem)
{
    const QString path = configHome + QStringLiteral("/com.tollmere.quavrel/com.tollmere.quavrel.engine.plist");
    QProcess python;
    python.start(TestSupport::OutsideProgram("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, plistlib, sys\n"
                                 "with open(sys.argv[1], 'rb') as f: p = plistlib.load(f)\n"
                                 "print(json.dumps(p.get('ClipboardDestinations', {})))"),
                  path});
    python.waitForFinished(20000);
    const QJsonDocument table = QJsonDocument::fromJson(python.readAllStandardOutput());
    if (!table.isObject())
        *problem = QString::fromUtf8(python.readAllStandardError());
    return table.object();
}

// The preferences a user sets to receive clipboards, written into a folder of preferences.
::testing::AssertionResult WriteReceivingPreferences(const QString& configHome, int port, const QString& debug)
{
    const QString folder = configHome + QStringLiteral("/com.tollmere.quavrel");
    QDir().mkpath(folder);
    const QVariantMap editor{{QStringLiteral("WebServerEnabled"), true},
                             {QStringLiteral("WebServerHTTPPort"), qint64(port)},
                             {QStringLiteral("WebServerReceiveClipboards"), true}};
    const QVariantMap engine{{QStringLiteral("Debug"), debug}};
    for (const auto& [domain, root] : {std::pair{QStringLiteral("editor"), editor}, std::pair{QStringLiteral("engine"), engine}})
        if (auto written = PlistWriteFile(root, folder + QStringLiteral("/com.tollmere.quavrel.") + domain + QStringLiteral(".plist"));
            !written)
            return ::testing::AssertionFailure() << written.error().toStdString();
    return ::testing::AssertionSuccess();
}

// An engine program with the environment a user's session gives it, plus `extra`; it runs
// without a display (nothing of the desktop is needed to find other computers).
::testing::AssertionResult StartEngine(TestSupport::StartedEngine& engine, const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(extra);
    engine.process.setProcessEnvironment(environment);
    engine.process.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.process.start(TestSupport::EngineProgram(), {});
    if (!engine.process.waitForStarted(10000))
        return ::testing::AssertionFailure() << engine.process.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

// Asks an engine to quit, as a session ends, and waits until it has.
::testing::AssertionResult Quit(TestSupport::StartedEngine& engine, const std::function<QStringList()>& lines)
{
    engine.process.terminate();
    if (TestSupport::RunMainLoopUntil([&] { return engine.process.state() == QProcess::NotRunning; }, 40))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the engine did not quit:\n"
                                         << lines().mid(lines().size() - 30).join(u'\n').toStdString();
}

const QString kDebug = QStringLiteral("EngineServices WebServer netServiceDidResolveAddress");

} // namespace

// Runs only inside the private avahi's namespace, started by the test below.
TEST(PrivateAvahiDestinationsChild, DISABLED_TwoEnginesListEachOther)
{
    QV_REQUIRE_PRIVATE_BUS();

    // Engine one: the test's own HOME and bus.
    const QString configOne = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(WriteReceivingPreferences(configOne, 4490, kDebug));
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.fixture = QStringLiteral("Engine/EngineMacros.plist")}, kDebug));
    TestSupport::StartedEngine one;
    ASSERT_TRUE(StartEngine(one, {}));

    // Engine two: a HOME of its own and a session bus of its own.
    const QString home = QDir::tempPath() + QStringLiteral("/second-engine");
    for (const char* sub : {"config", "data", "state", "cache"})
        ASSERT_TRUE(QDir().mkpath(home + u'/' + QString::fromLatin1(sub)));
    ASSERT_TRUE(WriteReceivingPreferences(home + QStringLiteral("/config"), 4492, kDebug));
    QProcess bus;
    bus.start(TestSupport::OutsideProgram("dbus-daemon"),
              {TestSupport::PrivateBusConfigArgument(), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return bus.canReadLine() || bus.state() == QProcess::NotRunning; }, 20));
    const QString busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(busAddress.isEmpty());
    QProcessEnvironment second;
    second.insert(QStringLiteral("HOME"), home);
    second.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    second.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    second.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    second.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    second.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    TestSupport::StartedEngine two;
    ASSERT_TRUE(StartEngine(two, second));
    const QString logTwo = home + QStringLiteral("/state/Quavrel/Engine.log");

    const std::function<QStringList()> linesOne = [] { return TestSupport::LogLines(); };
    const std::function<QStringList()> linesTwo = [&] { return TestSupport::LogLinesOf(logTwo); };
    // Each has published its names and resolved one of the other's.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        return one.process.state() != QProcess::Running || two.process.state() != QProcess::Running ||
               (!PublishedNames(linesOne()).isEmpty() && !PublishedNames(linesTwo()).isEmpty() &&
                Resolved(linesOne()) && Resolved(linesTwo()));
    }, 40)) << "engine one:\n" << linesOne().join(u'\n').toStdString() << "\nengine two:\n"
            << linesTwo().join(u'\n').toStdString();
    ASSERT_EQ(one.process.state(), QProcess::Running) << linesOne().join(u'\n').toStdString();
    ASSERT_EQ(two.process.state(), QProcess::Running) << linesTwo().join(u'\n').toStdString();
    const QStringList namesOne = PublishedNames(linesOne());
    const QStringList namesTwo = PublishedNames(linesTwo());

    // Engine two goes first; engine one keeps its record, and two's file holds one.
    ASSERT_TRUE(Quit(two, linesTwo));
    QString problem;
    const QJsonObject tableTwo = StoredTable(home + QStringLiteral("/config"), &problem);
    const QStringList storedTwo = tableTwo.keys();
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(Quit(one, linesOne));
    const QJsonObject tableOne = StoredTable(configOne, &problem);
    const QStringList storedOne = tableOne.keys();
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();

    for (const auto& [stored, own, other] :
         {std::tuple{storedOne, namesOne, namesTwo}, std::tuple{storedTwo, namesTwo, namesOne}})
    {
        SCOPED_TRACE(stored.join(u',').toStdString() + " / own " + own.join(u',').toStdString());
        EXPECT_FALSE(stored.isEmpty());
        for (const QString& name : stored)
        {
            EXPECT_FALSE(own.contains(name)) << name.toStdString();
            EXPECT_TRUE(other.contains(name)) << name.toStdString();
        }
    }

    // At send time a host in .local is looked up through the daemon.
    ASSERT_FALSE(storedOne.isEmpty());
    const QString host = tableOne.value(storedOne.first()).toObject().value(QStringLiteral("host")).toString();
    EXPECT_TRUE(host.endsWith(QLatin1String(".local"))) << host.toStdString();
    bool answered = false;
    std::optional<QString> address;
    ClipboardDestinations::LookUpHost(host, [&](std::optional<QString> a) {
        answered = true;
        address = a;
    });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return answered; }, 20));
    ASSERT_TRUE(address) << host.toStdString();
    EXPECT_FALSE(QHostAddress(*address).isNull()) << address->toStdString();

    bus.terminate();
    bus.waitForFinished();
}

TEST(ClipboardDestinationsReal, TwoEnginesInOnePrivateAvahiListEachOther)
{
    QV_PRIVATE_AVAHI(avahi);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), avahi.SystemBusAddress());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(TestSupport::OutsideProgram("nsenter"),
                avahi.Enter(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=PrivateAvahiDestinationsChild.*"),
                             QStringLiteral("--gtest_also_run_disabled_tests")}));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return child.state() == QProcess::NotRunning; }, 55));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
