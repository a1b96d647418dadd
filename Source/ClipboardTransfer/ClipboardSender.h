// Delivers the clipboards the history has queued for other computers: one POST per destination
// at a time, retried on a growing schedule that ends in giving up, with the failure counts kept
// in the engine preference ClipboardRetries so that they survive a restart. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;
struct XNotification;

class ClipboardSenderObject : public std::enable_shared_from_this<ClipboardSenderObject>
{
public:
    ClipboardSenderObject();
    ~ClipboardSenderObject();
    ClipboardSenderObject(const ClipboardSenderObject&) = delete;
    ClipboardSenderObject& operator=(const ClipboardSenderObject&) = delete;

    void init();
    void load();
    void save() const;
    void send(const QString& name);
    void tryAfter(double delay);
    // Chooses the next destination (the earliest due, then the one with fewer failures).
    void tryNext();
    void tryName(const QString& name);
    void success(const QString& name);
    void fail(const QString& name);
    void finishConnection(const QString& name);
    void doneWithConnection(const QString& name);
    std::optional<QString> nameOfTask(const QNetworkReply* task) const;
    void notificationsResolvedName(const XNotification& notification);
    void kill();

    // The wait after a failure when the destination had failed `failures` times before it;
    // none means give up.
    static std::optional<double> DelayAfterFailures(qint64 failures);

    QVariantMap retries() const { return i_retries; }
    std::optional<double> tryAt(const QString& name) const;
    bool isConnected(const QString& name) const { return i_connections.count(name) > 0; }
    // What the open connection to `name` has reported written of its request body so far.
    qint64 bytesSent(const QString& name) const
    {
        const auto it = i_connections.find(name);
        return it == i_connections.end() ? 0 : it->second.sent;
    }

    static constexpr double kStartDelay = 5.0;
    static constexpr double kInactivityTimeout = 60.0;
    static constexpr qint64 kMaximumResponseRead = 64 * 1024;

private:
    struct Connection
    {
        QNetworkReply* reply = nullptr;
        uint64_t timeoutID = 0;
        qint64 read = 0;
        qint64 sent = 0;
        bool responded = false;
        QString host;
        QByteArray certificateSHA256; // of the identity the destination presented
    };

    void Start(const QString& name, const QString& url, const QByteArray& body);
    void ResetTimeout(const QString& name);
    void TaskCompleted(QNetworkReply* reply);
    void TaskEncrypted(QNetworkReply* reply);
    void TaskSslErrors(QNetworkReply* reply);
    void TaskReadyRead(QNetworkReply* reply);

    QVariantMap i_retries;
    std::map<QString, double> i_tryAt; // on the clock's absolute time
    std::map<QString, Connection> i_connections;
    QNetworkAccessManager* mSession = nullptr;
    bool mKilled = false;
};

class ClipboardSender
{
public:
    static void Start();
    static void Stop();
    static void Send(const QString& name);
    static bool IsStarted();
    // The one object while started (tests look at its state).
    static std::shared_ptr<ClipboardSenderObject> Current();
};
