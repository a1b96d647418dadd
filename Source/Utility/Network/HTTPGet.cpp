#include "Utility/Network/HTTPGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Errors that QNetworkReply raises for an HTTP status rather than for the transfer itself.
bool IsStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}
} // namespace

std::shared_ptr<HTTPGet> HTTPGet::connectionWithURL(const QUrl& url, std::weak_ptr<HTTPGetReceiverProtocol> delegate)
{
    std::shared_ptr<HTTPGet> get(new HTTPGet);
    get->i_delegate = std::move(delegate);
    get->i_hasDelegate = true;
    get->connectWithURL(url);
    return get;
}

std::shared_ptr<HTTPGet> HTTPGet::connectionWithURL(const QUrl& url, HTTPGetReceiver* receiver)
{
    std::shared_ptr<HTTPGet> get(new HTTPGet);
    get->i_receiver = receiver;
    get->connectWithURL(url);
    return get;
}

void HTTPGet::connectionWithNoResultWithURL(const QUrl& url)
{
    std::shared_ptr<HTTPGet> get(new HTTPGet);
    get->connectWithURL(url);
}

HTTPGet::~HTTPGet()
{
    cancelTimeoutAbort();
    dropTask();
}

void HTTPGet::connectWithURL(const QUrl& url)
{
    QVAssertMainThread();
    i_total = 0;
    i_data.clear();
    i_noResult = shared_from_this();

    // A session of its own: no cookies, cache or credentials shared with other fetches.
    i_session = new QNetworkAccessManager;
    i_session->setCookieJar(nullptr);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    i_task = i_session->get(request);

    // The reply and the session are deleted by dropTask; a raw `this` is safe until then.
    QObject::connect(i_task, &QNetworkReply::metaDataChanged, i_task, [this] { didReceiveResponse(); });
    QObject::connect(i_task, &QNetworkReply::readyRead, i_task, [this] { didReceiveData(); });
    QObject::connect(i_task, &QNetworkReply::finished, i_task, [this] { didComplete(); });
    resetTimeoutAbort();
}

void HTTPGet::didReceiveResponse()
{
    if (!i_task)
        return;
    QVLog("HTTPGet", "HTTPGet dataTask didReceiveResponse %@", i_task->url().toString());
    resetTimeoutAbort();
    const QVariant status = i_task->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    mStatus = status.isValid() ? status.toInt() : 0;
    const QVariant length = i_task->header(QNetworkRequest::ContentLengthHeader);
    i_total = length.isValid() ? length.toLongLong() : -1;
    QVLog("HTTPProgress", "HTTPGet Progress: %ld/%lu", long(i_data.size()), static_cast<unsigned long>(i_total));
}

void HTTPGet::didReceiveData()
{
    if (!i_task)
        return;
    QVLog("HTTPGet", "HTTPGet dataTask didReceiveData");
    const QByteArray data = i_task->readAll();
    if (data.isEmpty())
        return;
    resetTimeoutAbort();
    i_data += data;
    reportProgress();
}

void HTTPGet::reportProgress()
{
    const long long received = i_data.size();
    if (i_hasDelegate)
    {
        if (auto delegate = i_delegate.lock())
            delegate->HTTPGetProgress(received, i_total);
    }
    else if (i_receiver)
        i_receiver->HTTPGetProgress(long(received), long(i_total));
    QVLog("HTTPProgress", "HTTPGet Progress: %ld/%lu", long(received), static_cast<unsigned long>(i_total));
}

void HTTPGet::didComplete()
{
    if (!i_task)
        return;
    QVLog("HTTPGet", "HTTPGet task didCompleteWithError");
    // Whatever is still buffered belongs to the body.
    const QByteArray rest = i_task->readAll();
    if (!rest.isEmpty())
    {
        i_data += rest;
        reportProgress();
    }
    const QVariant status = i_task->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        mStatus = status.toInt();
    const QNetworkReply::NetworkError networkError = i_task->error();

    HTTPGetError error;
    bool failed = false;
    if (networkError != QNetworkReply::NoError && !(mStatus != 0 && IsStatusError(networkError)))
    {
        failed = true;
        error.domain = QStringLiteral("QNetworkReply");
        error.code = long(networkError);
        error.localizedDescription = i_task->errorString();
        error.httpStatus = mStatus;
    }
    else if (mStatus != 0 && (mStatus < 200 || mStatus > 299))
    {
        // Callers want data: an error status is a failure, with the status and the body.
        failed = true;
        error.domain = QStringLiteral("HTTPGet");
        error.code = mStatus;
        const QString reason = i_task->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        error.localizedDescription = QVFormat("HTTP status %d %@", mStatus, reason).trimmed();
        error.httpStatus = mStatus;
        error.body = i_data;
    }
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    // The reply may not be deleted inside its own finished signal.
    dropTask();
    didCompleteWithError(failed ? &error : nullptr);
}

void HTTPGet::didCompleteWithError(const HTTPGetError* error)
{
    if (error)
        QVLog("always", "HTTPGet task didCompleteWithError %@", QVFormat("%@ %ld %@", error->domain, error->code,
                                                                          error->localizedDescription));
    cancelTimeoutAbort();
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    // Exactly one outcome: the listener is cleared before it is told.
    if (i_hasDelegate)
    {
        i_hasDelegate = false;
        std::shared_ptr<HTTPGetReceiverProtocol> delegate = i_delegate.lock();
        i_delegate.reset();
        if (delegate)
        {
            if (error)
                delegate->HTTPGetFailedWithError(*error);
            else
                delegate->HTTPGetFinishedWithData(i_data, mStatus);
        }
    }
    else if (i_receiver)
    {
        HTTPGetReceiver* receiver = i_receiver;
        i_receiver = nullptr;
        if (error)
            receiver->HTTPGetFailed(*error);
        else
            receiver->HTTPGetFinished(i_data, mStatus);
    }
    i_noResult.reset();
}

void HTTPGet::timeoutAbort()
{
    mTimeoutID = 0;
    QVLog("always", "HTTPGet connection did TimeoutAbort");
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    HTTPGetError error;
    error.domain = QStringLiteral("HTTPGet");
    error.code = kHTTPGetTimeoutErrorCode;
    error.localizedDescription = QStringLiteral("Timeout error");
    error.httpStatus = mStatus;
    didCompleteWithError(&error);
    dropTask();
}

void HTTPGet::resetTimeoutAbort()
{
    cancelTimeoutAbort();
    std::weak_ptr<HTTPGet> weak = weak_from_this();
    mTimeoutClock = Platform::Clock::Current();
    mTimeoutID = mTimeoutClock->After(kInactivityTimeout, [weak] {
        if (auto get = weak.lock())
            get->timeoutAbort();
    });
}

void HTTPGet::cancelTimeoutAbort()
{
    if (mTimeoutID != 0 && mTimeoutClock)
        mTimeoutClock->Cancel(mTimeoutID);
    mTimeoutID = 0;
    mTimeoutClock.reset();
}

void HTTPGet::abort()
{
    QVAssertMainThread();
    std::shared_ptr<HTTPGet> keep = i_noResult ? i_noResult : std::shared_ptr<HTTPGet>();
    i_hasDelegate = false;
    i_delegate.reset();
    i_receiver = nullptr;
    cancelTimeoutAbort();
    dropTask();
    i_noResult.reset();
}

void HTTPGet::dropTask()
{
    QNetworkReply* task = i_task;
    QNetworkAccessManager* session = i_session;
    i_task = nullptr;
    i_session = nullptr;
    if (task)
    {
        QObject::disconnect(task, nullptr, nullptr, nullptr);
        if (task->isRunning())
            task->abort();

        task->deleteLater();
    }
    if (session)
        session->deleteLater();
}
