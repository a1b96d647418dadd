#include "Actions/Notifications/QVPushover.h"

#include <nlohmann/json.hpp>

#include <QUrl>

#include "Actions/Notifications/ASendPushoverNotification.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Utility/Network/ServiceRequest.h"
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

// The messages endpoint of the configured service, or the reason there is none.
QVResult<QUrl> Endpoint()
{
    if (QVPreferences::Get(QVPreferences::kPushoverAPIAddressID).trimmed().isEmpty())
        return QVResult<QUrl>::Failure(QStringLiteral("The push message service address is not set"));
    const QVResult<QUrl> url = ServiceRequest::ServiceURL(QVPreferences::Get(QVPreferences::kPushoverAPIAddressID),
                                                          QStringLiteral("/1/messages.json"));
    if (!url)
        return QVResult<QUrl>::Failure(QStringLiteral("Push messages need an https address"));
    return url;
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
    if (const std::shared_ptr<ServiceRequest::Request> request = std::exchange(mRequest, nullptr))
        request->Abort();
}

void Request::Finish(const ServiceRequest::Reply& answer)
{
    const unsigned long long token = mToken;
    mToken = 0;
    mRequest.reset();
    if (token == 0)
        return;
    QString transportError;
    QByteArray data = answer.body;
    if (answer.tooLong)
    {
        QVLog("Pushover", "Pushover reply is longer than %lld bytes", qint64(ServiceRequest::kMostReplyBytes));
        transportError = kFailed;
        data.clear();
    }
    else if (answer.status >= 300 && answer.status < 400)
        transportError = QVFormat("HTTP status %d %@", answer.status, answer.reasonPhrase).trimmed();
    else if (answer.transportError)
        transportError = *answer.transportError;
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
    // The completion holds the request weakly: dropping the last holder ends it.
    std::weak_ptr<Request> weak = request;
    request->mRequest = ServiceRequest::Send(*endpoint, "POST", json, "application/json",
                                             [weak](const ServiceRequest::Reply& reply) {
                                                 if (const std::shared_ptr<Request> held = weak.lock())
                                                     held->Finish(reply);
                                             });
    return request;
}

} // namespace QVPushover
