#include "Platform/BrowserDevTools.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>
#include <QWebSocket>

#include "Platform/QVFormat.h"

namespace Platform
{
namespace
{
using Done = std::function<void(QVResult<QJsonObject>)>;

QString NotAnswering(const QString& endpoint)
{
    return QVFormat(QStringLiteral("No Chromium-family browser answers DevTools at %@"), endpoint);
}

// One caller's command, shared by the caller and the browser thread: whichever is last frees it.
struct Request
{
    QString endpoint;
    QString method;
    QJsonObject params;
    QString targetId;

    std::atomic<bool> answered{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<QVResult<QJsonObject>> answer;

    void Answer(QVResult<QJsonObject> result)
    {
        {
            std::lock_guard lock(mutex);
            if (answer)
                return;
            answer.emplace(std::move(result));
            answered.store(true, std::memory_order_release);
        }
        changed.notify_all();
    }
};

// A reply on loopback usually arrives well within this. Watching for it that long (yielding the
// processor between looks) spares the caller a wake-up by the scheduler, tens of microseconds on
// a busy machine for a call that takes a few hundred; beyond it the caller sleeps until the
// answer or its time-out.
constexpr std::chrono::microseconds kWatchForReply{1500};

// `text` as a JSON string literal.
void AppendJsonString(QString& out, QStringView text)
{
    out += QLatin1Char('"');
    for (const QChar c : text)
    {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
        {
            out += QLatin1Char('\\');
            out += c;
        }
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
}
} // namespace

QVResult<BrowserDevTools::Message> BrowserDevTools::ParseMessage(const QByteArray& text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QVFailure(QStringLiteral("The browser sent a message that is not a JSON object"));
    const QJsonObject object = document.object();
    Message message;
    if (object.contains(QStringLiteral("id")))
    {
        const QJsonValue id = object.value(QStringLiteral("id"));
        if (!id.isDouble() || id.toDouble() < 1 || id.toDouble() > 9007199254740991.0 ||
            id.toDouble() != double(qint64(id.toDouble())))
            return QVFailure(QStringLiteral("The browser sent a reply without a valid id"));
        message.id = qint64(id.toDouble());
        if (object.value(QStringLiteral("error")).isObject())
        {
            const QJsonObject error = object.value(QStringLiteral("error")).toObject();
            message.error = error.value(QStringLiteral("message")).toString(QStringLiteral("DevTools error"));
        }
        else if (object.value(QStringLiteral("result")).isObject())
            message.result = object.value(QStringLiteral("result")).toObject();
        else
            return QVFailure(QStringLiteral("The browser sent a reply without a result"));
    }
    else
    {
        if (!object.value(QStringLiteral("method")).isString())
            return QVFailure(QStringLiteral("The browser sent an event without a method"));
        message.method = object.value(QStringLiteral("method")).toString();
        message.params = object.value(QStringLiteral("params")).toObject();
    }
    message.sessionId = object.value(QStringLiteral("sessionId")).toString();
    return message;
}

QString BrowserDevTools::CommandText(qint64 id, const QString& method, const QJsonObject& params,
                                     const QString& sessionId)
{
    // The object QJsonDocument would write, without building one only to write it.
    const QByteArray paramsText = QJsonDocument(params).toJson(QJsonDocument::Compact);
    QString text;
    text.reserve(64 + method.size() + sessionId.size() + paramsText.size());
    text += QLatin1String("{\"id\":");
    text += QString::number(id);
    text += QLatin1String(",\"method\":");
    AppendJsonString(text, method);
    if (!sessionId.isEmpty())
    {
        text += QLatin1String(",\"sessionId\":");
        AppendJsonString(text, sessionId);
    }
    text += QLatin1String(",\"params\":");
    text += QString::fromUtf8(paramsText);
    text += QLatin1Char('}');
    return text;
}

QVResult<std::pair<QString, quint16>> BrowserDevTools::LoopbackEndpoint(const QString& endpoint)
{
    const QString text = endpoint.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QVFailure bad(QVFormat(QStringLiteral("The DevTools endpoint “%@” is not a loopback host:port"), endpoint));
    if (colon <= 0)
        return bad;
    QString host = text.left(colon);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return bad;
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QHostAddress address;
    if (!address.setAddress(host) || !address.isLoopback())
        return bad;
    return std::pair<QString, quint16>(address.protocol() == QAbstractSocket::IPv6Protocol
                                           ? QStringLiteral("[%1]").arg(address.toString())
                                           : address.toString(),
                                       quint16(port));
}

// Lives on the browser thread; every member is touched there only.
struct BrowserDevTools::Worker
{
    QThread thread;
    QObject* context = nullptr;
    QNetworkAccessManager* network = nullptr;
    QWebSocket* socket = nullptr;
    QString endpoint;
    bool open = false;
    qint64 nextId = 0;
    std::map<qint64, Done> waiting;
    std::deque<std::pair<std::function<void()>, std::function<void(const QString&)>>> queued;
    std::map<QString, QString> sessions;

    void Drop(const QString& why)
    {
        if (socket)
        {
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->abort();
            socket->deleteLater();
            socket = nullptr;
        }
        open = false;
        sessions.clear();
        auto waitingNow = std::move(waiting);
        waiting.clear();
        auto queuedNow = std::move(queued);
        queued.clear();
        for (auto& [id, done] : waitingNow)
            done(QVFailure(why));
        for (auto& [run, fail] : queuedNow)
            fail(why);
    }

    void Received(const QString& text)
    {
        QVResult<Message> parsed = ParseMessage(text.toUtf8());
        if (!parsed)
            return;
        const Message& message = parsed.value();
        if (message.id == 0)
        {
            if (message.method == QLatin1String("Target.detachedFromTarget") ||
                message.method == QLatin1String("Target.targetDestroyed"))
            {
                const QString targetId = message.params.value(QStringLiteral("targetId")).toString();
                const QString sessionId = message.params.value(QStringLiteral("sessionId")).toString();
                for (auto it = sessions.begin(); it != sessions.end();)
                    it = (it->first == targetId || it->second == sessionId) ? sessions.erase(it) : std::next(it);
            }
            return;
        }
        const auto it = waiting.find(message.id);
        if (it == waiting.end())
            return;
        Done done = std::move(it->second);
        waiting.erase(it);
        if (message.error)
            done(QVFailure(*message.error));
        else
            done(*message.result);
    }

    void Connect(const QString& wanted)
    {
        endpoint = wanted;
        if (!network)
            network = new QNetworkAccessManager(context);
        QNetworkRequest request(QUrl(QStringLiteral("http://%1/json/version").arg(endpoint)));
        request.setTransferTimeout(5000);
        QNetworkReply* reply = network->get(request);
        socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, context);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageSize);
        QWebSocket* forSocket = socket;
        QObject::connect(reply, &QNetworkReply::finished, context,
                         [this, reply, forSocket]
                         {
                             reply->deleteLater();
                             if (socket != forSocket)
                                 return;
                             const QByteArray body = reply->read(1024 * 1024);
                             const QJsonObject version = QJsonDocument::fromJson(body).object();
                             // Only the path is taken from the browser: the host stays ours.
                             const QUrl advertised(version.value(QStringLiteral("webSocketDebuggerUrl")).toString());
                             if (reply->error() != QNetworkReply::NoError || !advertised.isValid() ||
                                 !advertised.path().startsWith(QLatin1String("/devtools/browser/")))
                             {
                                 Drop(NotAnswering(endpoint));
                                 return;
                             }
                             socket->open(QUrl(QStringLiteral("ws://%1%2").arg(endpoint, advertised.path())));
                         });
        QObject::connect(socket, &QWebSocket::connected, context,
                         [this]
                         {
                             open = true;
                             auto queuedNow = std::move(queued);
                             queued.clear();
                             for (auto& [run, fail] : queuedNow)
                                 run();
                         });
        QObject::connect(socket, &QWebSocket::textMessageReceived, context,
                         [this](const QString& text) { Received(text); });
        QObject::connect(socket, &QWebSocket::disconnected, context, [this] { Drop(NotAnswering(endpoint)); });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), context,
                         [this](QAbstractSocket::SocketError) { Drop(NotAnswering(endpoint)); });
    }

    void WhenOpen(const QString& wanted, std::function<void()> run, std::function<void(const QString&)> fail)
    {
        if (socket && endpoint != wanted)
            Drop(NotAnswering(endpoint));
        if (open)
        {
            run();
            return;
        }
        queued.emplace_back(std::move(run), std::move(fail));
        if (!socket)
            Connect(wanted);
    }

    void Send(const QString& method, const QJsonObject& params, const QString& sessionId, Done done)
    {
        const qint64 id = ++nextId;
        const QString message = CommandText(id, method, params, sessionId);
        waiting.emplace(id, std::move(done));
        socket->sendTextMessage(message);
    }

    void SendToPage(const QString& targetId, const QString& method, const QJsonObject& params, Done done,
                    bool mayAttachAgain)
    {
        const auto known = sessions.find(targetId);
        if (known != sessions.end())
        {
            const QString sessionId = known->second;
            Send(method, params, sessionId,
                 [this, targetId, method, params, done, mayAttachAgain, sessionId](QVResult<QJsonObject> result)
                 {
                     if (!result && mayAttachAgain && result.error().contains(QLatin1String("ession")))
                     {
                         if (auto it = sessions.find(targetId); it != sessions.end() && it->second == sessionId)
                             sessions.erase(it);
                         SendToPage(targetId, method, params, done, false);
                         return;
                     }
                     done(std::move(result));
                 });
            return;
        }
        Send(QStringLiteral("Target.attachToTarget"),
             {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, {},
             [this, targetId, method, params, done](QVResult<QJsonObject> attached)
             {
                 if (!attached)
                 {
                     done(std::move(attached));
                     return;
                 }
                 const QString sessionId = attached.value().value(QStringLiteral("sessionId")).toString();
                 sessions[targetId] = sessionId;
                 Send(method, params, sessionId, done);
             });
    }
};

BrowserDevTools::BrowserDevTools() : mWorker(new Worker)
{
    mWorker->thread.setObjectName(QStringLiteral("com.tollmere.quavrel.browser"));
    mWorker->context = new QObject;
    mWorker->context->moveToThread(&mWorker->thread);
    mWorker->thread.start();
}

BrowserDevTools& BrowserDevTools::Get()
{
    // Never destroyed: the browser thread may still be answering while the process ends.
    static BrowserDevTools* devTools = new BrowserDevTools;
    return *devTools;
}

QVResult<QJsonObject> BrowserDevTools::Call(const QString& endpoint, const QString& method, const QJsonObject& params,
                                            const QString& targetId, double timeout)
{
    // The endpoint rarely changes: its checked form is kept for the next call.
    static std::mutex lastMutex;
    static QString lastEndpoint;
    static QString lastWanted;
    QString wanted;
    {
        std::lock_guard lock(lastMutex);
        if (!lastWanted.isEmpty() && endpoint == lastEndpoint)
            wanted = lastWanted;
    }
    if (wanted.isEmpty())
    {
        QVResult<std::pair<QString, quint16>> address = LoopbackEndpoint(endpoint);
        if (!address)
            return QVFailure(address.error());
        wanted = QStringLiteral("%1:%2").arg(address.value().first).arg(address.value().second);
        std::lock_guard lock(lastMutex);
        lastEndpoint = endpoint;
        lastWanted = wanted;
    }
    if (QThread::currentThread() == &mWorker->thread)
        return QVFailure(QStringLiteral("A browser call was made on the browser thread"));

    auto request = std::make_shared<Request>();
    request->endpoint = std::move(wanted);
    request->method = method;
    request->params = params;
    request->targetId = targetId;
    Worker* worker = mWorker;
    QMetaObject::invokeMethod(
        worker->context,
        [worker, request]
        {
            Done done = [request](QVResult<QJsonObject> result) { request->Answer(std::move(result)); };
            worker->WhenOpen(
                request->endpoint,
                [worker, request, done]
                {
                    if (request->targetId.isEmpty())
                        worker->Send(request->method, request->params, {}, done);
                    else
                        worker->SendToPage(request->targetId, request->method, request->params, done, true);
                },
                [done](const QString& why) { done(QVFailure(why)); });
        },
        Qt::QueuedConnection);

    const auto start = std::chrono::steady_clock::now();
    // A time-out from the preferences may be anything: none below zero, none past a year.
    const double seconds = timeout > 0 ? std::min(timeout, 365.0 * 86400) : 0.0;
    const auto deadline = start + std::chrono::microseconds(qint64(seconds * 1e6));
    const auto watchUntil = std::min(deadline, start + kWatchForReply);
    while (!request->answered.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < watchUntil)
        std::this_thread::yield();
    std::unique_lock lock(request->mutex);
    if (!request->changed.wait_until(lock, deadline, [&] { return request->answer.has_value(); }))
        return QVFailure(QVFormat(QStringLiteral("The browser did not answer %@ in time"), method));
    return std::move(*request->answer);
}

void BrowserDevTools::Reset()
{
    Worker* worker = mWorker;
    QMetaObject::invokeMethod(
        worker->context, [worker] { worker->Drop(QStringLiteral("The DevTools connection was reset")); },
        Qt::BlockingQueuedConnection);
}

} // namespace Platform
