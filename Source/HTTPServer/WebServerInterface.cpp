#include "HTTPServer/WebServerInterface.h"

#include <sys/socket.h>
#include <cerrno>
#include <unistd.h>

#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include "HTTPServer/WebServerHandler.h"
#include "HTTPServer/WebServerIdentity.h"
#include "MFramework/WebServerPassword.h"
#include "HTTPServer/WebServicePublisher.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Platform/Workspace.h"
#include "Utility/Network/WebRequestFramer.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// What the connection is doing, named by the tag its operation carries.
enum Tag : int
{
    kReadHeader = 1,
    kReadBody = 2,
    kWriteThenRead = 3,
    kWriteThenClose = 4,
    // The response has gone out and our side is shut: what the peer still sends is read and
    // dropped until it closes, so unread bytes never turn our close into a reset that could
    // destroy the response before the peer has read it.
    kDraining = 5,
};

class Listener final : public QTcpServer
{
public:
    explicit Listener(std::function<void(qintptr)> accept) : mAccept(std::move(accept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { mAccept(descriptor); }

private:
    std::function<void(qintptr)> mAccept;
};

struct Connection
{
    QPointer<QTcpSocket> socket;
    bool secure = false;
    // Where it comes from, and its place in the order of accepting (the oldest first).
    QHostAddress peer;
    uint64_t serial = 0;
    // Whether the header in hand has begun: from its first byte it has kHeaderTimeout to end.
    bool headerStarted = false;
    Tag tag = kReadHeader;
    // Bytes read and not yet framed: past the header's empty line they belong to the body or to
    // the next request.
    WebRequestFramer framer{WebServerInterface::kMaxHeaderBytes};
    // The header whose body is being read; it belongs to this connection only.
    std::optional<QByteArray> requestData;
    std::unique_ptr<Platform::ClockTimer> deadline;
    // When the operation in hand times out (event time). The timer is not restarted for every
    // operation: when it fires before this, it is armed again for what is left.
    double deadlineAt = 0;
    // Set when the handler is running for this connection, so a nested event loop inside it does
    // not frame the same bytes twice.
    bool busy = false;
    // Set while Write hands a response on, so that a signal raised on the way does not start the
    // next read under it.
    bool writing = false;
    bool removed = false;
    // Why the connection ends when it is not the peer's doing and not ours (a time-out).
    QString error;
    bool closedByUs = false;
};

class Server
{
public:
    void Start(int httpPort, int httpsPort)
    {
        StopServer();
        mHTTPPort = httpPort;
        mHTTPSPort = httpsPort;
        // One group per start; a listener that fails below leaves it published.
        const QString computer = Platform::ComputerName().isEmpty() ? QStringLiteral("Unknown Mac") : Platform::ComputerName();
        std::vector<WebService> services{{QStringLiteral("_http._tcp"), QStringLiteral("Quavrel on ") + computer, httpPort}};
        // Unnamed services take the computer's name: DNS-SD names every service.
        if (WebServerPassword::iPhoneAccessEnabled())
        {
            services.push_back({QStringLiteral("_quavreliphone._tcp"), computer, httpPort});
            services.push_back({QStringLiteral("_qviphone._tcp"), computer, httpPort});
        }
        if (WebServerPassword::ReceiveClipboardAccessEnabled())
        {
            services.push_back({QStringLiteral("_qvclipboards._tcp"), computer, httpPort});
            services.push_back({QStringLiteral("_qvclipboardss._tcp"), computer, httpsPort});
        }
        WebServicePublisher::Current().Publish(services);
        mPublished = true;
        QVLog("always", "Starting web server on ports %d and %d", httpPort, httpsPort);
        mPlain = std::make_unique<Listener>([this](qintptr descriptor) { Accept(descriptor, false); });
        if (!mPlain->listen(QHostAddress::Any, quint16(httpPort)))
        {
            QVLog("always", "Web server failed to start listing on port %d with error %@", httpPort,
                  mPlain->errorString());
            mPlain.reset();
        }
        mTLS = std::make_unique<Listener>([this](qintptr descriptor) { Accept(descriptor, true); });
        if (!mTLS->listen(QHostAddress::Any, quint16(httpsPort)))
        {
            QVLog("always", "Web server failed to start listing securely on port %d with error %@", httpsPort,
                  mTLS->errorString());
            mTLS.reset();
        }
    }

    void Stop()
    {
        QVLog("always", "Stopping web server");
        StopServer();
    }

    void StopServer()
    {
        if (mPublished)
            WebServicePublisher::Current().Withdraw();
        mPublished = false;
        mPlain.reset();
        mTLS.reset();
        // Closing removes connections from the map, so close from a copy.
        std::vector<std::shared_ptr<Connection>> open;
        for (const auto& [socket, connection] : mConnections)
            open.push_back(connection);
        for (const auto& connection : open)
            Close(*connection, true);
        mConnections.clear();
        mHTTPPort = 0;
        mHTTPSPort = 0;
    }

    int Port(bool secure) const { return secure ? mHTTPSPort : mHTTPPort; }
    bool IsOurName(const QString& name) const
    {
        return mPublished && WebServicePublisher::Current().RegisteredNames().contains(name);
    }
    size_t ConnectionCount() const { return mConnections.size(); }
    void SetPorts(int httpPort, int httpsPort)
    {
        mHTTPPort = httpPort;
        mHTTPSPort = httpsPort;
    }

private:
    // A connection with no request in hand: idle between requests, in the middle of a header or
    // of the TLS handshake. Closing it loses nobody's answer.
    static bool WaitingForHeader(const Connection& c)
    {
        return !c.removed && c.tag == kReadHeader && !c.busy && !c.writing;
    }

    // The oldest connection waiting for a header, of `peer` when given.
    std::shared_ptr<Connection> OldestWaiting(const QHostAddress* peer) const
    {
        std::shared_ptr<Connection> oldest;
        for (const auto& [socket, connection] : mConnections)
            if (WaitingForHeader(*connection) && (!peer || connection->peer == *peer) &&
                (!oldest || connection->serial < oldest->serial))
                oldest = connection;
        return oldest;
    }

    // Makes a place for a new connection from `peer`: no peer holds more than its share, and
    // when every place is taken the oldest connection still waiting for a header gives up its
    // own, so that slow or silent peers cannot hold the server shut. False when there is none
    // to give.
    bool MakeRoomFor(const QHostAddress& peer)
    {
        size_t fromPeer = 0;
        for (const auto& [socket, connection] : mConnections)
            fromPeer += connection->peer == peer ? 1 : 0;
        std::shared_ptr<Connection> evicted;
        if (fromPeer >= WebServerInterface::kMaxConnectionsPerPeer)
            evicted = OldestWaiting(&peer);
        else if (mConnections.size() >= WebServerInterface::kMaxConnections)
            evicted = OldestWaiting(nullptr);
        else
            return true;
        if (!evicted)
            return false;
        Close(*evicted, true);
        return true;
    }

    void Refused()
    {
        const double now = Platform::Clock::Get().EventTime();
        if (now - mLastRefusalLog >= 60)
        {
            mLastRefusalLog = now;
            QVLog("always", "Web server closed a new connection: %d connections are open",
                  int(mConnections.size()));
        }
    }

    void Accept(qintptr descriptor, bool secure)
    {
        // The peer is known before a socket is made for it.
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        QHostAddress peer;
        if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &length) == 0)
            peer.setAddress(reinterpret_cast<const sockaddr*>(&address));
        // An IPv4 peer on the dual-stack listener is the same peer however it is written.
        bool isIPv4 = false;
        if (const quint32 v4 = peer.toIPv4Address(&isIPv4); isIPv4)
            peer = QHostAddress(v4);
        if (!MakeRoomFor(peer))
        {
            ::close(int(descriptor));
            Refused();
            return;
        }
        std::optional<QSslConfiguration> tls;
        if (secure)
        {
            tls = WebServerIdentity::Configuration();
            // Until the identity can be had the connection closes without a byte, and the next
            // connection asks again.
            if (!tls)
            {
                ::close(int(descriptor));
                return;
            }
        }
        QTcpSocket* socket = secure ? new QSslSocket : new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor))
        {
            ::close(int(descriptor));
            delete socket;
            return;
        }
        // Qt buffers no more than one header for us; a peer that sends faster than we frame
        // waits in its own send buffer.
        socket->setReadBufferSize(WebServerInterface::kMaxHeaderBytes + 4);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connection->secure = secure;
        connection->peer = peer;
        connection->serial = ++mLastSerial;
        std::weak_ptr<Connection> weak = connection;
        connection->deadline = Platform::Clock::Get().CreateMainTimer([this, weak] {
            const auto c = weak.lock();
            if (!c)
                return;
            // A microsecond's grace absorbs the rounding of the sums of seconds.
            const double left = c->deadlineAt - Platform::Clock::Get().EventTime();
            if (left > 1e-6)
            {
                c->deadline->Arm(left, -1);
                return;
            }
            TimedOut(c);
        });
        mConnections.emplace(socket, connection);

        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, weak] {
            if (const auto c = weak.lock())
                Pump(c);
        });
        const auto written = [this, weak] {
            if (const auto c = weak.lock())
                MaybeWritten(c);
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, written);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, weak] {
            if (const auto c = weak.lock())
                Removed(c);
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, weak](QAbstractSocket::SocketError) {
            const auto c = weak.lock();
            if (!c || !c->socket)
                return;
            if (c->error.isEmpty())
                c->error = c->socket->errorString();
            if (c->socket->state() == QAbstractSocket::UnconnectedState)
                Removed(c);
        });
        // The handshake counts against the first read's time.
        Arm(*connection);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        {
            QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, ssl, written);
            QObject::connect(ssl, &QSslSocket::sslErrors, ssl, [this, weak](const QList<QSslError>& errors) {
                const auto c = weak.lock();
                if (c && !errors.isEmpty() && c->error.isEmpty())
                    c->error = errors.first().errorString();
            });
            ssl->setSslConfiguration(*tls);
            ssl->startServerEncryption();
        }
    }

    // Starts the time of an operation: a clock reading per request rather than a timer's restart.
    static void Arm(Connection& connection)
    {
        connection.headerStarted = false;
        connection.deadlineAt = Platform::Clock::Get().EventTime() + WebServerInterface::kOperationTimeout;
        if (!connection.deadline->IsArmed())
            connection.deadline->Arm(WebServerInterface::kOperationTimeout, -1);
    }

    // A header's first byte is in: the whole header must follow within kHeaderTimeout, however
    // slowly its bytes trickle in.
    static void HeaderStarted(Connection& connection)
    {
        connection.headerStarted = true;
        const double due = Platform::Clock::Get().EventTime() + WebServerInterface::kHeaderTimeout;
        if (due < connection.deadlineAt)
        {
            connection.deadlineAt = due;
            connection.deadline->Arm(WebServerInterface::kHeaderTimeout, -1);
        }
    }

    // Moves bytes from the socket to the connection's framer, never more than the frame in hand
    // may need, and completes the read in hand when its frame is whole.
    void Pump(const std::shared_ptr<Connection>& c)
    {
        while (!c->removed && !c->busy && c->socket)
        {
            QTcpSocket& socket = *c->socket;
            if (c->tag == kDraining)
            {
                socket.readAll();
                return;
            }
            if (c->tag != kReadHeader && c->tag != kReadBody)
                return; // writing: the next read starts when the response has gone out
            if (std::optional<WebRequestFramer::Frame> frame = c->framer.Take())
            {
                // A header block without its empty line within the bound goes to the handler as
                // it is: it answers 400 and asks for the close.
                if (frame->isBody)
                    BodyRead(c, frame->bytes);
                else
                    HeaderRead(c, frame->bytes);
                continue;
            }
            // Bytes of the next request already framed count from when it began to be read.
            if (c->tag == kReadHeader && !c->headerStarted && c->framer.Buffered() > 0)
                HeaderStarted(*c);
            const QByteArray more = socket.read(c->framer.Room());
            if (more.isEmpty())
                return;
            if (c->tag == kReadHeader && !c->headerStarted)
                HeaderStarted(*c);
            c->framer.Append(more);
        }
    }

    void HeaderRead(const std::shared_ptr<Connection>& c, const QByteArray& header)
    {
        bool close = false;
        uint32_t contentLength = 0;
        c->busy = true;
        const QByteArray response =
            WebServerHandler::HandleRequest(c->secure, header, std::nullopt, close, contentLength);
        c->busy = false;
        if (c->removed)
            return;
        if (contentLength != 0)
        {
            c->requestData = header;
            c->framer.ExpectBody(contentLength);
            c->tag = kReadBody;
            Arm(*c);
            // A client that asked waits for this before it sends the body (curl does so for a
            // body over 1 MiB, for a second). A refused request skips it: its final status goes out at once.
            if (WebServerHandler::ExpectsContinue(header))
                c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            return;
        }
        Write(c, response, close);
    }

    void BodyRead(const std::shared_ptr<Connection>& c, const QByteArray& body)
    {
        QVAssertMessage(c->requestData.has_value(), "i_requestData");
        if (!c->requestData)
        {
            Close(*c, true);
            return;
        }
        bool close = false;
        uint32_t contentLength = 0;
        c->busy = true;
        const QByteArray response = WebServerHandler::HandleRequest(c->secure, *c->requestData, body, close, contentLength);
        c->busy = false;
        if (c->removed)
            return;
        Write(c, response, close);
    }

    // Called from Pump's loop (through HeaderRead or BodyRead), which goes on with the next
    // request of the connection once the tag says reading again.
    void Write(const std::shared_ptr<Connection>& c, const QByteArray& response, bool close)
    {
        if (auto* ssl = qobject_cast<QSslSocket*>(c->socket.data()))
        {
            c->tag = close ? kWriteThenClose : kWriteThenRead;
            Arm(*c);
            // Encrypted and handed on now rather than from a queued call; what the kernel does
            // not take yet goes out from the event loop as before.
            c->writing = true;
            ssl->write(response);
            ssl->flush();
            c->writing = false;
            if (c->removed || !c->socket)
                return;
            if (!close && ssl->bytesToWrite() == 0 && ssl->encryptedBytesToWrite() == 0)
            {
                c->requestData.reset();
                c->tag = kReadHeader;
                Arm(*c);
                return;
            }
            MaybeWritten(c);
            return;
        }
        const qsizetype sent = SendDirectly(*c->socket, response);
        if (sent == response.size() && !close)
        {
            // All of it is in the kernel's hands: read on at once, as MaybeWritten would.
            c->requestData.reset();
            c->tag = kReadHeader;
            Arm(*c);
            return;
        }
        c->tag = close ? kWriteThenClose : kWriteThenRead;
        Arm(*c);
        if (sent < response.size())
            c->socket->write(sent == 0 ? response : response.mid(sent));
        MaybeWritten(c);
    }

    // Hands the response to the kernel straight away when nothing of ours waits before it: a
    // buffered write would wait for the event loop and switch the socket's write notifier on and
    // off again for every answer. Gives how much went; the rest (all of it on any error, which
    // the socket then reports in its own way) goes through the socket's buffer.
    static qsizetype SendDirectly(QTcpSocket& socket, const QByteArray& bytes)
    {
        if (socket.bytesToWrite() > 0 || socket.state() != QAbstractSocket::ConnectedState)
            return 0;
        const int descriptor = int(socket.socketDescriptor());
        if (descriptor < 0)
            return 0;
        qsizetype sent = 0;
        while (sent < bytes.size())
        {
            const ssize_t n = ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += n;
        }
        return sent;
    }

    void MaybeWritten(const std::shared_ptr<Connection>& c)
    {
        if (c->removed || c->writing || !c->socket || (c->tag != kWriteThenRead && c->tag != kWriteThenClose))
            return;
        QTcpSocket& socket = *c->socket;
        if (socket.bytesToWrite() > 0)
            return;
        if (auto* ssl = qobject_cast<QSslSocket*>(&socket); ssl && ssl->encryptedBytesToWrite() > 0)
            return;
        if (c->tag == kWriteThenRead)
        {
            c->requestData.reset();
            c->tag = kReadHeader;
            Arm(*c);
            // Bytes of the next request may be waiting already: they raise no new signal.
            Pump(c);
            return;
        }
        c->closedByUs = true;
        if (c->secure)
        {
            c->socket->disconnectFromHost();
            return;
        }
        c->tag = kDraining;
        Arm(*c);
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
        Pump(c);
    }

    void TimedOut(const std::shared_ptr<Connection>& c)
    {
        if (c->removed)
            return;
        if (c->tag != kDraining)
            c->error = (c->tag == kWriteThenRead || c->tag == kWriteThenClose) ? QStringLiteral("Write operation timed out")
                                                                               : QStringLiteral("Read operation timed out");
        // Closing from inside the timer's own callback would destroy the timer under it.
        std::weak_ptr<Connection> weak = c;
        QMetaObject::invokeMethod(
            qApp,
            [this, weak] {
                if (const auto later = weak.lock())
                    Close(*later, later->tag == kDraining);
            },
            Qt::QueuedConnection);
    }

    void Close(Connection& c, bool byUs)
    {
        if (c.removed)
            return;
        c.closedByUs = c.closedByUs || byUs;
        if (c.socket)
            c.socket->abort();
        // abort() reports the disconnect only for a connected socket.
        if (!c.removed)
            if (const auto it = mConnections.find(c.socket.data()); it != mConnections.end())
                Removed(it->second);
    }

    void Removed(const std::shared_ptr<Connection>& c)
    {
        if (c->removed)
            return;
        c->removed = true;
        if (!c->closedByUs)
            QVLog("WebServer", "socketDidDisconnect with error %@",
                  c->error.isEmpty() ? QStringLiteral("The remote host closed the connection") : c->error);
        c->deadline->Disarm();
        QTcpSocket* socket = c->socket.data();
        mConnections.erase(socket);
        if (socket)
            socket->deleteLater();
        // The connection (and its timer) may be in the middle of one of its own callbacks.
        QMetaObject::invokeMethod(qApp, [keep = c] {}, Qt::QueuedConnection);
    }

    int mHTTPPort = 0;
    int mHTTPSPort = 0;
    bool mPublished = false;
    std::unique_ptr<Listener> mPlain;
    std::unique_ptr<Listener> mTLS;
    std::map<QTcpSocket*, std::shared_ptr<Connection>> mConnections;
    uint64_t mLastSerial = 0;
    double mLastRefusalLog = -std::numeric_limits<double>::infinity();
};

Server* gServer = nullptr;

Server& Instance()
{
    if (!gServer)
        gServer = new Server; // lives until the process ends
    return *gServer;
}

} // namespace

void WebServerInterface::StartWithHTTP(int httpPort, int httpsPort)
{
    Instance().Start(httpPort, httpsPort);
}

void WebServerInterface::Stop()
{
    if (gServer)
        gServer->Stop();
}

int WebServerInterface::ServicePortForSSL(bool secure)
{
    return gServer ? gServer->Port(secure) : 0;
}

bool WebServerInterface::isOurName(const QString& name)
{
    return gServer && gServer->IsOurName(name);
}

size_t WebServerInterface::ConnectionCountForTesting()
{
    return gServer ? gServer->ConnectionCount() : 0;
}

void WebServerInterface::SetPortsForTesting(int httpPort, int httpsPort)
{
    Instance().SetPorts(httpPort, httpsPort);
}
