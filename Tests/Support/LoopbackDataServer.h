// A loopback HTTP server of fixed files, for the code that downloads data: each GET gets the body
// set for its path (200) or a 404 with a short text, and requests are counted by path. Also
// gzip and MD5 made independently of the code under test (zlib and Qt).
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace TestSupport
{

inline QByteArray Gzip(const QByteArray& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

inline QString MD5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

class DataServer
{
public:
    DataServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        });
        mServer.listen(QHostAddress::LocalHost);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/ocr").arg(mServer.serverPort()); }
    void Serve(const QString& path, const QByteArray& body) { mBodies.insert(path, body); }
    void Remove(const QString& path) { mBodies.remove(path); }
    int Requests(const QString& path) const { return mRequests.value(path); }

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray& request = mPartial[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        mPartial.remove(socket);
        ++mRequests[path];
        const bool found = mBodies.contains(path);
        const QByteArray body = found ? mBodies.value(path) : QByteArray("not found");
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QHash<QString, QByteArray> mBodies;
    QHash<QString, int> mRequests;
    QHash<QTcpSocket*, QByteArray> mPartial;
};

} // namespace TestSupport
