// The DevTools connection to a Chromium-family browser started with --remote-debugging-port.
//
// One browser thread runs its own Qt event loop and owns the socket; callers on any other
// thread (the main thread for blocking reads, a queue for changes) send one command and wait
// for its reply at most the time they give, so a browser that stops answering never holds the
// engine longer than that. Only an endpoint in the loopback range is ever contacted, and the
// browser's own address for its socket is ignored in favour of that endpoint.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class BrowserDevTools
{
public:
    // The largest message the browser may send; longer ones close the connection.
    static constexpr qint64 kMaxMessageSize = 32 * 1024 * 1024;

    // One message from the browser: a reply (id > 0) with its result or error, or an event.
    struct Message
    {
        qint64 id = 0;
        std::optional<QJsonObject> result;
        std::optional<QString> error;
        QString method;
        QJsonObject params;
        QString sessionId;
    };
    // Reads one message text; anything that is not a DevTools message is an error.
    static QVResult<Message> ParseMessage(const QByteArray& text);

    // The text of one command: the JSON object of its id, method, session (when not empty)
    // and parameters.
    static QString CommandText(qint64 id, const QString& method, const QJsonObject& params, const QString& sessionId);

    // "host:port" with a loopback host (127.0.0.0/8, ::1 or "localhost") and a port 1-65535.
    static QVResult<std::pair<QString, quint16>> LoopbackEndpoint(const QString& endpoint);

    // The one connection, made on first use.
    static BrowserDevTools& Get();

    // Sends `method` to the browser at `endpoint` and waits at most `timeout` seconds for its
    // result. With a target id the command goes to that page (attached on first use). Never
    // call on the browser thread.
    QVResult<QJsonObject> Call(const QString& endpoint, const QString& method, const QJsonObject& params = {},
                               const QString& targetId = {}, double timeout = 5.0);

    // Drops the connection (tests that start another browser).
    void Reset();

private:
    BrowserDevTools();
    struct Worker;
    Worker* mWorker;
};

} // namespace Platform
