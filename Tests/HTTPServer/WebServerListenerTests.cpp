// The listeners with real sockets on loopback: framing of pipelined requests and bodies that
// arrive in pieces, the bounds on headers and connections, time-outs on the test clock, and a
// stop that leaves nothing open. The clients run in this process on the same main loop, so
// every wait is for the bytes or the close itself.
#include <sys/stat.h>

#include <memory>
#include <vector>

#include <QTcpServer>
#include <QTcpSocket>

#include "WebServerHandlerTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslSocket>

#include "HTTPServer/WebServerIdentity.h"
#include "HTTPServer/WebServicePublisher.h"
#include "Platform/Simulated/SimulatedPasswordStore.h"
#include "Platform/Workspace.h"
#include "XCAF/XPropertyList.h"

namespace
{
using namespace WebServerTests;

// Two consecutive ports nobody listens on now.
std::pair<int, int> FreePorts()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        QTcpServer first;
        QTcpServer second;
        if (!first.listen(QHostAddress::Any, 0) || first.serverPort() >= 65535)
            continue;
        if (second.listen(QHostAddress::Any, quint16(first.serverPort() + 1)))
            return {first.serverPort(), first.serverPort() + 1};
    }
    ADD_FAILURE() << "no two free ports";
    return {0, 0};
}

// A client on loopback that collects whatever the server sends.
class Client
{
public:
    // `from`: the loopback address it connects from, so that one test can be many peers.
    explicit Client(int port, const QHostAddress& from = QHostAddress())
    {
        if (!from.isNull())
            mSocket.bind(from);
        mSocket.connectToHost(QHostAddress::LocalHost, quint16(port));
        QObject::connect(&mSocket, &QTcpSocket::readyRead, &mSocket, [this] { mReceived += mSocket.readAll(); });
        QObject::connect(&mSocket, &QTcpSocket::connected, &mSocket, [this] { mEverConnected = true; });
        QObject::connect(&mSocket, &QTcpSocket::disconnected, &mSocket, [this] { mClosed = true; });
        // A refused connection reports an error and no disconnect.
        QObject::connect(&mSocket, &QTcpSocket::errorOccurred, &mSocket, [this](QAbstractSocket::SocketError) {
            if (mSocket.state() == QAbstractSocket::UnconnectedState)
                mClosed = true;
        });
    }

    ::testing::AssertionResult WaitConnected()
    {
        if (TestSupport::RunMainLoopUntil([&] { return mSocket.state() == QAbstractSocket::ConnectedState || mClosed; }) &&
            !mClosed)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not connected";
    }
    void Send(const QByteArray& bytes) { mSocket.write(bytes); }

    // The responses whole so far, each cut by its Content-Length.
    std::vector<Response> Responses() const
    {
        std::vector<Response> responses;
        qsizetype at = 0;
        while (true)
        {
            const qsizetype end = mReceived.indexOf("\r\n\r\n", at);
            if (end < 0)
                break;
            Response head = Parse(mReceived.mid(at, end + 4 - at));
            const qsizetype length = head.Field("Content-Length").value_or("0").toLongLong();
            if (mReceived.size() < end + 4 + length)
                break;
            head.body = mReceived.mid(end + 4, length);
            responses.push_back(head);
            at = end + 4 + length;
        }
        return responses;
    }
    ::testing::AssertionResult WaitForResponses(size_t count)
    {
        if (TestSupport::RunMainLoopUntil([&] { return Responses().size() >= count || mClosed; }) &&
            Responses().size() >= count)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Responses().size() << " responses of " << count << ", received "
                                             << mReceived.left(200).toStdString();
    }
    ::testing::AssertionResult WaitClosed()
    {
        if (TestSupport::RunMainLoopUntil([&] { return mClosed; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "still open";
    }

    bool Closed() const { return mClosed; }
    bool EverConnected() const { return mEverConnected; }
    const QByteArray& Received() const { return mReceived; }
    QTcpSocket& Socket() { return mSocket; }

private:
    QTcpSocket mSocket;
    QByteArray mReceived;
    bool mClosed = false;
    bool mEverConnected = false;
};

const QByteArray kIndex = "GET /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n";

class ListenerTest : public ClipboardTest
{
protected:
    void SetUp() override
    {
        ClipboardTest::SetUp();
        mPublisher = std::make_shared<SimulatedWebServicePublisher>();
        WebServicePublisher::Install(mPublisher);
        std::tie(mHTTP, mHTTPS) = FreePorts();
        WebServerInterface::StartWithHTTP(mHTTP, mHTTPS);
    }
    void TearDown() override
    {
        WebServerInterface::Stop();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !WebServerIdentity::LookingUpForTesting(); }));
        WebServerIdentity::ForgetForTesting();
        WebServicePublisher::Install(nullptr);
        ClipboardTest::TearDown();
    }

    // A request answered on a connection of its own: every byte sent before it on other
    // connections has reached the server by then, since loopback delivers in order of sending
    // and the server reads ready sockets in one pass.
    void Barrier()
    {
        Client other(mHTTP);
        other.Send(kIndex);
        ASSERT_TRUE(other.WaitForResponses(1));
    }

    ::testing::AssertionResult WaitForConnections(size_t count)
    {
        if (TestSupport::RunMainLoopUntil([&] { return WebServerInterface::ConnectionCountForTesting() == count; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << WebServerInterface::ConnectionCountForTesting() << " connections";
    }

    std::shared_ptr<SimulatedWebServicePublisher> mPublisher;
    int mHTTP = 0;
    int mHTTPS = 0;
};

TEST_F(ListenerTest, PipelinedRequestsAreAnsweredInOrderOnOneConnection)
{
    Client client(mHTTP);
    client.Send(kIndex + "GET /style.css HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_TRUE(client.WaitForResponses(2));
    const std::vector<Response> responses = client.Responses();
    EXPECT_EQ(responses[0].statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(responses[0].Field("Content-Type").value_or("").startsWith("text/html"));
    EXPECT_EQ(responses[1].statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(responses[1].Field("Content-Type").value_or("").startsWith("text/css"));
    EXPECT_FALSE(client.Closed());
    // The connection stays for a third.
    client.Send(kIndex);
    ASSERT_TRUE(client.WaitForResponses(3));
}

// Answers larger than the kernel takes at once, pipelined behind and before small ones: the
// rest of each waits in the socket's buffer, and no later answer overtakes it.
TEST_F(ListenerTest, LargePipelinedAnswersGoOutWholeAndInOrder)
{
    const QString styles = QStringLiteral("p { color: red; }\n").repeated(30000);
    QVPreferences::Set(QVPreferences::kWebServerCustomStylesID, styles);
    const auto restore = qScopeGuard([] { QVPreferences::Remove(QVPreferences::kWebServerCustomStylesID); });
    Client client(mHTTP);
    const QByteArray pair = "GET /custom.css HTTP/1.1\r\nHost: localhost\r\n\r\n" + kIndex;
    const int pairs = 8;
    client.Send(pair.repeated(pairs));
    ASSERT_TRUE(client.WaitForResponses(2 * pairs));
    const std::vector<Response> responses = client.Responses();
    ASSERT_EQ(responses.size(), size_t(2 * pairs));
    for (size_t i = 0; i < responses.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(responses[i].statusLine, "HTTP/1.1 200 OK");
        if (i % 2 == 0)
            EXPECT_EQ(responses[i].body, styles.toUtf8());
        else
            EXPECT_TRUE(responses[i].body.startsWith("<!DOCTYPE html>"));
    }
    EXPECT_FALSE(client.Closed());
}

TEST_F(ListenerTest, ABodyInThreeWritesGetsOneResponseAfterIt)
{
    const QByteArray body = Clipboards({Flavours(QStringLiteral("in pieces"))});
    ASSERT_GT(body.size(), 6);
    Client client(mHTTP);
    ASSERT_TRUE(client.WaitConnected());
    client.Send(Header("Content-Length: " + QByteArray::number(body.size()) + "\r\n") + "\r\n" + body.left(3));
    Barrier();
    client.Send(body.mid(3, 3));
    Barrier();
    EXPECT_TRUE(client.Received().isEmpty()) << "the answer to the header alone is never written";
    client.Send(body.mid(6));
    ASSERT_TRUE(client.WaitForResponses(1));
    Barrier();
    ASSERT_EQ(client.Responses().size(), 1u);
    EXPECT_EQ(client.Responses()[0].statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("in pieces")});
    // Bytes after the body are the next request.
    client.Send(kIndex);
    ASSERT_TRUE(client.WaitForResponses(2));
    EXPECT_TRUE(client.Responses()[1].Field("Content-Type").value_or("").startsWith("text/html"));
}

TEST_F(ListenerTest, TwoConnectionsPostingAtOnceEachGetTheirOwnAnswer)
{
    const QByteArray good = Clipboards({Flavours(QStringLiteral("first"))});
    const QByteArray bad = QByteArray("hello").leftJustified(good.size(), '!');
    const QByteArray header = Header("Content-Length: " + QByteArray::number(good.size()) + "\r\n") + "\r\n";
    Client first(mHTTP);
    Client second(mHTTP);
    first.Send(header);
    second.Send(header);
    Barrier();
    first.Send(good);
    second.Send(bad);
    ASSERT_TRUE(first.WaitForResponses(1));
    ASSERT_TRUE(second.WaitForResponses(1));
    EXPECT_EQ(first.Responses()[0].statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(second.Responses()[0].statusLine, "HTTP/1.1 404 File Not Found A");
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("first")});
}

TEST_F(ListenerTest, MalformedRequestsAreAnswered400AndClosed)
{
    static const char kNul[] = "GET /index.html HTTP/1.1\r\nHost: lo\0cal\r\n\r\n";
    const struct
    {
        const char* name;
        QByteArray bytes;
        size_t goodFirst;
    } cases[] = {
        {"bare line feed", "GET /index.html HTTP/1.1\nHost: localhost\n\n\r\n\r\n", 0},
        {"folded field", "GET /index.html HTTP/1.1\r\nHost: localhost\r\n more\r\n\r\n", 0},
        {"repeated length", Header("Content-Length: 1\r\nContent-Length: 1\r\n") + "\r\n", 0},
        {"huge length", Header("Content-Length: 99999999999999999999\r\n") + "\r\n", 0},
        {"negative length", Header("Content-Length: -5\r\n") + "\r\n", 0},
        {"NUL byte", QByteArray(kNul, sizeof kNul - 1), 0},
        {"garbage after a good request", kIndex + QByteArray("\x01\x02 junk\r\n\r\n"), 1},
        {"no empty line within the bound", "GET /index.html HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a'), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Client client(mHTTP);
        client.Send(c.bytes);
        ASSERT_TRUE(client.WaitClosed());
        const std::vector<Response> responses = client.Responses();
        ASSERT_EQ(responses.size(), c.goodFirst + 1) << client.Received().left(300).toStdString();
        if (c.goodFirst)
        {
            EXPECT_EQ(responses[0].statusLine, "HTTP/1.1 200 OK");
        }
        EXPECT_TRUE(responses.back().statusLine.endsWith(" 400 Bad Request")) << responses.back().statusLine.toStdString();
    }
    ASSERT_TRUE(WaitForConnections(0));
}

TEST_F(ListenerTest, SilenceClosesAfter180SecondsAndAHeaderAfter10)
{
    Client quiet(mHTTP);
    ASSERT_TRUE(WaitForConnections(1));
    Client slow(mHTTP);
    slow.Send("GET /index.html HTTP/1.1\r\n");
    ASSERT_TRUE(WaitForConnections(2));
    Barrier();
    // A header begun must be whole 10 s after its first byte, however it trickles in.
    mClock->Advance(9);
    slow.Send("Host: local");
    Barrier();
    EXPECT_FALSE(slow.Closed());
    mClock->Advance(2);
    ASSERT_TRUE(slow.WaitClosed());
    EXPECT_TRUE(slow.Received().isEmpty());
    mClock->Advance(168);
    Client served(mHTTP);
    served.Send(kIndex);
    ASSERT_TRUE(served.WaitForResponses(1)) << "a silent peer holds up nobody";
    EXPECT_FALSE(quiet.Closed());
    mClock->Advance(2);
    ASSERT_TRUE(quiet.WaitClosed());
    EXPECT_TRUE(quiet.Received().isEmpty());
    // Each request has its own time: one finished just in time starts the next read afresh.
    Client kept(mHTTP);
    kept.Send("GET /index.html HTTP/1.1\r\n");
    Barrier();
    mClock->Advance(9);
    kept.Send("Host: localhost\r\n\r\n");
    ASSERT_TRUE(kept.WaitForResponses(1));
    mClock->Advance(170);
    Barrier();
    EXPECT_FALSE(kept.Closed());
    mClock->Advance(11);
    ASSERT_TRUE(kept.WaitClosed());
}

TEST_F(ListenerTest, ThePeerGoingAwayMidRequestFreesItsConnection)
{
    {
        Client gone(mHTTP);
        gone.Send(Header("Content-Length: 100\r\n") + "\r\nabc");
        ASSERT_TRUE(WaitForConnections(1));
        Barrier();
    }
    ASSERT_TRUE(WaitForConnections(0));
    // A peer that asks and leaves before the answer.
    {
        Client hasty(mHTTP);
        hasty.Send(kIndex);
        ASSERT_TRUE(hasty.WaitConnected());
        hasty.Socket().abort();
    }
    ASSERT_TRUE(WaitForConnections(0));
    Barrier();
}

// Loopback peers other than 127.0.0.1, each its own address.
QHostAddress Peer(int index)
{
    return QHostAddress(quint32((127u << 24) | quint32(2 + index)));
}

TEST_F(ListenerTest, ANewConnectionTakesThePlaceOfTheOldestWaitingForAHeader)
{
    const size_t peers = WebServerInterface::kMaxConnections / WebServerInterface::kMaxConnectionsPerPeer;
    std::vector<std::unique_ptr<Client>> clients;
    for (size_t i = 0; i < WebServerInterface::kMaxConnections; ++i)
    {
        clients.push_back(std::make_unique<Client>(mHTTP, Peer(int(i % peers))));
        ASSERT_TRUE(clients.back()->WaitConnected());
    }
    ASSERT_TRUE(WaitForConnections(WebServerInterface::kMaxConnections));
    // Every place is taken, all by connections waiting for a header: the oldest makes room.
    Client extra(mHTTP, Peer(int(peers)));
    extra.Send(kIndex);
    ASSERT_TRUE(extra.WaitForResponses(1));
    ASSERT_TRUE(clients.front()->WaitClosed());
    EXPECT_TRUE(clients.front()->Received().isEmpty());
    EXPECT_FALSE(clients[1]->Closed());
    // A peer holding its share makes room from its own: another peer's oldest stays.
    Client again(mHTTP, Peer(1));
    again.Send(kIndex);
    ASSERT_TRUE(again.WaitForResponses(1));
    ASSERT_TRUE(clients[1]->WaitClosed());
    EXPECT_FALSE(clients[2]->Closed());
    // A connection with a request in hand keeps its place: with every connection of a full peer
    // part-way through a body, the peer's next connection is closed at once.
    std::vector<std::unique_ptr<Client>> busy;
    for (size_t i = 0; i < WebServerInterface::kMaxConnectionsPerPeer; ++i)
    {
        busy.push_back(std::make_unique<Client>(mHTTP, Peer(7)));
        busy.back()->Send(Header("Content-Length: 100\r\n") + "\r\nabc");
    }
    Barrier();
    for (const auto& client : busy)
        EXPECT_FALSE(client->Closed());
    Client refused(mHTTP, Peer(7));
    refused.Send(kIndex);
    ASSERT_TRUE(refused.WaitClosed());
    EXPECT_TRUE(refused.Received().isEmpty());
}

TEST_F(ListenerTest, AThousandSlowConnectionsDoNotKeepARequestWaiting)
{
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 1000; ++i)
    {
        slow.push_back(std::make_unique<Client>(mHTTP, Peer(i % 80)));
        slow.back()->Send("G");
        // Closed ones go, so the test holds no more sockets than the server does.
        if (i % 50 == 49)
        {
            Barrier();
            std::erase_if(slow, [](const std::unique_ptr<Client>& client) { return client->Closed(); });
        }
    }
    // Every place but the last barrier's is held by a slow connection.
    ASSERT_GE(WebServerInterface::ConnectionCountForTesting(), WebServerInterface::kMaxConnections - 1);
    Client good(mHTTP);
    good.Send(kIndex);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !good.Responses().empty(); }, 1))
        << "the request waited behind slow connections";
}

TEST_F(ListenerTest, StopClosesEverythingAndZeroesThePorts)
{
    EXPECT_EQ(WebServerInterface::ServicePortForSSL(false), mHTTP);
    EXPECT_EQ(WebServerInterface::ServicePortForSSL(true), mHTTPS);
    Client open(mHTTP);
    open.Send("GET /index.html HTTP/1.1\r\n");
    ASSERT_TRUE(WaitForConnections(1));
    WebServerInterface::Stop();
    ASSERT_TRUE(open.WaitClosed());
    EXPECT_EQ(WebServerInterface::ServicePortForSSL(false), 0);
    EXPECT_EQ(WebServerInterface::ServicePortForSSL(true), 0);
    EXPECT_EQ(WebServerInterface::ConnectionCountForTesting(), 0u);
    for (const QString& name : {QStringLiteral("Quavrel on ") + Platform::ComputerName(), QString()})
        EXPECT_FALSE(WebServerInterface::isOurName(name));
    Client refused(mHTTP);
    ASSERT_TRUE(refused.WaitClosed());
    EXPECT_FALSE(refused.EverConnected()) << "nothing listens after a stop";

    // A restart on other ports listens there only.
    const auto [http, https] = FreePorts();
    WebServerInterface::StartWithHTTP(http, https);
    Client again(http);
    again.Send(kIndex);
    ASSERT_TRUE(again.WaitForResponses(1));
    Client old(mHTTP);
    ASSERT_TRUE(old.WaitClosed());
    EXPECT_FALSE(old.EverConnected());
}

// A TLS client in this process that trusts whatever the server shows.
class SecureClient
{
public:
    explicit SecureClient(int port)
    {
        mSocket.setPeerVerifyMode(QSslSocket::VerifyNone);
        QObject::connect(&mSocket, &QSslSocket::encrypted, &mSocket, [this] { mEncrypted = true; });
        QObject::connect(&mSocket, &QSslSocket::readyRead, &mSocket, [this] { mReceived += mSocket.readAll(); });
        QObject::connect(&mSocket, &QSslSocket::disconnected, &mSocket, [this] { mClosed = true; });
        QObject::connect(&mSocket, &QSslSocket::errorOccurred, &mSocket, [this](QAbstractSocket::SocketError) {
            if (mSocket.state() == QAbstractSocket::UnconnectedState)
                mClosed = true;
        });
        mSocket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port));
    }
    bool WaitEncryptedOrClosed()
    {
        return TestSupport::RunMainLoopUntil([&] { return mEncrypted || mClosed; }, 20);
    }
    QSslSocket mSocket;
    QByteArray mReceived;
    bool mEncrypted = false;
    bool mClosed = false;
};

class SecureListenerTest : public ListenerTest
{
protected:
    void SetUp() override
    {
        mStore = std::make_shared<Platform::SimulatedPasswordStore>();
        Platform::PasswordStore::Install(mStore);
        ASSERT_TRUE(mFolder.isValid());
        mPath = mFolder.filePath(QStringLiteral("identity.p12"));
        QVPreferences::Set(QVPreferences::kWebServerIdentityPathID, mPath);
        ListenerTest::SetUp();
    }
    void TearDown() override
    {
        ListenerTest::TearDown();
        QVPreferences::Remove(QVPreferences::kWebServerIdentityPathID);
        Platform::PasswordStore::Install(nullptr);
    }
    // A connection while the identity is not there yet: closed without a byte, and the lookup
    // it started has answered afterwards.
    void ClosedWhileLookingUp()
    {
        Client early(mHTTPS);
        ASSERT_TRUE(early.WaitClosed());
        EXPECT_TRUE(early.Received().isEmpty());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !WebServerIdentity::LookingUpForTesting(); }, 20));
    }

    std::shared_ptr<Platform::SimulatedPasswordStore> mStore;
    QTemporaryDir mFolder;
    QString mPath;
};

TEST_F(SecureListenerTest, TheFirstConnectionMakesAnIdentityThatLaterOnesAreServedWith)
{
    ClosedWhileLookingUp();
    ASSERT_TRUE(QFile::exists(mPath));
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(mPath).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::optional<QString> phrase = mStore->Get(QStringLiteral("Quavrel Web Server Identity"), mPath);
    ASSERT_TRUE(phrase.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{8}$")).match(*phrase).hasMatch()) << phrase->toStdString();

    SecureClient client(mHTTPS);
    ASSERT_TRUE(client.WaitEncryptedOrClosed());
    ASSERT_TRUE(client.mEncrypted) << client.mSocket.errorString().toStdString();
    const QSslCertificate certificate = client.mSocket.peerCertificate();
    const QString computer = Platform::ComputerName().isEmpty() ? QStringLiteral("Unknown Mac") : Platform::ComputerName();
    EXPECT_EQ(certificate.subjectInfo(QSslCertificate::CommonName), QStringList{computer.left(64)});
    EXPECT_TRUE(certificate.subjectAlternativeNames().values(QSsl::DnsEntry).contains(QStringLiteral("localhost")));
    EXPECT_EQ(certificate.publicKey().algorithm(), QSsl::Ec);
    EXPECT_GE(certificate.expiryDate(), QDateTime::currentDateTimeUtc().addYears(9));
    const QSsl::SslProtocol protocol = client.mSocket.sessionProtocol();
    EXPECT_TRUE(protocol == QSsl::TlsV1_2 || protocol == QSsl::TlsV1_3) << int(protocol);

    // Many in one write: each answer goes out before the next request is read.
    client.mSocket.write(kIndex.repeated(200));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return client.mReceived.count("HTTP/1.1 200 OK") == 200 || client.mClosed; }));
    EXPECT_EQ(client.mReceived.count("HTTP/1.1 200 OK"), 200) << client.mReceived.left(200).toStdString();
    EXPECT_FALSE(client.mClosed);

    // The file is kept: a later process reads the same identity.
    const QByteArray made = [&] { QFile f(mPath); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    WebServerIdentity::ForgetForTesting();
    ClosedWhileLookingUp();
    SecureClient again(mHTTPS);
    ASSERT_TRUE(again.WaitEncryptedOrClosed());
    ASSERT_TRUE(again.mEncrypted);
    EXPECT_EQ(again.mSocket.peerCertificate(), certificate);
    QFile f(mPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), made);
}

TEST_F(SecureListenerTest, ADamagedIdentityClosesEveryConnectionUntilItIsRepaired)
{
    {
        QFile damaged(mPath);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a PKCS #12 file");
    }
    mStore->Put(QStringLiteral("Quavrel Web Server Identity"), mPath, QStringLiteral("abcd1234"));
    ClosedWhileLookingUp();
    // Each connection asks again, and is closed while it does.
    ClosedWhileLookingUp();
    SecureClient refused(mHTTPS);
    ASSERT_TRUE(refused.WaitEncryptedOrClosed());
    EXPECT_FALSE(refused.mEncrypted);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !WebServerIdentity::LookingUpForTesting(); }, 20));

    // The pass phrase gone as well: still no identity, and nothing replaced.
    mStore->Delete(QStringLiteral("Quavrel Web Server Identity"), mPath);
    ClosedWhileLookingUp();

    ASSERT_TRUE(QFile::remove(mPath));
    ClosedWhileLookingUp();
    SecureClient repaired(mHTTPS);
    ASSERT_TRUE(repaired.WaitEncryptedOrClosed());
    EXPECT_TRUE(repaired.mEncrypted) << repaired.mSocket.errorString().toStdString();
}

TEST_F(SecureListenerTest, WithoutAPasswordStoreNoIdentityIsMade)
{
    mStore->FailWith(Platform::PasswordStoreStatus::kNoService);
    ClosedWhileLookingUp();
    EXPECT_FALSE(QFile::exists(mPath)) << "a key whose pass phrase is lost is never written";
    ClosedWhileLookingUp();
}

TEST_F(SecureListenerTest, AHandshakeThatNeverCompletesTimesOut)
{
    ClosedWhileLookingUp();
    Client silent(mHTTPS);
    ASSERT_TRUE(WaitForConnections(1));
    Barrier();
    mClock->Advance(WebServerInterface::kOperationTimeout + 1);
    ASSERT_TRUE(silent.WaitClosed());
    EXPECT_TRUE(silent.Received().isEmpty());
}

TEST_F(ListenerTest, EachStartPublishesTheServicesItsSwitchesAllow)
{
    const QString computer = Platform::ComputerName().isEmpty() ? QStringLiteral("Unknown Mac") : Platform::ComputerName();
    const struct
    {
        bool phone;
        bool receive;
        QStringList types;
    } cases[] = {
        {false, false, {"_http._tcp"}},
        {true, false, {"_http._tcp", "_quavreliphone._tcp", "_qviphone._tcp"}},
        {false, true, {"_http._tcp", "_qvclipboards._tcp", "_qvclipboardss._tcp"}},
        {true, true, {"_http._tcp", "_quavreliphone._tcp", "_qviphone._tcp", "_qvclipboards._tcp", "_qvclipboardss._tcp"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.types.join(u' ').toStdString());
        QVPreferences::SetBoolean(QVPreferences::kiPhoneAccessEnabledID, c.phone);
        QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, c.receive);
        WebServerInterface::StartWithHTTP(mHTTP, mHTTPS);
        QStringList types;
        for (const WebService& service : mPublisher->Published())
        {
            types << service.type;
            EXPECT_EQ(service.name, service.type == u"_http._tcp" ? QStringLiteral("Quavrel on ") + computer : computer);
            EXPECT_EQ(service.port, service.type == u"_qvclipboardss._tcp" ? mHTTPS : mHTTP);
        }
        EXPECT_EQ(types, c.types);
    }
    EXPECT_TRUE(WebServerInterface::isOurName(computer));
    EXPECT_TRUE(WebServerInterface::isOurName(QStringLiteral("Quavrel on ") + computer));
    EXPECT_FALSE(WebServerInterface::isOurName(computer + QStringLiteral(" #2")));

    // Names taken elsewhere move on; only the names registered are ours.
    mPublisher->SetTakenNames({computer});
    WebServerInterface::StartWithHTTP(mHTTP, mHTTPS);
    EXPECT_FALSE(WebServerInterface::isOurName(computer));
    EXPECT_TRUE(WebServerInterface::isOurName(computer + QStringLiteral(" #2")));
    EXPECT_TRUE(WebServerInterface::isOurName(QStringLiteral("Quavrel on ") + computer));

    WebServerInterface::Stop();
    EXPECT_TRUE(mPublisher->Published().empty());
    for (const QString& name : {computer, computer + QStringLiteral(" #2"), QStringLiteral("Quavrel on ") + computer, QString()})
        EXPECT_FALSE(WebServerInterface::isOurName(name)) << name.toStdString();
    QVPreferences::Remove(QVPreferences::kiPhoneAccessEnabledID);
    QVPreferences::Remove(QVPreferences::kWebServerReceiveClipboardsID);
}

TEST(WebServiceNames, AlternativesCountUpAsAvahiCountsThem)
{
    const struct
    {
        const char* name;
        const char* next;
    } cases[] = {{"Box", "Box #2"}, {"Box #2", "Box #3"}, {"Box #9", "Box #10"}, {"Box#2", "Box#2 #2"}};
    for (const auto& c : cases)
        EXPECT_EQ(AlternativeServiceName(QString::fromUtf8(c.name)), QString::fromUtf8(c.next)) << c.name;
}

TEST_F(ListenerTest, APortInUseIsLoggedAndTheOtherListenerRuns)
{
    WebServerInterface::Stop();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, quint16(mHTTP)));
    WebServerInterface::StartWithHTTP(mHTTP, mHTTPS);
    XErrorHandler::Flush();
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.contains(QVFormat("Starting web server on ports %d and %d", mHTTP, mHTTPS)));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(QVFormat("Web server failed to start listing on port %d with error ", mHTTP));
    }));
    EXPECT_EQ(WebServerInterface::ServicePortForSSL(false), mHTTP);
    Client secure(mHTTPS);
    ASSERT_TRUE(secure.WaitClosed());
    EXPECT_TRUE(secure.EverConnected()) << "the secure listener still runs";
    squatter.close();
    Client plain(mHTTP);
    ASSERT_TRUE(plain.WaitClosed());
    EXPECT_FALSE(plain.EverConnected()) << "a failed listener is not retried";
}

} // namespace
