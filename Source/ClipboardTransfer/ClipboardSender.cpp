#include "ClipboardTransfer/ClipboardSender.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVUserNotifications.h"
#include "Defines/SoundEffects.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

std::shared_ptr<ClipboardSenderObject> gClipboardSenderObject;

const QString kTryAfterKey = QStringLiteral("tryAfter");
const QString kResolvedNameNotification = QStringLiteral("QV_NetServiceResolvedName");

double Now()
{
    return Platform::Clock::Get().AbsoluteTime();
}

qint64 CountIn(const QVariantMap& retries, const QString& name)
{
    return PlistInteger(retries.value(name)).value_or(0);
}

} // namespace

ClipboardSenderObject::ClipboardSenderObject() = default;

ClipboardSenderObject::~ClipboardSenderObject()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    for (auto& [name, connection] : i_connections)
    {
        if (connection.timeoutID)
            Platform::Clock::Get().Cancel(connection.timeoutID);
        if (connection.socket)
        {
            QObject::disconnect(connection.socket, nullptr, nullptr, nullptr);
            connection.socket->abort();
            connection.socket->deleteLater();
        }
    }
    i_connections.clear();
}

ClipboardSenderAnswer ClipboardSenderObject::ReadAnswer(const QByteArray& start)
{
    ClipboardSenderAnswer answer;
    const QByteArray head = start.left(kMaximumResponseRead);
    const qsizetype lineEnd = head.indexOf('\n');
    if (lineEnd < 0)
        return answer;
    // "HTTP/1.1 404 Not Found": the version, a blank, three digits.
    const QByteArray line = head.left(lineEnd);
    if (!line.startsWith("HTTP/") || line.size() < 12)
        return answer;
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0 || blank + 4 > line.size())
        return answer;
    int status = 0;
    for (qsizetype i = blank + 1; i < blank + 4; ++i)
    {
        if (line[i] < '0' || line[i] > '9')
            return answer;
        status = status * 10 + (line[i] - '0');
    }
    answer.statusLine = true;
    answer.status = status;
    answer.headerEnded = head.indexOf("\r\n\r\n", lineEnd - 1) >= 0 || head.indexOf("\n\n", lineEnd) >= 0;
    return answer;
}

std::optional<double> ClipboardSenderObject::DelayAfterFailures(qint64 failures)
{
    if (failures < 0)
        failures = 0;
    if (failures <= 20)
        return 5.0 * std::pow(1.5, double(failures));
    if (failures <= 48)
        return 21600.0;
    return std::nullopt;
}

std::optional<double> ClipboardSenderObject::tryAt(const QString& name) const
{
    const auto it = i_tryAt.find(name);
    return it == i_tryAt.end() ? std::nullopt : std::optional<double>(it->second);
}

void ClipboardSenderObject::init()
{
    load();
    tryAfter(kStartDelay);
    std::weak_ptr<ClipboardSenderObject> weak = weak_from_this();
    XNotificationCenter::AddCocoaObserver(
        this,
        [weak](const XNotification& n) {
            if (const auto object = weak.lock())
                object->notificationsResolvedName(n);
        },
        kResolvedNameNotification);
}

void ClipboardSenderObject::load()
{
    i_retries = QVPreferences::GetDictionary(QVPreferences::kClipboardRetriesID).value_or(QVariantMap());
    const std::set<QString> senders = XClipboardHistory::AllSenders();
    for (const QString& name : senders)
        if (!i_retries.contains(name))
            i_retries.insert(name, qint64(0));
    for (auto it = i_retries.begin(); it != i_retries.end();)
    {
        // A count that is no number is taken as none: the destination starts again from 0.
        if (!senders.count(it.key()))
            it = i_retries.erase(it);
        else
        {
            if (!PlistInteger(*it))
                *it = qint64(0);
            ++it;
        }
    }
    for (auto it = i_tryAt.begin(); it != i_tryAt.end();)
        it = senders.count(it->first) ? std::next(it) : i_tryAt.erase(it);
}

void ClipboardSenderObject::save() const
{
    QVPreferences::Set(QVPreferences::kClipboardRetriesID, i_retries);
}

void ClipboardSenderObject::send(const QString& name)
{
    if (mKilled || name.isEmpty())
        return;
    i_retries.insert(name, qint64(0));
    i_tryAt.erase(name);
    save();
    tryAfter(0.001);
}

void ClipboardSenderObject::tryAfter(double delay)
{
    if (mKilled)
        return;
    QVLog("ClipboardTransfer", "ClipboardTransfer tryAfter %f", delay);
    PerformCoalesced::Perform<ClipboardSenderObject>(shared_from_this(), kTryAfterKey, delay,
                                                     [](const std::shared_ptr<ClipboardSenderObject>& object) {
                                                         object->tryNext();
                                                     });
}

void ClipboardSenderObject::tryNext()
{
    if (mKilled)
        return;
    QStringList flying;
    for (const auto& [name, connection] : i_connections)
        flying << name;
    QVLog("ClipboardTransfer", "ClipboardTransfer try i_retries %@ i_connections %@", i_retries, flying);
    const double now = Now();
    std::optional<QString> chosen;
    double chosenTime = 0;
    qint64 chosenCount = 0;
    for (auto it = i_retries.cbegin(); it != i_retries.cend(); ++it)
    {
        const QString& name = it.key();
        if (i_connections.count(name))
            continue;
        const double time = tryAt(name).value_or(now);
        const qint64 count = CountIn(i_retries, name);
        QVLog("ClipboardTransfer", "ClipboardTransfer try check %@ with rc %ld", name, long(count));
        if (!chosen || time < chosenTime || (time == chosenTime && count < chosenCount))
        {
            chosen = name;
            chosenTime = time;
            chosenCount = count;
        }
    }
    if (!chosen)
    {
        QVLog("ClipboardTransfer", "ClipboardTransfer nothing to send, hibernating");
        return;
    }
    if (chosenTime > now)
    {
        tryAfter(chosenTime - now);
        return;
    }
    tryName(*chosen);
}

void ClipboardSenderObject::tryName(const QString& name)
{
    if (i_connections.count(name))
    {
        QVAssertFailed("![i_connections objectForKey:name]");
        return;
    }
    const QVariantList sending = XClipboardHistory::GetSending(name);
    if (sending.isEmpty())
    {
        doneWithConnection(name);
        return;
    }
    QVLog("ClipboardTransfer", "ClipboardTransfer ClipboardSenderObject try %@ (%ld clipboards)", name,
          long(sending.size()));
    // The bytes PlistToData would make, with the large flavours left in the history's buffers.
    QVResult<std::vector<QByteArray>> body = XBinaryPropertyList::WritePieces(sending, kSharedFlavourBytes);
    const std::optional<QString> url = ClipboardDestinations::URLForName(name);
    QVLog("ClipboardTransfer", "ClipboardTransfer url %@", url.value_or(QStringLiteral("(null)")));
    if (!body.ok() || !url)
    {
        fail(name);
        return;
    }
    const QUrl parsed(*url);
    const QString host = parsed.host();
    if (!host.endsWith(QLatin1String(".local"), Qt::CaseInsensitive))
    {
        Start(name, *url, std::move(body.value()));
        return;
    }
    // A host in ".local" is found through the daemon; meanwhile the destination counts as in
    // flight, so nothing else starts for it.
    Connection& waiting = i_connections[name];
    waiting.host = host;
    std::weak_ptr<ClipboardSenderObject> weak = weak_from_this();
    std::vector<QByteArray> bytes = std::move(body.value());
    const QString wanted = *url;
    ClipboardDestinations::LookUpHost(host, [weak, name, wanted, bytes](std::optional<QString> address) {
        const auto object = weak.lock();
        if (!object || object->mKilled)
            return;
        const auto it = object->i_connections.find(name);
        // Finished meanwhile (a kill, or a new attempt that took its place).
        if (it == object->i_connections.end() || it->second.socket)
            return;
        if (!address)
        {
            object->fail(name);
            return;
        }
        QUrl target(wanted);
        target.setHost(*address);
        object->i_connections.erase(it);
        object->Start(name, target.toString(), bytes);
    });
}

void ClipboardSenderObject::Start(const QString& name, const QString& url, std::vector<QByteArray> body)
{
    const QUrl target(url);
    const bool secure = target.scheme() == QLatin1String("https");
    QTcpSocket* socket = secure ? new QSslSocket : new QTcpSocket;
    Connection& connection = i_connections[name];
    connection.socket = socket;
    connection.host = target.host();
    QByteArray path = target.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    const QString host = target.host();
    const QByteArray hostName = host.contains(u':') ? '[' + host.toLatin1() + ']' : QUrl::toAce(host);
    const QByteArray hostField = hostName + ':' + QByteArray::number(target.port(secure ? 443 : 80));
    // No cookies, no cache, no redirects followed, no connection kept: each attempt stands on its own.
    qulonglong length = 0;
    for (const QByteArray& piece : body)
        length += qulonglong(piece.size());
    QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: " + hostField +
                      "\r\nContent-Length: " + QByteArray::number(length) +
                      "\r\nContent-Type: application/binary\r\nConnection: close\r\n\r\n";
    connection.headLength = head.size();
    // A small start of the body goes out with the head, in one write; a large one is not
    // copied for that.
    if (!body.empty() && body.front().size() < kSharedFlavourBytes)
    {
        head += body.front();
        body.front() = std::move(head);
    }
    else
        body.insert(body.begin(), std::move(head));
    connection.request = std::move(body);
    std::weak_ptr<ClipboardSenderObject> weak = weak_from_this();
    auto with = [weak, socket](auto member) {
        return [weak, socket, member] {
            if (const auto object = weak.lock())
                (object.get()->*member)(socket);
        };
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, with(&ClipboardSenderObject::TaskReadyRead));
    QObject::connect(socket, &QTcpSocket::disconnected, socket, with(&ClipboardSenderObject::TaskCompleted));
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, with(&ClipboardSenderObject::TaskCompleted));
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [weak, socket](qint64 bytes) {
        if (const auto object = weak.lock())
            object->TaskWritten(socket, bytes);
    });
    const quint16 port = quint16(target.port(secure ? 443 : 80));
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
    {
        QObject::connect(tls, &QSslSocket::sslErrors, tls, with(&ClipboardSenderObject::TaskSslErrors));
        QObject::connect(tls, &QSslSocket::encrypted, tls, with(&ClipboardSenderObject::TaskEncrypted));
        QSslConfiguration configuration = tls->sslConfiguration();
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        tls->setSslConfiguration(configuration);
        tls->connectToHostEncrypted(target.host(), port);
    }
    else
    {
        QObject::connect(socket, &QTcpSocket::connected, socket, with(&ClipboardSenderObject::TaskReady));
        socket->connectToHost(target.host(), port);
    }
    ResetTimeout(name);
}

void ClipboardSenderObject::TaskReady(QTcpSocket* socket)
{
    const auto name = nameOfTask(socket);
    if (!name)
        return;
    Connection& connection = i_connections[*name];
    // Written whole and sent as soon as written; the socket's buffer shares a large body
    // rather than copying it.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (const QByteArray& piece : std::exchange(connection.request, {}))
        if (!piece.isEmpty())
            socket->write(piece);
    ResetTimeout(*name);
}

void ClipboardSenderObject::TaskWritten(QTcpSocket* socket, qint64 bytes)
{
    const auto name = nameOfTask(socket);
    if (!name)
        return;
    Connection& connection = i_connections[*name];
    connection.written += bytes;
    connection.sent = std::max<qint64>(connection.sent, connection.written - connection.headLength);
    ResetTimeout(*name);
}

void ClipboardSenderObject::ResetTimeout(const QString& name)
{
    const auto it = i_connections.find(name);
    if (it == i_connections.end())
        return;
    Platform::Clock& clock = Platform::Clock::Get();
    if (it->second.timeoutID)
        clock.Cancel(it->second.timeoutID);
    std::weak_ptr<ClipboardSenderObject> weak = weak_from_this();
    QTcpSocket* socket = it->second.socket;
    it->second.timeoutID = clock.After(kInactivityTimeout, [weak, socket] {
        const auto object = weak.lock();
        if (!object)
            return;
        const auto name = object->nameOfTask(socket);
        if (!name)
            return;
        object->i_connections[*name].timeoutID = 0;
        QVLog("ClipboardTransfer", "ClipboardTransfer %@ timed out", *name);
        object->fail(*name);
    });
}

std::optional<QString> ClipboardSenderObject::nameOfTask(const QTcpSocket* task) const
{
    for (const auto& [name, connection] : i_connections)
        if (connection.socket && connection.socket == task)
            return name;
    return std::nullopt;
}

void ClipboardSenderObject::TaskReadyRead(QTcpSocket* socket)
{
    const auto name = nameOfTask(socket);
    if (!name)
        return;
    QVLog("ClipboardTransfer", "ClipboardTransfer connection:didReceiveData");
    Connection& connection = i_connections[*name];
    const QByteArray bytes = socket->read(std::max<qint64>(0, kMaximumResponseRead + 1 - connection.read));
    connection.read += bytes.size();
    connection.answer += bytes;
    ResetTimeout(*name);
    const ClipboardSenderAnswer answer = ReadAnswer(connection.answer);
    if (answer.statusLine && !connection.responded)
    {
        connection.responded = true;
        QVLog("ClipboardTransfer", "ClipboardTransfer connection:didReceiveResponse %@", answer.status);
    }
    // An answer came: what the receiver says beyond its header, or beyond 64 KiB, is never read.
    if (answer.headerEnded || connection.read > kMaximumResponseRead)
        success(*name);
}

void ClipboardSenderObject::TaskEncrypted(QTcpSocket* socket)
{
    const auto name = nameOfTask(socket);
    if (!name)
        return;
    auto* tls = qobject_cast<QSslSocket*>(socket);
    const QSslCertificate certificate = tls ? tls->peerCertificate() : QSslCertificate();
    const QByteArray digest = certificate.isNull() ? QByteArray()
                                                   : certificate.digest(QCryptographicHash::Sha256).toHex();
    i_connections[*name].certificateSHA256 = digest;
    const std::optional<QString> pinned = ClipboardDestinations::CertificateSHA256(*name);
    if (pinned && !pinned->isEmpty() && pinned->toLatin1() != digest)
    {
        QVLog("always", "ClipboardTransfer %@ presented another identity (%@, expected %@): not sent", *name,
              QString::fromLatin1(digest), *pinned);
        fail(*name);
        return;
    }
    TaskReady(socket);
}

void ClipboardSenderObject::TaskSslErrors(QTcpSocket* socket)
{
    const auto name = nameOfTask(socket);
    auto* tls = qobject_cast<QSslSocket*>(socket);
    if (!name || !tls)
        return;
    // Receiving engines present identities of their own making, which no authority vouches for:
    // the first one seen is kept and only that one accepted afterwards. The check itself stays
    // on; only a known identity, or the first, gets past it.
    const QSslCertificate certificate = tls->peerCertificate();
    if (certificate.isNull())
        return;
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex();
    const std::optional<QString> pinned = ClipboardDestinations::CertificateSHA256(*name);
    if (!pinned || pinned->isEmpty() || pinned->toLatin1() == digest)
        tls->ignoreSslErrors();
    else
        QVLog("always", "ClipboardTransfer %@ presented another identity (%@, expected %@): not sent", *name,
              QString::fromLatin1(digest), *pinned);
}

void ClipboardSenderObject::TaskCompleted(QTcpSocket* socket)
{
    const auto name = nameOfTask(socket);
    // A receiver that closes the connection after its answer has ended the request normally.
    const bool error = socket->error() != QAbstractSocket::UnknownSocketError &&
                       socket->error() != QAbstractSocket::RemoteHostClosedError;
    QVLog("ClipboardTransfer", "ClipboardTransfer connectionDidFinishLoading %@ didFailWithError %@",
          name.value_or(QStringLiteral("(null)")), error ? socket->errorString() : QStringLiteral("(null)"));
    if (!name)
        return;
    // Any HTTP status is an answer from the receiver, so the clipboards arrived; a connection
    // that ends before one is a failure.
    if (i_connections[*name].responded)
        success(*name);
    else
        fail(*name);
}

void ClipboardSenderObject::success(const QString& name)
{
    const auto it = i_connections.find(name);
    const QByteArray digest = it != i_connections.end() ? it->second.certificateSHA256 : QByteArray();
    if (!QVPreferences::Get(QVPreferences::kSilenceClipboardSoundsID))
        SoundEffects::Play(SoundEffect::SendComplete);
    QVLog("ClipboardTransfer", "ClipboardTransfer success %@", name);
    if (!digest.isEmpty() && !ClipboardDestinations::CertificateSHA256(name))
    {
        ClipboardDestinations::SetCertificateSHA256(name, QString::fromLatin1(digest));
        QVLog("always", "ClipboardTransfer %@ is known by its identity %@ from now on", name,
              QString::fromLatin1(digest));
    }
    doneWithConnection(name);
    XClipboardHistory::SendingSuccess(name);
    QVUserNotifications::Post(kQVUserNotificationInformation, QStringLiteral("SentClipboard"));
    tryNext();
}

void ClipboardSenderObject::fail(const QString& name)
{
    QVLog("ClipboardTransfer", "ClipboardTransferfail %@", name);
    finishConnection(name);
    const qint64 n = CountIn(i_retries, name);
    i_retries.insert(name, n + 1);
    save();
    if (const std::optional<double> delay = DelayAfterFailures(n))
    {
        XClipboardHistory::SendingFailure(name);
        i_tryAt[name] = Now() + *delay;
        tryNext();
        return;
    }
    doneWithConnection(name);
    QVLog("ClipboardTransfer", "SendAbandonded");
    XClipboardHistory::SendingAbandonded(name);
    QVUserNotifications::Post(kQVUserNotificationInformation, QStringLiteral("SentClipboardAbandonded"));
    save();
    tryNext();
}

void ClipboardSenderObject::notificationsResolvedName(const XNotification& notification)
{
    const QString name = PlistString(notification.userInfo.value_or(QVariantMap()).value(QStringLiteral("ResolvedName")))
                             .value_or(QString());
    QVLog("ClipboardTransfer", "ClipboardTransfernotificationsResolvedName: %@", name);
    if (i_tryAt.erase(name))
        tryAfter(0.001);
}

void ClipboardSenderObject::finishConnection(const QString& name)
{
    const auto it = i_connections.find(name);
    if (it == i_connections.end())
        return;
    Connection connection = it->second;
    // Forgotten before the cancel: the completion the cancel reports finds no destination.
    i_connections.erase(it);
    if (connection.timeoutID)
        Platform::Clock::Get().Cancel(connection.timeoutID);
    if (connection.socket)
    {
        QObject::disconnect(connection.socket, nullptr, nullptr, nullptr);
        connection.socket->abort();
        connection.socket->deleteLater();
    }
}

void ClipboardSenderObject::doneWithConnection(const QString& name)
{
    finishConnection(name);
    i_retries.remove(name);
    i_tryAt.erase(name);
}

void ClipboardSenderObject::kill()
{
    std::vector<QString> names;
    for (const auto& [name, connection] : i_connections)
        names.push_back(name);
    for (const QString& name : names)
        finishConnection(name);
    i_connections.clear();
    PerformCoalesced::Cancel(shared_from_this(), kTryAfterKey);
    mKilled = true;
    save();
}

void ClipboardSender::Start()
{
    if (gClipboardSenderObject)
    {
        QVAssertFailed("ClipboardSender::Start when started");
        return;
    }
    gClipboardSenderObject = std::make_shared<ClipboardSenderObject>();
    gClipboardSenderObject->init();
}

void ClipboardSender::Stop()
{
    if (!gClipboardSenderObject)
        return;
    gClipboardSenderObject->kill();
    gClipboardSenderObject.reset();
}

void ClipboardSender::Send(const QString& name)
{
    if (gClipboardSenderObject)
        gClipboardSenderObject->send(name);
}

bool ClipboardSender::IsStarted()
{
    return gClipboardSenderObject != nullptr;
}

std::shared_ptr<ClipboardSenderObject> ClipboardSender::Current()
{
    return gClipboardSenderObject;
}
