#include "Utility/Network/ServiceRequest.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace ServiceRequest
{

namespace
{
// Errors that QNetworkReply raises for an HTTP status: the reply's body is still the answer.
bool IsStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::ProtocolInvalidOperationError && code <= QNetworkReply::UnknownServerError);
}
} // namespace

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QVResult<QUrl> ServiceURL(const QString& base, const QString& path)
{
    QString address = base.trimmed();
    if (address.isEmpty())
        return QVResult<QUrl>::Failure(QStringLiteral("The service's address is not set"));
    while (address.endsWith(u'/'))
        address.chop(1);
    const QUrl url(address + path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopbackHost(url.host()))))
        return QVResult<QUrl>::Failure(QVFormat("The service's address “%@” is not an https address", address));
    return url;
}

Request::~Request()
{
    Abort();
}

void Request::Abort()
{
    mDone = nullptr;
    QNetworkReply* reply = std::exchange(mReply, nullptr);
    QNetworkAccessManager* session = std::exchange(mSession, nullptr);
    if (reply)
    {
        QObject::disconnect(reply, nullptr, reply, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // The session goes with its authentication cache: nothing is kept between requests.
    if (session)
        session->deleteLater();
    // Last: this may be the last holder.
    std::shared_ptr<Request> self = std::move(mSelf);
}

void Request::Finish()
{
    Reply answer;
    if (mReply)
    {
        answer.status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.reasonPhrase = mReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        answer.tooLong = mTooLong;
        const QNetworkReply::NetworkError error = mReply->error();
        if (mTooLong)
            answer.transportError = QVFormat("The reply is longer than %lld bytes", qint64(kMostReplyBytes));
        else if (error != QNetworkReply::NoError && !(answer.status != 0 && IsStatusError(error)))
            answer.transportError = mReply->errorString();
        else if (answer.status >= 300 && answer.status < 400)
            answer.transportError = QVFormat("HTTP status %d (redirects are not followed)", answer.status);
        if (!mTooLong)
            answer.body = mData;
    }
    std::function<void(const Reply&)> done = std::move(mDone);
    std::shared_ptr<Request> self = mSelf; // alive until the completion returns
    Abort();
    if (done)
        done(answer);
}

std::shared_ptr<Request> Send(const QUrl& url, const QByteArray& method, const QByteArray& body,
                              const QByteArray& contentType, std::function<void(const Reply&)> done)
{
    QVAssertMainThread();
    std::shared_ptr<Request> request(new Request);
    request->mDone = std::move(done);
    request->mSelf = request;
    // A session of its own, without a cookie jar or cache, dropped when the request ends.
    request->mSession = new QNetworkAccessManager;
    request->mSession->setCookieJar(nullptr);
    QNetworkRequest http(url);
    if (!contentType.isEmpty())
    {
        http.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        http.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
    }
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = request->mSession->sendCustomRequest(http, method, body);
    request->mReply = reply;
    // The raw pointer is safe in these: Abort disconnects them before the request goes.
    Request* raw = request.get();
    const auto read = [raw, reply] {
        raw->mData += reply->read(kMostReplyBytes + 1 - raw->mData.size());
        if (raw->mData.size() > kMostReplyBytes)
            raw->mTooLong = true;
        return raw->mTooLong;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [raw, read] {
        if (read())
            raw->Finish();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [raw, read] {
        read();
        raw->Finish();
    });
    return request;
}

} // namespace ServiceRequest
