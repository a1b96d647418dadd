// Fetches the body of one URL into memory on the main thread and reports progress and the
// outcome there, to an object delegate (held weakly), to a receiver (not owned) or to nobody.
// A transfer with no progress for 180 seconds of the installed clock fails with the "HTTPGet"
// error -2. An HTTP status outside 2xx is a failure that carries the status and the body.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Platform
{
class Clock;
}
class QNetworkAccessManager;
class QNetworkReply;

// The outcome of a failed fetch.
struct HTTPGetError
{
    QString domain;               // "HTTPGet" for our own errors and HTTP statuses, else "QNetworkReply"
    long code = 0;                // -2 time-out; the HTTP status; or the network error number
    QString localizedDescription;
    int httpStatus = 0;           // 0 when no HTTP response arrived
    QByteArray body;              // what the server sent with an error status
};

constexpr long kHTTPGetTimeoutErrorCode = -2;
// The body is larger than the fetch's maximum size (announced or received).
constexpr long kHTTPGetTooLargeErrorCode = -3;

// The body could not be handed to the fetch's sink.
constexpr long kHTTPGetSinkErrorCode = -4;

// Where a fetch's body goes instead of memory, piece by piece as it arrives (a large download
// goes to a file). Write returns false when a piece could not be kept, which fails the fetch.
class HTTPGetSink
{
public:
    virtual ~HTTPGetSink() = default;
    virtual bool Write(const char* data, qint64 size) = 0;
};

// What a caller allows one fetch. A body that passes `maximumSize` fails the transfer as soon as
// that is known (from the announced length, else from the bytes read), so an endless or huge
// body never grows past it; a `deadline` (seconds of the installed clock) bounds the whole
// transfer however steadily data trickles in. Zero or less means no bound. An https fetch
// trusts the system's authorities, those named by SSL_CERT_FILE and SSL_CERT_DIR, and those of
// `authorityFile` (PEM) when one is given.
struct HTTPGetLimits
{
    long long maximumSize = 0;
    double deadline = 0;
    QString authorityFile;
};

class HTTPGetReceiverProtocol
{
public:
    virtual ~HTTPGetReceiverProtocol() = default;
    virtual void HTTPGetProgress(long long received, long long total) {}
    virtual void HTTPGetFinishedWithData(const QByteArray& body, int httpStatus) = 0;
    virtual void HTTPGetFailedWithError(const HTTPGetError& error) = 0;
};

class HTTPGetReceiver
{
public:
    virtual ~HTTPGetReceiver() = default;
    // `total` is -1 when the server announced no length.
    virtual void HTTPGetProgress(long received, long total) {}
    virtual void HTTPGetFinished(const QByteArray& body, int httpStatus) = 0;
    virtual void HTTPGetFailed(const HTTPGetError& error) = 0;
};

class HTTPGet : public std::enable_shared_from_this<HTTPGet>
{
public:
    // Main thread. The fetch keeps itself alive until it completes or is aborted.
    // With a sink the body goes there and the data reported at the end is empty; progress and
    // the maximum size count the bytes handed to it.
    static std::shared_ptr<HTTPGet> connectionWithURL(const QUrl& url, std::weak_ptr<HTTPGetReceiverProtocol> delegate,
                                                      HTTPGetLimits limits = {},
                                                      std::shared_ptr<HTTPGetSink> sink = nullptr);
    // The caller keeps the receiver alive until completion or abort.
    static std::shared_ptr<HTTPGet> connectionWithURL(const QUrl& url, HTTPGetReceiver* receiver,
                                                      HTTPGetLimits limits = {});
    static void connectionWithNoResultWithURL(const QUrl& url, HTTPGetLimits limits = {});

    // Forgets delegate and receiver, stops the time-out and cancels the transfer; nothing is
    // reported afterwards.
    void abort();

    ~HTTPGet();
    HTTPGet(const HTTPGet&) = delete;
    HTTPGet& operator=(const HTTPGet&) = delete;

    static constexpr double kInactivityTimeout = 180.0;
    static constexpr qint64 kReadBufferSize = 1024 * 1024;

private:
    HTTPGet() = default;

    void connectWithURL(const QUrl& url);
    void didReceiveResponse();
    void didReceiveData();
    // Appends what the reply holds to the body; false when it held nothing.
    bool AppendAvailable();
    void didComplete();
    void didCompleteWithError(const HTTPGetError* error);
    void timeoutAbort();
    void failTooLarge(long long size);
    void failSink();
    void resetTimeoutAbort();
    void cancelTimeoutAbort();
    void cancelDeadline();
    void reportProgress();
    void dropTask();

    std::weak_ptr<HTTPGetReceiverProtocol> i_delegate;
    bool i_hasDelegate = false;
    HTTPGetReceiver* i_receiver = nullptr;
    QNetworkAccessManager* i_session = nullptr;
    bool i_ownsSession = false; // else the shared session
    QNetworkReply* i_task = nullptr;
    long long i_total = 0;
    QByteArray i_data;
    std::shared_ptr<HTTPGetSink> mSink;
    long long mSunk = 0; // bytes handed to the sink
    QByteArray mPiece;   // the sink's pieces are read into this, made once
    int mStatus = 0;
    std::shared_ptr<HTTPGet> i_noResult; // a running fetch keeps itself alive
    uint64_t mTimeoutID = 0;
    std::shared_ptr<Platform::Clock> mTimeoutClock; // the clock the time-out was armed on
    HTTPGetLimits mLimits;
    uint64_t mDeadlineID = 0;
    std::shared_ptr<Platform::Clock> mDeadlineClock;
};
