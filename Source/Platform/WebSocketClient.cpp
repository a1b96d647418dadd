#include "Platform/WebSocketClient.h"

#include <QWebSocket>

#include "Platform/Platform.h"

namespace Platform
{
namespace
{

class QtWebSocketClient final : public WebSocketClient
{
public:
    QtWebSocketClient(const QUrl& url, Events events) : mURL(url), mEvents(std::move(events))
    {
        // The relay's messages are a few words: a larger one closes the connection as soon as
        // its frame header announces it, before its payload is buffered.
        mSocket->setMaxAllowedIncomingFrameSize(kMaximumIncomingMessageSize);
        mSocket->setMaxAllowedIncomingMessageSize(kMaximumIncomingMessageSize);
        // A deleted socket may still have queued signals; connections to `this` end with it.
        QObject::connect(mSocket, &QWebSocket::connected, mSocket, [this] { if (mEvents.opened) mEvents.opened(); });
        QObject::connect(mSocket, &QWebSocket::textMessageReceived, mSocket,
                         [this](const QString& text) { if (mEvents.text) mEvents.text(text); });
        QObject::connect(mSocket, &QWebSocket::binaryMessageReceived, mSocket,
                         [this](const QByteArray& data) { if (mEvents.data) mEvents.data(data); });
        QObject::connect(mSocket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), mSocket,
                         [this](QAbstractSocket::SocketError)
                         {
                             mFailed = true;
                             // The receiver may drop this client from inside the call.
                             if (auto failed = mEvents.failed)
                                 failed(mSocket->errorString());
                         });
        QObject::connect(mSocket, &QWebSocket::disconnected, mSocket,
                         [this]
                         {
                             // A failure already reported stands for the close that follows it.
                             if (mFailed || !mEvents.closed)
                                 return;
                             auto closed = mEvents.closed;
                             closed(long(mSocket->closeCode()), mSocket->closeReason(),
                                    mSocket->closeCode() == QWebSocketProtocol::CloseCodeNormal);
                         });
    }

    ~QtWebSocketClient() override
    {
        QObject::disconnect(mSocket, nullptr, nullptr, nullptr);
        mSocket->abort();
        mSocket->deleteLater();
    }

    void Open() override { mSocket->open(mURL); }
    bool IsOpen() const override { return mSocket->state() == QAbstractSocket::ConnectedState; }
    void SendText(const QString& text) override { mSocket->sendTextMessage(text); }
    void SendPing() override { mSocket->ping(); }

private:
    QUrl mURL;
    Events mEvents;
    QWebSocket* mSocket = new QWebSocket;
    bool mFailed = false;
};

WebSocketClient::Factory& InstalledFactory()
{
    static WebSocketClient::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<WebSocketClient> WebSocketClient::Create(const QUrl& url, Events events)
{
    if (InstalledFactory())
        return InstalledFactory()(url, std::move(events));
    return std::make_unique<QtWebSocketClient>(url, std::move(events));
}

void WebSocketClient::InstallFactory(Factory factory)
{
    InstalledFactory() = std::move(factory);
}

} // namespace Platform
