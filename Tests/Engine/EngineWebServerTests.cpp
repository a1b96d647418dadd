// The web server of the engine started as a user starts it, driven from outside: curl asks for
// pages and runs a public macro, a port change reaches it as the editor sends one (preferences,
// then the notification over the bus), turning the server off or quitting closes it, and a
// client that asks before it sends a clipboard body is answered before it sends it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include "Defines/QVPreferences.h"
#include "Engine/QVEngineBusService.h"
#include "MFramework/XClipboardDataSet.h"
#include "EngineHealth.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "Platform/QVFormat.h"
#include "PrivateKeyring.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{

const QString kPublicUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000D1");

QVariant WebMacroFile()
{
    const QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("PublicWeb")}};
    const QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("SetVariableToText")},
                             {QStringLiteral("Variable"), QStringLiteral("Web Value")},
                             {QStringLiteral("Text"), QStringLiteral("got %TriggerValue%")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Web Macro")},
                            {QStringLiteral("UID"), kPublicUID},
                            {QStringLiteral("Triggers"), QVariantList{trigger}},
                            {QStringLiteral("Actions"), QVariantList{action}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000D001")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Web")},
                                  {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000D0")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
}

QString EngineVariable(const QString& name)
{
    const QVResult<QVariant> answer = QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QString();
}

// Two consecutive ports nobody listens on now.
int FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        QTcpServer first;
        QTcpServer second;
        if (first.listen(QHostAddress::Any, 0) && first.serverPort() < 65535 &&
            second.listen(QHostAddress::Any, quint16(first.serverPort() + 1)))
            return first.serverPort();
    }
    return 0;
}

struct CurlResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// curl run to its end (its own bound stops a hang).
CurlResult Curl(const QStringList& arguments)
{
    QProcess curl;
    curl.start(TestSupport::OutsideProgram("curl"), QStringList{QStringLiteral("-sS"), QStringLiteral("--max-time"),
                                                   QStringLiteral("20")} + arguments);
    CurlResult result;
    if (!curl.waitForFinished(30000))
    {
        curl.kill();
        curl.waitForFinished();
    }
    result.exitCode = curl.exitStatus() == QProcess::NormalExit ? curl.exitCode() : -1;
    result.out = curl.readAllStandardOutput();
    result.err = curl.readAllStandardError();
    return result;
}

::testing::AssertionResult WaitForLogLine(const QString& line, qsizetype from)
{
    if (TestSupport::RunMainLoopUntil([&] { return TestSupport::LogLines().mid(from).contains(line); }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no line \"" << line.toStdString() << "\"";
}

bool Refuses(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    TestSupport::RunMainLoopUntil([&] { return socket.state() == QAbstractSocket::ConnectedState ||
                                               socket.state() == QAbstractSocket::UnconnectedState; });
    return socket.state() == QAbstractSocket::UnconnectedState;
}

// The engine logs its listeners' start and stop just before it opens or closes them.
bool WaitUntilListening(int port)
{
    return TestSupport::RunMainLoopUntil([&] { return !Refuses(port); }, 10);
}

bool WaitUntilRefused(int port)
{
    return TestSupport::RunMainLoopUntil([&] { return Refuses(port); }, 10);
}

// The engine started on the web macro file with its web server on `port` and the next, once it
// says so and listens.
::testing::AssertionResult StartServingEngine(TestSupport::EngineOnX11& engine, int port,
                                              const QString& debug = QStringLiteral("HExecuteActionListEntry"))
{
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, true);
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(port));
    const qsizetype before = TestSupport::LogLines().size();
    if (::testing::AssertionResult started = TestSupport::StartEngineOnX11(engine, {.root = WebMacroFile()}, debug); !started)
        return started;
    if (::testing::AssertionResult launched = engine.WaitUntilLaunched(); !launched)
        return launched;
    if (::testing::AssertionResult said = WaitForLogLine(QVFormat("Starting web server on ports %d and %d", port, port + 1), before);
        !said)
        return said;
    if (!WaitUntilListening(port))
        return ::testing::AssertionFailure() << "the web server does not listen on " << port;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(EngineWebServer, ServesPagesRunsPublicMacrosAndFollowsItsSettings)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const int port = FreePortPair();
    ASSERT_NE(port, 0);
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, true);
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(port));
    const qsizetype before = TestSupport::LogLines().size();
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = WebMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(WaitForLogLine(QVFormat("Starting web server on ports %d and %d", port, port + 1), before));
    ASSERT_TRUE(WaitUntilListening(port));

    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const CurlResult index = Curl({QStringLiteral("-v"), base + QStringLiteral("/index.html")});
    ASSERT_EQ(index.exitCode, 0) << index.err.toStdString();
    EXPECT_TRUE(index.err.contains("< HTTP/1.1 200 OK")) << index.err.toStdString();
    EXPECT_TRUE(index.out.contains("Web Macro")) << "the page lists the public macro";

    // Two requests on one kept-alive connection.
    const CurlResult twice = Curl({QStringLiteral("-v"), base + QStringLiteral("/index.html"),
                                   base + QStringLiteral("/style.css")});
    ASSERT_EQ(twice.exitCode, 0) << twice.err.toStdString();
    EXPECT_TRUE(twice.err.contains("Re-using existing connection")) << twice.err.toStdString();

    const CurlResult run = Curl({base + QStringLiteral("/action.html?macro=") + kPublicUID +
                                 QStringLiteral("&value=from%20curl")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return EngineVariable(QStringLiteral("Web Value")) == u"got from curl"; },
                                              20));

    // The editor moves the port: preferences first, then the notification.
    const int moved = FreePortPair();
    ASSERT_NE(moved, 0);
    const qsizetype beforeMove = TestSupport::LogLines().size();
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(moved));
    XNotificationCenter::PostNotification(QStringLiteral("QV_WebServerSettingsChanged"));
    ASSERT_TRUE(WaitForLogLine(QVFormat("Starting web server on ports %d and %d", moved, moved + 1), beforeMove));
    ASSERT_TRUE(WaitUntilListening(moved));
    const CurlResult after = Curl({QStringLiteral("http://127.0.0.1:%1/index.html").arg(moved)});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_TRUE(Refuses(port));

    // Turned off, nothing listens.
    const qsizetype beforeOff = TestSupport::LogLines().size();
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, false);
    XNotificationCenter::PostNotification(QStringLiteral("QV_WebServerSettingsChanged"));
    ASSERT_TRUE(WaitForLogLine(QStringLiteral("Stopping web server"), beforeOff));
    EXPECT_TRUE(WaitUntilRefused(moved));
    EXPECT_TRUE(WaitUntilRefused(moved + 1));

    // On again, then the engine quits and takes the listeners with it.
    const qsizetype beforeOn = TestSupport::LogLines().size();
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, true);
    XNotificationCenter::PostNotification(QStringLiteral("QV_WebServerSettingsChanged"));
    ASSERT_TRUE(WaitForLogLine(QVFormat("Starting web server on ports %d and %d", moved, moved + 1), beforeOn));
    ASSERT_TRUE(WaitUntilListening(moved));
    ASSERT_TRUE(engine.Quit());
    EXPECT_TRUE(TestSupport::LogLines().mid(beforeOn).contains(QStringLiteral("Stopping web server")));
    EXPECT_TRUE(Refuses(moved));
    // No avahi-daemon here: said once however often the server starts.
    EXPECT_EQ(TestSupport::LogLines().mid(before).count(
                  QStringLiteral("Publishing web services is not available on this system (avahi-daemon is not running)")),
              1);
}

TEST(EngineWebServer, ServesTLSWithTheIdentityItMakesAtTheFirstSecureConnection)
{
    QV_REQUIRE_PRIVATE_KEYRING();
    QV_PRIVATE_X_SERVER(display, true);
    const int port = FreePortPair();
    ASSERT_NE(port, 0);
    const qsizetype before = TestSupport::LogLines().size();
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(StartServingEngine(engine, port, QStringLiteral("WebServer")));
    const QString secure = QStringLiteral("https://127.0.0.1:%1/index.html").arg(port + 1);

    // The first connection finds no identity yet: closed without a byte while it is made.
    const CurlResult first = Curl({QStringLiteral("-vk"), secure});
    EXPECT_NE(first.exitCode, 0);
    EXPECT_TRUE(first.out.isEmpty());
    ASSERT_TRUE(WaitForLogLine(QStringLiteral("SecPKCS12Import returned 0 and one identity"), before));
    const QString path = QVPreferences::FilePath(QStringLiteral("Quavrel Web Server Identity.p12"));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const CurlResult served = Curl({QStringLiteral("-vk"), secure});
    ASSERT_EQ(served.exitCode, 0) << served.err.toStdString();
    EXPECT_TRUE(served.err.contains("< HTTP/1.1 200 OK")) << served.err.toStdString();
    EXPECT_TRUE(served.err.contains("subjectAltName") || served.err.contains("CN=")) << served.err.toStdString();
    EXPECT_TRUE(served.out.contains("Web Macro"));

    // TLS 1.2 is the oldest it speaks; the certificate names this machine and localhost.
    const auto sClient = [&](const QString& version) {
        QProcess openssl;
        openssl.start(TestSupport::OutsideProgram("openssl"), {QStringLiteral("s_client"), QStringLiteral("-connect"),
                                                  QStringLiteral("127.0.0.1:%1").arg(port + 1), version});
        openssl.closeWriteChannel();
        if (!openssl.waitForFinished(30000))
            openssl.kill();
        openssl.waitForFinished();
        return openssl.readAllStandardOutput() + openssl.readAllStandardError();
    };
    const QByteArray tls12 = sClient(QStringLiteral("-tls1_2"));
    EXPECT_TRUE(tls12.contains("New, TLSv1.2, Cipher is")) << tls12.toStdString();
    EXPECT_TRUE(tls12.contains("DNS:localhost") || tls12.contains("CN = ")) << tls12.toStdString();
    const QByteArray tls11 = sClient(QStringLiteral("-tls1_1"));
    EXPECT_FALSE(tls11.contains("New, TLSv1.1, Cipher is")) << tls11.toStdString();
    EXPECT_TRUE(tls11.contains("alert protocol version") || tls11.contains("no protocols available")) << tls11.toStdString();
    ASSERT_TRUE(engine.Quit());
}

// A client may send "Expect: 100-continue" and hold its body back until told to go on (curl does
// so for bodies over 1 MiB, giving up the wait only after a second): a clipboard post it will read
// is told "100 Continue", one it refuses gets its final status at once.
TEST(EngineWebServer, AClientThatAsksFirstIsToldToSendItsBody)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const int port = FreePortPair();
    ASSERT_NE(port, 0);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(StartServingEngine(engine, port));

    // Receiving waits for the user to turn it on; the engine reads the switch at each request.
    const CurlResult refused = Curl({QStringLiteral("-v"), QStringLiteral("--data-binary"), QStringLiteral("x"),
                                     QStringLiteral("http://127.0.0.1:%1/clipboard/off").arg(port)});
    EXPECT_TRUE(refused.err.contains("< HTTP/1.1 404 No Access")) << refused.err.toStdString();
    QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, true);
    const auto forget = qScopeGuard([] { QVPreferences::Remove(QVPreferences::kWebServerReceiveClipboardsID); });

    const QString text = QString(1200 * 1024, QLatin1Char('x')) + QStringLiteral(" asked first");
    const QByteArray body =
        PlistToData(QVariantList{XClipboardDataSet::MakeShared(text)->GetJustFlavoursPropertyList()}).value_or(QByteArray());
    ASSERT_GT(body.size(), 1 << 20);
    const auto header = [&](qint64 length) {
        return "POST /clipboard/asker HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/binary\r\n"
               "Content-Length: " +
               QByteArray::number(length) + "\r\nExpect: 100-continue\r\n\r\n";
    };

    // A raw client that sends nothing more until it is answered.
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 20));
    const auto answered = [&] { return TestSupport::RunMainLoopUntil([&] { return received.contains("\r\n\r\n"); }, 20); };
    socket.write(header(body.size()));
    ASSERT_TRUE(answered()) << "no answer to the header alone";
    EXPECT_EQ(received, "HTTP/1.1 100 Continue\r\n\r\n");
    received.clear();
    socket.write(body);
    ASSERT_TRUE(answered());
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n")) << received.toStdString();
    // On the same connection, a body over the limit is refused without being asked for.
    received.clear();
    socket.write(header(qint64(65) << 20));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(received.startsWith("HTTP/1.1 413 Payload Too Large\r\n")) << received.toStdString();
    EXPECT_FALSE(received.contains("100 Continue"));

    // curl told to wait far longer than its own bound for the answer before the body.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(body), body.size());
    file.close();
    const CurlResult posted =
        Curl({QStringLiteral("-v"), QStringLiteral("--expect100-timeout"), QStringLiteral("30"), QStringLiteral("-H"),
              QStringLiteral("Expect: 100-continue"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/binary"),
              QStringLiteral("--data-binary"), QLatin1Char('@') + file.fileName(),
              QStringLiteral("http://127.0.0.1:%1/clipboard/curl").arg(port)});
    ASSERT_EQ(posted.exitCode, 0) << posted.err.toStdString();
    EXPECT_TRUE(posted.err.contains("< HTTP/1.1 100 Continue")) << posted.err.toStdString();
    EXPECT_TRUE(posted.err.contains("< HTTP/1.1 200 OK")) << posted.err.toStdString();
    ASSERT_TRUE(engine.Quit());
}

// Bodies that cost the receiver far more than they weigh: one megabyte named 2,000 times (two
// gigabytes once expanded), and 60 MiB of bytes that are no property list. The engine answers
// each while its bus keeps answering within half a second and it stays under 200 MB.
TEST(EngineWebServer, CostlyClipboardBodiesLeaveTheEngineAnswering)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const int port = FreePortPair();
    ASSERT_NE(port, 0);
    QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, true);
    const auto forget = qScopeGuard([] { QVPreferences::Remove(QVPreferences::kWebServerReceiveClipboardsID); });
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(StartServingEngine(engine, port));

    const QString key = PlistDictionary(XClipboardDataSet::MakeShared(QStringLiteral("x"))->GetJustFlavoursPropertyList().toList().value(0))
                            ->value(QStringLiteral("Key"))
                            .toString();
    ASSERT_FALSE(key.isEmpty());
    // plistlib writes an object named many times once, and refers to it.
    const QString expanding = TestSupport::TestRoot() + QStringLiteral("/expanding.plist");
    QProcess python;
    python.start(TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import plistlib, sys
clipboard = [{"Key": sys.argv[2], "Data": b"m" * (1 << 20)}]
with open(sys.argv[1], "wb") as f:
    plistlib.dump([clipboard] * 2000, f, fmt=plistlib.FMT_BINARY)
)PY"), expanding, key});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    ASSERT_LT(QFileInfo(expanding).size(), 2 << 20);
    const QString garbage = TestSupport::TestRoot() + QStringLiteral("/garbage.bin");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, '\x5A');
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }

    TestSupport::EngineHealth health(engine.Process());
    for (const auto& [file, status] : {std::pair{expanding, QByteArrayLiteral("< HTTP/1.1 413 Payload Too Large")},
                                       std::pair{garbage, QByteArrayLiteral("< HTTP/1.1 404 ")}})
    {
        SCOPED_TRACE(file.toStdString());
        QProcess curl;
        curl.start(TestSupport::OutsideProgram("curl"),
                   {QStringLiteral("-sSv"), QStringLiteral("--max-time"), QStringLiteral("60"), QStringLiteral("-H"),
                    QStringLiteral("Content-Type: application/binary"), QStringLiteral("--data-binary"), QLatin1Char('@') + file,
                    QStringLiteral("http://127.0.0.1:%1/clipboard/costly").arg(port)});
        ASSERT_TRUE(health.ProbeUntil([&] { return curl.state() == QProcess::NotRunning; }, 90));
        const QByteArray err = curl.readAllStandardError();
        EXPECT_TRUE(err.contains(status)) << err.right(600).toStdString();
    }
    EXPECT_TRUE(health.Healthy());
    ASSERT_TRUE(engine.Quit());
}
