// One WebSocket connection, as the remote-trigger relay client uses it: connect, send a text or a
// ping, ask whether it is open, and hear of opening, text and data messages, failure and close.
// Events arrive on the main thread. Destroying the object detaches it: nothing is reported
// afterwards and the connection is dropped. Tests install a factory of their own.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Platform
{

class WebSocketClient
{
public:
    struct Events
    {
        std::function<void()> opened;
        std::function<void(const QString& text)> text;
        std::function<void(const QByteArray& data)> data;
        std::function<void(const QString& error)> failed;
        std::function<void(long code, const QString& reason, bool wasClean)> closed;
    };
    using Factory = std::function<std::unique_ptr<WebSocketClient>(const QUrl& url, Events events)>;
    // The largest incoming frame and message (bytes); a larger one closes the connection.
    static constexpr quint64 kMaximumIncomingMessageSize = 8 * 1024;

    virtual ~WebSocketClient() = default;

    // Starts connecting; main thread.
    virtual void Open() = 0;
    virtual bool IsOpen() const = 0;
    virtual void SendText(const QString& text) = 0;
    // A ping frame without payload.
    virtual void SendPing() = 0;

    // A connection to `url` (not yet connecting), from the installed factory.
    static std::unique_ptr<WebSocketClient> Create(const QUrl& url, Events events);
    // nullptr restores the real client.
    static void InstallFactory(Factory factory);
};

} // namespace Platform
