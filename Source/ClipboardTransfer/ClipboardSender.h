// Delivers the clipboards the history has queued for other computers: one POST per destination
// at a time, retried on a growing schedule that ends in giving up, with the failure counts kept
// in the engine preference ClipboardRetries so that they survive a restart. Main thread only.
// Each attempt is one HTTP/1.1 request on a connection of its own, written whole with Nagle's
// delay off (Qt's HTTP client leaves it on, and the tail of a large body then waits for the
// receiver's delayed acknowledgement, often 40 ms).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class QTcpSocket;
struct XNotification;

// What the first bytes of a receiver's answer say: whether they hold its status line (any status
// is an answer), and whether its header has ended, after which nothing more is read.
struct ClipboardSenderAnswer
{
    bool statusLine = false;
    bool headerEnded = false;
    int status = 0;
};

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
    std::optional<QString> nameOfTask(const QTcpSocket* task) const;
    void notificationsResolvedName(const XNotification& notification);
    void kill();

    // The wait after a failure when the destination had failed `failures` times before it;
    // none means give up.
    static std::optional<double> DelayAfterFailures(qint64 failures);
    // Reads the start of an answer (at most its first kMaximumResponseRead bytes).
    static ClipboardSenderAnswer ReadAnswer(const QByteArray& start);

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
    // A flavour this large goes to the socket from the history's own buffer, not copied into
    // the encoded body.
    static constexpr qsizetype kSharedFlavourBytes = 64 * 1024;

private:
    struct Connection
    {
        QTcpSocket* socket = nullptr;
        uint64_t timeoutID = 0;
        qint64 read = 0;
        qint64 sent = 0;
        qint64 written = 0;
        qint64 headLength = 0;
        bool responded = false;
        QString host;
        // The request line and fields, then the body, in the pieces the encoder made (a large
        // flavour shares the history's buffer), until the connection is ready for them.
        std::vector<QByteArray> request;
        QByteArray answer;     // the start of the answer, up to its header's end
        QByteArray certificateSHA256; // of the identity the destination presented
    };

    void Start(const QString& name, const QString& url, std::vector<QByteArray> body);
    void ResetTimeout(const QString& name);
    void TaskReady(QTcpSocket* socket);
    void TaskWritten(QTcpSocket* socket, qint64 bytes);
    void TaskCompleted(QTcpSocket* socket);
    void TaskEncrypted(QTcpSocket* socket);
    void TaskSslErrors(QTcpSocket* socket);
    void TaskReadyRead(QTcpSocket* socket);

    QVariantMap i_retries;
    std::map<QString, double> i_tryAt; // on the clock's absolute time
    std::map<QString, Connection> i_connections;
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
