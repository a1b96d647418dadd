#include "Actions/Notifications/QVPushover.h"

#include <nlohmann/json.hpp>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "Actions/Notifications/ASendPushoverNotification.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace QVPushover
{

namespace
{
const QString kGood = QStringLiteral("GOOD");
const QString kBad = QStringLiteral("BAD");
const QString kFailed = QStringLiteral("failed");
// Seconds from 1970 to 2001, the clock's absolute epoch.
constexpr double kUnixEpochToReference = 978307200;

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QString Expand(const QString& text)
{
    return TokenText::GetResult(text);
}

bool IsLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The messages endpoint of the configured service, or the reason there is none.
QVResult<QUrl> Endpoint()
{
    QString address = QVPreferences::Get(QVPreferences::kPushoverAPIAddressID).trimmed();
    if (address.isEmpty())
        return QVResult<QUrl>::Failure(QStringLiteral("The push message service address is not set"));
    while (address.endsWith(u'/'))
        address.chop(1);
    const QUrl url(address + QStringLiteral("/1/messages.json"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopback(url))))
        return QVResult<QUrl>::Failure(QStringLiteral("Push messages need an https address"));
    return url;
}

// Errors that QNetworkReply raises for an HTTP status: the reply's body is still the answer.
bool IsStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::ProtocolInvalidOperationError && code <= QNetworkReply::UnknownServerError);
}

// Secrets keep only their last 4 characters in the log.
std::string Masked(const std::string& secret)
{
    const QString text = QString::fromStdString(secret);
    return Utf8(QStringLiteral("****") + (text.size() > 4 ? text.right(4) : QString()));
}
} // namespace

QString MaskedForLog(const QByteArray& json)
{
    nlohmann::json object = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (!object.is_object())
        return QString();
    for (const char* key : {"token", "user"})
        if (object.contains(key) && object[key].is_string())
            object[key] = Masked(object[key].get<std::string>());
    return QString::fromStdString(object.dump());
}

Request::~Request()
{
    Abort();
}

void Request::Abort()
{
    mToken = 0;
    QNetworkReply* reply = mReply;
    QNetworkAccessManager* session = mSession;
    mReply = nullptr;
    mSession = nullptr;
    if (reply)
    {
        // Only our own connections (made with the reply as their context): the reply's link to
        // the network thread must stay, or the abort would not reach the connection there.
        QObject::disconnect(reply, nullptr, reply, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    // The session goes with its authentication cache: nothing is kept between requests.
    if (session)
        session->deleteLater();
}

void Request::Finish(const QByteArray& data, const QString& transportError)
{
    const unsigned long long token = mToken;
    Abort();
    if (token == 0)
        return;
    const QString text = QString::fromUtf8(data);
    QVLog("Pushover", "Pushover received json is %@", text);
    std::optional<nlohmann::json> reply;
    if (!data.isEmpty() && transportError.isEmpty())
        if (std::optional<nlohmann::json> parsed = qvr::JSONObject(text); parsed && parsed->is_object())
            reply = std::move(parsed);
    if (reply)
    {
        const auto status = reply->find("status");
        if (status != reply->end() && status->is_number() && status->get<double>() == 1)
        {
            ThreadDataHolder::Finished(token, kGood);
            return;
        }
    }
    QStringList errors;
    if (reply)
        if (const auto found = reply->find("errors"); found != reply->end() && found->is_array())
            for (const nlohmann::json& error : *found)
                if (error.is_string())
                    errors << QString::fromStdString(error.get<std::string>());
    const QString error = !errors.isEmpty() ? errors.join(u',') : !transportError.isEmpty() ? transportError : kFailed;
    ThreadDataHolder::Finished(token, kBad, error);
}

std::shared_ptr<Request> SendPushover(unsigned long long token, const ASendPushoverNotification& action)
{
    QVAssertMainThread();
    const QString appToken = Expand(action.GetToken());
    const QString user = Expand(action.GetUser());
    const QString device = Expand(action.GetDevice());
    const QString title = Expand(action.GetTitle());
    const QString message = Expand(action.GetMessage());
    const QString url = Expand(action.GetURL());
    const QString urlTitle = Expand(action.GetURLTitle());
    const QString sound = Expand(action.GetSound());

    // Keys come out sorted: nlohmann's object is an ordered map.
    nlohmann::json body = nlohmann::json::object();
    QString problems;
    if (appToken.isEmpty())
        problems += QStringLiteral("missing token, ");
    else if (!ASendPushoverNotification::PotentiallyValidToken(appToken))
        problems += QVFormat("invalid token “%@”, ", appToken);
    else
        body["token"] = Utf8(appToken);
    if (user.isEmpty())
        problems += QStringLiteral("missing user, ");
    else if (!ASendPushoverNotification::PotentiallyValidUser(user))
        problems += QVFormat("invalid user “%@”, ", user);
    else
        body["user"] = Utf8(user);
    if (!device.isEmpty())
    {
        if (!ASendPushoverNotification::PotentiallyValidDevice(device))
            problems += QVFormat("invalid device “%@”, ", device);
        else
            body["device"] = Utf8(device);
    }
    if (!title.isEmpty())
        body["title"] = Utf8(title);
    if (message.isEmpty())
        problems += QStringLiteral("missing message, ");
    body["message"] = Utf8(message);
    if (action.GetMessageKind() == kSendPushoverNotificationMessageKindHTML)
        body["html"] = 1;
    else if (action.GetMessageKind() == kSendPushoverNotificationMessageKindMonospace)
        body["monospace"] = 1;
    body["timestamp"] = qint64(Platform::Clock::Get().AbsoluteTime() + kUnixEpochToReference);
    body["priority"] = action.GetPriority();
    if (action.GetPriority() == ASendPushoverNotification::kEmergencyPriority)
    {
        body["retry"] = action.GetEmergencyRetry();
        body["expire"] = action.GetEmergencyExpire();
    }
    if (!url.isEmpty())
    {
        body["url"] = Utf8(url);
        if (!urlTitle.isEmpty())
            body["url_title"] = Utf8(urlTitle);
    }
    if (!sound.isEmpty())
        body["sound"] = Utf8(sound);

    if (!problems.isEmpty())
    {
        problems.chop(2);
        ThreadDataHolder::Finished(token, kBad, problems);
        return nullptr;
    }
    const QVResult<QUrl> endpoint = Endpoint();
    if (!endpoint)
    {
        ThreadDataHolder::Finished(token, kBad, endpoint.error());
        return nullptr;
    }

    const QByteArray json = QByteArray::fromStdString(body.dump());
    QVLog("Pushover", "Pushover sent is %@", MaskedForLog(json));

    std::shared_ptr<Request> request(new Request);
    request->mToken = token;
    // A session of its own, without a cookie jar or cache, dropped when the request ends.
    request->mSession = new QNetworkAccessManager;
    request->mSession->setCookieJar(nullptr);
    QNetworkRequest post(*endpoint);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    post.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(json.size()));
    post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    post.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    post.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    post.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    post.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    post.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = request->mSession->post(post, json);
    request->mReply = reply;

    // The request's own raw pointer is safe in these: Abort disconnects them before it goes.
    Request* raw = request.get();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [raw, reply] {
        raw->mData += reply->read(kMostReplyBytes + 1 - raw->mData.size());
        if (raw->mData.size() > kMostReplyBytes)
        {
            QVLog("Pushover", "Pushover reply is longer than %lld bytes", qint64(kMostReplyBytes));
            raw->Finish(QByteArray(), kFailed);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [raw, reply] {
        raw->mData += reply->read(kMostReplyBytes + 1 - raw->mData.size());
        if (raw->mData.size() > kMostReplyBytes)
        {
            raw->Finish(QByteArray(), kFailed);
            return;
        }
        QString transportError;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError && !(status != 0 && IsStatusError(error)))
            transportError = reply->errorString();
        else if (status >= 300 && status < 400)
            transportError = QVFormat("HTTP status %d %@", status,
                                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                                 .trimmed();
        raw->Finish(raw->mData, transportError);
    });
    return request;
}

} // namespace QVPushover
