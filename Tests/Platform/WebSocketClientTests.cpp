// The relay connection over a real socket: a loopback server hears what the client sends and
// the client hears the server's texts, data, close and refusal; a dropped client reports nothing.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include "Platform/WebSocketClient.h"
#include "TestSupport.h"

namespace
{

struct Heard
{
    int opened = 0;
    QStringList texts;
    int data = 0;
    QStringList failures;
    QList<long> closes;
};

Platform::WebSocketClient::Events EventsInto(Heard& heard)
{
    Platform::WebSocketClient::Events events;
    events.opened = [&heard] { ++heard.opened; };
    events.text = [&heard](const QString& text) { heard.texts.append(text); };
    events.data = [&heard](const QByteArray&) { ++heard.data; };
    events.failed = [&heard](const QString& error) { heard.failures.append(error); };
    events.closed = [&heard](long code, const QString&, bool) { heard.closes.append(code); };
    return events;
}

TEST(WebSocketClient, TalksToALoopbackServerAndHearsItClose)
{
    QWebSocketServer server(QStringLiteral("relay"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QWebSocket* peer = nullptr;
    QStringList received;
    int pongs = 0;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [&](const QString& text) { received.append(text); });
    });

    Heard heard;
    auto client = Platform::WebSocketClient::Create(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/r/").arg(server.serverPort())), EventsInto(heard));
    EXPECT_FALSE(client->IsOpen());
    client->Open();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return heard.opened == 1 && peer; }));
    EXPECT_TRUE(client->IsOpen());
    QObject::connect(peer, &QWebSocket::pong, peer, [&](quint64, const QByteArray&) { ++pongs; });
    client->SendText(QStringLiteral("IAM:1:x:OK"));
    client->SendPing();
    peer->ping(); // answered by the client's socket; our own pings are answered by the server
    peer->sendTextMessage(QStringLiteral("GOOD"));
    peer->sendBinaryMessage(QByteArray("\x01", 1));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return received.size() == 1 && heard.texts.size() == 1 && heard.data == 1 && pongs == 1; }));
    EXPECT_EQ(received.front(), QStringLiteral("IAM:1:x:OK"));
    EXPECT_EQ(heard.texts.front(), QStringLiteral("GOOD"));

    peer->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !heard.closes.isEmpty(); }));
    EXPECT_EQ(heard.closes.front(), long(QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_FALSE(client->IsOpen());
}

TEST(WebSocketClient, ARefusedConnectionFailsAndADroppedClientIsSilent)
{
    QTcpServer reserve; // a port that is free and then closed again
    ASSERT_TRUE(reserve.listen(QHostAddress::LocalHost, 0));
    const quint16 port = reserve.serverPort();
    reserve.close();

    Heard heard;
    auto client = Platform::WebSocketClient::Create(QUrl(QStringLiteral("ws://127.0.0.1:%1/r/").arg(port)),
                                                    EventsInto(heard));
    client->Open();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !heard.failures.isEmpty(); }));
    EXPECT_EQ(heard.opened, 0);

    Heard later;
    auto dropped = Platform::WebSocketClient::Create(QUrl(QStringLiteral("ws://127.0.0.1:%1/r/").arg(port)),
                                                     EventsInto(later));
    dropped->Open();
    dropped.reset();
    // The first client's second failure shows that the loop ran long enough to hear the other.
    client->Open();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return heard.failures.size() >= 2; }));
    EXPECT_TRUE(later.failures.isEmpty());
    EXPECT_TRUE(later.closes.isEmpty());
}

} // namespace
