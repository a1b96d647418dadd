// The web server benchmark's bare peer: Qt's QTcpServer (with QSslSocket for TLS) on one thread,
// answering every request with the same recorded bytes and keeping the connection, as little as
// a server on this stack can do.
//   BareWebServer PORT RESPONSE-FILE [CERTIFICATE.pem KEY.pem]
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

namespace
{
class Peer final : public QTcpServer
{
public:
    Peer(QByteArray response, std::optional<QSslConfiguration> tls) : mResponse(std::move(response)), mTLS(std::move(tls)) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = mTLS ? new QSslSocket(this) : new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            qsizetype end;
            while ((end = buffer->indexOf("\r\n\r\n")) >= 0)
            {
                buffer->remove(0, end + 4);
                socket->write(mResponse);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        {
            ssl->setSslConfiguration(*mTLS);
            ssl->startServerEncryption();
        }
    }

private:
    QByteArray mResponse;
    std::optional<QSslConfiguration> mTLS;
};

QByteArray ReadAll(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 5)
        return 2;
    std::optional<QSslConfiguration> tls;
    if (argc == 5)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(ReadAll(argv[3])));
        configuration.setPrivateKey(QSslKey(ReadAll(argv[4]), QSsl::Ec));
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls = configuration;
    }
    Peer peer(ReadAll(argv[2]), tls);
    if (!peer.listen(QHostAddress::Any, quint16(QByteArray(argv[1]).toInt())))
        return 1;
    return app.exec();
}
