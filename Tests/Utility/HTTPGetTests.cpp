#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include "LoopbackCertificate.h"
#include "TestSupport.h"
#include "Utility/Network/HTTPGet.h"

using TestSupport::ScopedTestClock;

namespace
{
// The main loop as the engine runs it: deferred deletions included (they close connections).
bool RunMainLoopUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    return TestSupport::RunMainLoopUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return predicate();
        },
        timeoutSeconds);
}

// A loopback server that answers every request with `response` and, unless `close` is off,
// closes the connection after it (off: the transfer stalls after what was sent).
class LoopbackServer
{
public:
    LoopbackServer(QByteArray response, bool close) : mResponse(std::move(response)), mClose(close)
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
            {
                mSocket = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    mRequest += socket->readAll();
                    if (!mRequest.contains("\r\n\r\n") || mAnswered)
                        return;
                    mAnswered = true;
                    socket->write(mResponse);
                    socket->flush();
                    if (mClose)
                        socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { mDisconnected = true; });
            }
        });
        mServer.listen(QHostAddress::LocalHost);
    }

    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/file").arg(mServer.serverPort())); }
    void Send(const QByteArray& more)
    {
        mSocket->write(more);
        mSocket->flush();
    }
    bool Disconnected() const { return mDisconnected; }

private:
    QTcpServer mServer;
    QByteArray mResponse;
    bool mClose;
    QTcpSocket* mSocket = nullptr;
    QByteArray mRequest;
    bool mAnswered = false;
    bool mDisconnected = false;
};

struct Outcome
{
    int finished = 0;
    int failed = 0;
    QByteArray body;
    int status = 0;
    HTTPGetError error;
    long lastReceived = 0;
    long lastTotal = 0;
    int progressCalls = 0;
    int Outcomes() const { return finished + failed; }
};

class Receiver : public HTTPGetReceiver
{
public:
    void HTTPGetProgress(long received, long total) override
    {
        outcome.lastReceived = received;
        outcome.lastTotal = total;
        ++outcome.progressCalls;
    }
    void HTTPGetFinished(const QByteArray& body, int httpStatus) override
    {
        ++outcome.finished;
        outcome.body = body;
        outcome.status = httpStatus;
    }
    void HTTPGetFailed(const HTTPGetError& error) override
    {
        ++outcome.failed;
        outcome.error = error;
    }
    Outcome outcome;
};

class Delegate : public HTTPGetReceiverProtocol
{
public:
    void HTTPGetFinishedWithData(const QByteArray& body, int httpStatus) override
    {
        ++outcome.finished;
        outcome.body = body;
        outcome.status = httpStatus;
    }
    void HTTPGetFailedWithError(const HTTPGetError& error) override
    {
        ++outcome.failed;
        outcome.error = error;
    }
    Outcome outcome;
};

QByteArray Response(const char* statusLine, const QByteArray& body)
{
    return QByteArray(statusLine) + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

TEST(HTTPGet, ReportsTheBodyWithItsStatusAndErrorStatusesAsFailures)
{
    struct Case
    {
        const char* statusLine;
        QByteArray body;
        bool fails;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 OK", "hello world", false, 200},
        {"HTTP/1.1 404 Not Found", "no such page", true, 404},
        {"HTTP/1.1 500 Internal Server Error", "broken", true, 500},
    };
    for (const Case& c : cases)
    {
        LoopbackServer server(Response(c.statusLine, c.body), true);
        Receiver receiver;
        auto get = HTTPGet::connectionWithURL(server.Url(), &receiver);
        ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.Outcomes() > 0; }, 10)) << c.statusLine;
        EXPECT_EQ(receiver.outcome.Outcomes(), 1);
        if (c.fails)
        {
            EXPECT_EQ(receiver.outcome.failed, 1);
            EXPECT_EQ(receiver.outcome.error.httpStatus, c.status);
            EXPECT_EQ(receiver.outcome.error.code, c.status);
            EXPECT_EQ(receiver.outcome.error.body, c.body) << "the error keeps what the server said";
        }
        else
        {
            EXPECT_EQ(receiver.outcome.finished, 1);
            EXPECT_EQ(receiver.outcome.status, c.status);
            EXPECT_EQ(receiver.outcome.body, c.body);
            EXPECT_EQ(receiver.outcome.lastReceived, long(c.body.size()));
            EXPECT_EQ(receiver.outcome.lastTotal, long(c.body.size()));
        }
    }
}

TEST(HTTPGet, NetworkFailuresReachTheDelegateAndAGoneDelegateHearsNothing)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    auto delegate = std::make_shared<Delegate>();
    auto get = HTTPGet::connectionWithURL(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)),
                                          std::weak_ptr<HTTPGetReceiverProtocol>(delegate));
    ASSERT_TRUE(RunMainLoopUntil([&] { return delegate->outcome.Outcomes() > 0; }, 10));
    EXPECT_EQ(delegate->outcome.failed, 1);
    EXPECT_EQ(delegate->outcome.error.httpStatus, 0);
    EXPECT_FALSE(delegate->outcome.error.localizedDescription.isEmpty());

    LoopbackServer server(Response("HTTP/1.1 200 OK", "late"), true);
    auto gone = std::make_shared<Delegate>();
    auto second = HTTPGet::connectionWithURL(server.Url(), std::weak_ptr<HTTPGetReceiverProtocol>(gone));
    gone.reset(); // deallocated during the transfer: nothing may be called on it
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Disconnected(); }, 10));
}

TEST(HTTPGet, AbortSilencesTheFetch)
{
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", false);
    Receiver receiver;
    auto get = HTTPGet::connectionWithURL(server.Url(), &receiver);
    ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.progressCalls > 0; }, 10));
    get->abort();
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Disconnected(); }, 10)) << "abort cancels the transfer";
    EXPECT_EQ(receiver.outcome.Outcomes(), 0);
}

TEST(HTTPGet, InactivityTimesOutAfter180SecondsButTricklingDataDoesNot)
{
    ScopedTestClock clock;
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", false);
    Receiver receiver;
    auto get = HTTPGet::connectionWithURL(server.Url(), &receiver);
    ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.progressCalls > 0; }, 10));

    for (int i = 0; i < 3; ++i)
    {
        clock.Advance(179);
        const int calls = receiver.outcome.progressCalls;
        server.Send("d");
        ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.progressCalls > calls; }, 10));
    }
    EXPECT_EQ(receiver.outcome.Outcomes(), 0) << "a trickling download never times out";

    clock.Advance(179.9);
    EXPECT_EQ(receiver.outcome.Outcomes(), 0);
    clock.Advance(0.2);
    EXPECT_EQ(receiver.outcome.failed, 1);
    EXPECT_EQ(receiver.outcome.error.domain, QStringLiteral("HTTPGet"));
    EXPECT_EQ(receiver.outcome.error.code, kHTTPGetTimeoutErrorCode);
    EXPECT_EQ(receiver.outcome.error.localizedDescription, QStringLiteral("Timeout error"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Disconnected(); }, 10)) << "the task is cancelled";
    clock.Advance(400);
    EXPECT_EQ(receiver.outcome.Outcomes(), 1) << "reported once";
}

namespace
{
// Answers each connection by what its request holds and keeps every request it received:
// "/login" wants Basic credentials (a 401 challenge without them); "/cookie" sets a cookie.
class RecordingServer
{
public:
    RecordingServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        });
        mServer.listen(QHostAddress::LocalHost);
    }
    QUrl Url(const QString& path, const QString& userInfo = QString()) const
    {
        QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(mServer.serverPort()).arg(path));
        url.setUserInfo(userInfo);
        return url;
    }
    const QList<QByteArray>& Requests() const { return mRequests; }

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray& request = mPending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        mRequests << request;
        QByteArray head = "HTTP/1.1 200 OK\r\n";
        QByteArray body = "open";
        if (request.startsWith("GET /login") && !request.contains("Authorization: Basic"))
        {
            head = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n";
            body = "who are you";
        }
        else if (request.startsWith("GET /login"))
            body = "welcome";
        else if (request.startsWith("GET /cookie"))
            head += "Set-Cookie: session=s3cr3t; Path=/\r\n";
        mPending.remove(socket);
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QHash<QTcpSocket*, QByteArray> mPending;
    QList<QByteArray> mRequests;
};

Outcome Fetch(const QUrl& url)
{
    Receiver receiver;
    auto get = HTTPGet::connectionWithURL(url, &receiver);
    EXPECT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.Outcomes() > 0; }, 10)) << url.toString().toStdString();
    return receiver.outcome;
}
} // namespace

// Every fetch is a session of its own as far as the server can tell: a cookie or a password
// that one fetch met is never sent by a later one.
TEST(HTTPGet, FetchesShareNoCookiesOrCredentials)
{
    RecordingServer server;
    EXPECT_EQ(Fetch(server.Url(QStringLiteral("/cookie"))).body, QByteArray("open"));

    const Outcome login = Fetch(server.Url(QStringLiteral("/login"), QStringLiteral("user:pass word")));
    EXPECT_EQ(login.finished, 1);
    EXPECT_EQ(login.body, QByteArray("welcome")) << "the URL's credentials answer the challenge";

    const qsizetype before = server.Requests().size();
    const Outcome again = Fetch(server.Url(QStringLiteral("/login")));
    EXPECT_EQ(again.failed, 1);
    EXPECT_EQ(again.error.httpStatus, 401) << "the earlier fetch's password is not offered";
    EXPECT_EQ(again.error.body, QByteArray("who are you"));
    ASSERT_GT(server.Requests().size(), before);
    for (qsizetype i = before; i < server.Requests().size(); ++i)
    {
        EXPECT_FALSE(server.Requests()[i].contains("Cookie:")) << server.Requests()[i].constData();
        EXPECT_FALSE(server.Requests()[i].contains("Authorization:")) << server.Requests()[i].constData();
    }
}

// A body far larger than one network read arrives whole, whether its length is announced or
// only the end of the connection marks it.
TEST(HTTPGet, LargeBodiesArriveWholeWithAndWithoutALength)
{
    QByteArray body(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 23);
    for (const bool announced : {true, false})
    {
        LoopbackServer server(QByteArray("HTTP/1.1 200 OK\r\n") +
                                  (announced ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                                             : QByteArray()) +
                                  "Connection: close\r\n\r\n" + body,
                              true);
        const Outcome outcome = Fetch(server.Url());
        EXPECT_EQ(outcome.finished, 1) << announced;
        EXPECT_TRUE(outcome.body == body) << announced << " received " << outcome.body.size();
        EXPECT_EQ(outcome.lastReceived, long(body.size())) << announced;
    }
}

namespace
{
// The hostile server of the fixtures, a process of its own on loopback.
class HostileHTTPServer
{
public:
    HostileHTTPServer()
    {
        mProcess.start(QStringLiteral("python3"), {TestSupport::Fixture(QStringLiteral("Network/hostile_server.py"))});
        if (RunMainLoopUntil([this] { return mProcess.canReadLine(); }, 20))
            mPort = mProcess.readLine().trimmed().toInt();
    }
    ~HostileHTTPServer()
    {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    bool Ready() const { return mPort > 0; }
    QUrl Url(const char* path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(mPort).arg(QLatin1String(path))); }

private:
    QProcess mProcess;
    int mPort = 0;
};
} // namespace

// A body past the fetch's maximum fails the transfer as soon as that is known: from the announced
// length before any of the body, else from the bytes read. Without the bound an endless body
// never completes and a huge one is gathered whole.
TEST(HTTPGet, ABodyPastTheMaximumSizeFailsTheTransferAtOnce)
{
    HostileHTTPServer server;
    ASSERT_TRUE(server.Ready());
    constexpr long long kMaximum = 256 * 1024;
    for (const char* path : {"/endless", "/huge-length"})
    {
        SCOPED_TRACE(path);
        Receiver receiver;
        HTTPGetLimits limits;
        limits.maximumSize = kMaximum;
        auto get = HTTPGet::connectionWithURL(server.Url(path), &receiver, limits);
        ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.Outcomes() > 0; }, 30));
        EXPECT_EQ(receiver.outcome.failed, 1);
        EXPECT_EQ(receiver.outcome.error.domain, QStringLiteral("HTTPGet"));
        EXPECT_EQ(receiver.outcome.error.code, kHTTPGetTooLargeErrorCode);
        EXPECT_TRUE(receiver.outcome.error.localizedDescription.contains(QStringLiteral("262144 bytes")))
            << receiver.outcome.error.localizedDescription.toStdString();
        EXPECT_LE(receiver.outcome.lastReceived, kMaximum) << "nothing past the bound is kept";
        if (std::string(path) == "/huge-length")
        {
            EXPECT_EQ(receiver.outcome.progressCalls, 0) << "the announced length alone fails it";
        }
    }
}

// A deadline ends the whole transfer, however steadily its data keeps arriving.
TEST(HTTPGet, ADeadlineEndsATransferThatKeepsTrickling)
{
    ScopedTestClock clock;
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", false);
    Receiver receiver;
    HTTPGetLimits limits;
    limits.deadline = 20;
    auto get = HTTPGet::connectionWithURL(server.Url(), &receiver, limits);
    ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.progressCalls > 0; }, 10));
    for (int i = 0; i < 3; ++i)
    {
        clock.Advance(6);
        const int calls = receiver.outcome.progressCalls;
        server.Send("d");
        ASSERT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.progressCalls > calls; }, 10));
    }
    EXPECT_EQ(receiver.outcome.Outcomes(), 0);
    clock.Advance(2.1);
    EXPECT_EQ(receiver.outcome.failed, 1);
    EXPECT_EQ(receiver.outcome.error.code, kHTTPGetTimeoutErrorCode);
    ASSERT_TRUE(RunMainLoopUntil([&] { return server.Disconnected(); }, 10)) << "the transfer is cancelled";
    clock.Advance(400);
    EXPECT_EQ(receiver.outcome.Outcomes(), 1) << "reported once";
}

namespace
{
// A loopback HTTPS server with the certificate of MakeLoopbackCertificate, as a self-hosted
// update feed has; every request is answered 200 with "served".
class SecureLoopbackServer
{
public:
    explicit SecureLoopbackServer(const QString& folder) : mFolder(folder)
    {
        mMade = TestSupport::MakeLoopbackCertificate(folder);
        if (!mMade)
            return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(QSslCertificate::fromPath(folder + QStringLiteral("/server.pem")));
        QFile key(folder + QStringLiteral("/server.key"));
        mMade = key.open(QIODevice::ReadOnly);
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        mServer.setSslConfiguration(configuration);
        QObject::connect(&mServer, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(mServer.nextPendingConnection()))
                QObject::connect(socket, &QSslSocket::readyRead, socket, [socket] {
                    if (socket->readAll().contains("\r\n\r\n"))
                        socket->write(Response("HTTP/1.1 200 OK", "served"));
                });
        });
        mMade = mMade && mServer.listen(QHostAddress::LocalHost);
    }

    bool Made() const { return mMade; }
    QString Authority() const { return mFolder + QStringLiteral("/authority.pem"); }
    QUrl Url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/feed").arg(mServer.serverPort())); }

private:
    QString mFolder;
    QSslServer mServer;
    bool mMade = false;
};
} // namespace

TEST(HTTPGet, AnHTTPSServerIsTrustedThroughTheSystemsAuthoritySettingsOrAGivenFile)
{
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/feed");
    ASSERT_TRUE(QDir().mkpath(folder));
    SecureLoopbackServer server(folder);
    ASSERT_TRUE(server.Made());
    const QString authorities = folder + QStringLiteral("/authorities");
    ASSERT_TRUE(QDir().mkpath(authorities));
    ASSERT_TRUE(QFile::copy(server.Authority(), authorities + QStringLiteral("/feed.pem")));
    const struct
    {
        const char* name;
        const char* variable;
        QString value;
        QString file;
        bool served;
    } cases[] = {
        {"nothing names the authority", nullptr, QString(), QString(), false},
        {"SSL_CERT_FILE", "SSL_CERT_FILE", server.Authority(), QString(), true},
        {"SSL_CERT_DIR", "SSL_CERT_DIR", QStringLiteral("/nonexistent:") + authorities, QString(), true},
        {"the given file", nullptr, QString(), server.Authority(), true},
        {"a given file that holds none", nullptr, QString(), folder + QStringLiteral("/server.ext"), false},
    };
    // The system's own settings, if any, stand aside while the test names its own.
    const QByteArray certFile = qgetenv("SSL_CERT_FILE"), certFolders = qgetenv("SSL_CERT_DIR");
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
    const auto restore = qScopeGuard([&] {
        for (const auto& [name, value] : {std::pair{"SSL_CERT_FILE", certFile}, std::pair{"SSL_CERT_DIR", certFolders}})
            if (!value.isEmpty())
                qputenv(name, value);
    });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.variable)
            qputenv(c.variable, c.value.toLocal8Bit());
        Receiver receiver;
        HTTPGetLimits limits;
        limits.authorityFile = c.file;
        const std::shared_ptr<HTTPGet> get = HTTPGet::connectionWithURL(server.Url(), &receiver, limits);
        EXPECT_TRUE(RunMainLoopUntil([&] { return receiver.outcome.Outcomes() == 1; }, 20));
        if (c.variable)
            qunsetenv(c.variable);
        EXPECT_EQ(receiver.outcome.finished, c.served ? 1 : 0) << receiver.outcome.error.localizedDescription.toStdString();
        if (c.served)
        {
            EXPECT_EQ(receiver.outcome.body, QByteArray("served"));
        }
    }
}
