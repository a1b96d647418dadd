// A loopback HTTP server of fixed files, for the code that downloads data: each GET gets the body
// set for its path (200) or a 404 with a short text, and requests are counted by path. For the
// code that posts to a service, a request's body (by its Content-Length) and headers are kept, a
// path may answer with a status and headers of the test's choice, and a held path answers only
// when the test releases it. Also gzip and MD5 made independently of the code under test (zlib
// and Qt).
#pragma once

#include <zlib.h>

#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QPointer>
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
    // One request as the server read it. Header names are lower-cased.
    struct Received
    {
        QByteArray method;
        QString path;
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    DataServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        });
        mServer.listen(QHostAddress::LocalHost);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/ocr").arg(mServer.serverPort()); }
    // "http://127.0.0.1:<port>", without a path.
    QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    void Serve(const QString& path, const QByteArray& body) { mBodies.insert(path, body); }
    // Answers `path` with this status line ("302 Found") and extra header lines ("Location: /x").
    void Serve(const QString& path, const QByteArray& status, const QByteArray& body, const QByteArray& headers)
    {
        mBodies.insert(path, body);
        mStatuses.insert(path, status);
        mHeaders.insert(path, headers);
    }
    void Remove(const QString& path) { mBodies.remove(path); }
    int Requests(const QString& path) const { return mRequests.value(path); }
    const std::vector<Received>& Requested() const { return mReceived; }
    // Requests for `path` are read but answered only by Release.
    void Hold(const QString& path) { mHeld.insert(path, {}); }
    void Release(const QString& path)
    {
        const QList<QPointer<QTcpSocket>> waiting = mHeld.take(path);
        for (const QPointer<QTcpSocket>& socket : waiting)
            if (socket)
                Reply(socket, path);
    }

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray& request = mPartial[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Received received;
        const QList<QByteArray> lines = request.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        received.method = first.value(0);
        received.path = QString::fromLatin1(first.value(1));
        for (qsizetype i = 1; i < lines.size(); ++i)
        {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                received.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = received.headers.value("content-length", "0").toLongLong();
        if (request.size() - (end + 4) < length)
            return;
        received.body = request.mid(end + 4, length);
        mPartial.remove(socket);
        const QString path = received.path;
        ++mRequests[path];
        mReceived.push_back(std::move(received));
        if (mHeld.contains(path))
        {
            mHeld[path].append(QPointer<QTcpSocket>(socket));
            return;
        }
        Reply(socket, path);
    }

    void Reply(QTcpSocket* socket, const QString& path)
    {
        const bool found = mBodies.contains(path);
        const QByteArray body = found ? mBodies.value(path) : QByteArray("not found");
        const QByteArray status = mStatuses.value(path, found ? QByteArray("200 OK") : QByteArray("404 Not Found"));
        QByteArray headers = mHeaders.value(path);
        if (!headers.isEmpty() && !headers.endsWith("\r\n"))
            headers += "\r\n";
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + QByteArray("Content-Length: ") +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QHash<QString, QByteArray> mBodies;
    QHash<QString, QByteArray> mStatuses;
    QHash<QString, QByteArray> mHeaders;
    QHash<QString, int> mRequests;
    QHash<QTcpSocket*, QByteArray> mPartial;
    QHash<QString, QList<QPointer<QTcpSocket>>> mHeld;
    std::vector<Received> mReceived;
};

} // namespace TestSupport
