#include "Actions/Notifications/QVPushoverService.h"

#include <algorithm>

#include <QVariantMap>

#include "Actions/Notifications/ASendPushoverNotification.h"
#include "Actions/Notifications/QVPushover.h"
#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Utility/Network/ServiceRequest.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/QVJSON.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

const char kDefaultSounds[] =
    R"json({"pushover":"Pushover (default)","bike":"Bike","bugle":"Bugle","cashregister":"Cash Register",)json"
    R"json("classical":"Classical","cosmic":"Cosmic","falling":"Falling","gamelan":"Gamelan","incoming":"Incoming",)json"
    R"json("intermission":"Intermission","magic":"Magic","mechanical":"Mechanical","pianobar":"Piano Bar",)json"
    R"json("siren":"Siren","spacealarm":"Space Alarm","tugboat":"Tug Boat","alien":"Alien Alarm (long)",)json"
    R"json("climb":"Climb (long)","persistent":"Persistent (long)","echo":"Pushover Echo (long)",)json"
    R"json("updown":"Up Down (long)","vibrate":"Vibrate Only","none":"None (silent)"})json";

bool gUpdatedSounds = false;

void SendValidateTokenResult(const QString& uuid, bool valid, const QStringList& devices = {})
{
    Platform::RunOnMainThread([uuid, valid, devices] {
        XNotificationCenter::PostApplicationInternalNotification(
            QVPushover::kValidatePushoverResultNotification, QVariant(),
            QVariantMap{{QStringLiteral("UUID"), uuid},
                        {QStringLiteral("Valid"), valid},
                        {QStringLiteral("Devices"), QVariant(devices)}});
    });
}

std::optional<nlohmann::json> JSONObjectFromData(const ServiceRequest::Reply& reply)
{
    if (reply.transportError || reply.body.isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(reply.body);
    QVLog("Pushover", "Pushover received json is %@", text);
    std::optional<nlohmann::json> object = qvr::JSONObject(text);
    if (!object || !object->is_object())
        return std::nullopt;
    return object;
}

// Sends to the service, or answers `done` with no reply when its address is unusable.
void SendToService(const QString& path, const QByteArray& method, const QByteArray& body, const QByteArray& contentType,
             std::function<void(const std::optional<nlohmann::json>&)> done)
{
    const QVResult<QUrl> url =
        ServiceRequest::ServiceURL(QVPreferences::Get(QVPreferences::kPushoverAPIAddressID), path);
    if (!url)
    {
        QVLog("Pushover", "Pushover request not sent: %@", url.error());
        done(std::nullopt);
        return;
    }
    ServiceRequest::Send(*url, method, body, contentType,
                         [done](const ServiceRequest::Reply& reply) { done(JSONObjectFromData(reply)); });
}

void CacheUpdatedSounds(const QString& token)
{
    if (!ASendPushoverNotification::ValidToken(token))
    {
        QVAssertText(false, "ValidToken(token)");
        return;
    }
    if (gUpdatedSounds)
        return;
    QVPushover::UpdateSounds(QVUUIDString(), token);
}

// A request needs its caller's UUID, and is answered at once for a token that cannot be valid.
bool CanAsk(const QString& uuid, const QString& token)
{
    if (uuid.isEmpty())
    {
        QVAssertText(false, "uid");
        return false;
    }
    if (!ASendPushoverNotification::ValidToken(token))
    {
        SendValidateTokenResult(uuid, false);
        return false;
    }
    return true;
}

bool IsArrayOfStrings(const nlohmann::json& value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const nlohmann::json& e) { return e.is_string(); });
}

} // namespace

bool PushoverSound::compare(const PushoverSound& other) const
{
    if (i_sortorder != other.i_sortorder)
        return i_sortorder < other.i_sortorder;
    return i_title.compare(other.i_title, Qt::CaseInsensitive) < 0;
}

QString PushoverSound::description() const
{
    return QVFormat("PushoverSound “%@” (%d:%@)", i_title, i_sortorder, i_code);
}

namespace QVPushover
{

int JSONStatusFromDictionary(const std::optional<nlohmann::json>& reply)
{
    if (!reply || !reply->is_object())
        return -1;
    const auto status = reply->find("status");
    if (status == reply->end())
        return -2;
    if (!status->is_number())
        return -3;
    return status->get<int>();
}

bool ValidateSoundPref(const nlohmann::json& object)
{
    if (!object.is_object() || object.size() < 10)
        return false;
    return std::all_of(object.begin(), object.end(), [](const nlohmann::json& title) { return title.is_string(); });
}

QString DefaultSoundsText()
{
    return QString::fromUtf8(kDefaultSounds);
}

void ValidateToken(const QString& uuid, const QString& token)
{
    if (!CanAsk(uuid, token))
        return;
    SendToService(QStringLiteral("/1/apps/limits.json?token=") + token, "GET", {}, {},
            [uuid, token](const std::optional<nlohmann::json>& reply) {
                const bool valid = JSONStatusFromDictionary(reply) == 1;
                SendValidateTokenResult(uuid, valid);
                if (valid)
                    Platform::RunOnMainThread([token] { CacheUpdatedSounds(token); });
            });
}

void ValidateUser(const QString& uuid, const QString& token, const QString& user, const QString& device)
{
    if (uuid.isEmpty())
    {
        QVAssertText(false, "uid");
        return;
    }
    if (token.isEmpty() || user.isEmpty())
    {
        QVAssertText(false, token.isEmpty() ? "token" : "user");
        SendValidateTokenResult(uuid, false);
        return;
    }
    if (!ASendPushoverNotification::ValidToken(token) || !ASendPushoverNotification::ValidUser(user) ||
        (!device.isEmpty() && !ASendPushoverNotification::PotentiallyValidDevice(device)))
    {
        SendValidateTokenResult(uuid, false);
        return;
    }
    nlohmann::json body = {{"token", token.toStdString()}, {"user", user.toStdString()}};
    if (!device.isEmpty())
        body["device"] = device.toStdString();
    const QByteArray json = qvr::stringWithJSONObject(body, QVJSON::kCompactStrict).toUtf8();
    QVLog("Pushover", "Pushover sent is %@", MaskedForLog(json));
    SendToService(QStringLiteral("/1/users/validate.json"), "POST", json, "application/json",
            [uuid, token](const std::optional<nlohmann::json>& reply) {
                if (JSONStatusFromDictionary(reply) != 1)
                {
                    SendValidateTokenResult(uuid, false);
                    return;
                }
                QStringList devices;
                if (const auto found = reply->find("devices"); found != reply->end() && IsArrayOfStrings(*found))
                    for (const nlohmann::json& name : *found)
                        devices << QString::fromStdString(name.get<std::string>());
                SendValidateTokenResult(uuid, true, devices);
                Platform::RunOnMainThread([token] { CacheUpdatedSounds(token); });
            });
}

void UpdateSounds(const QString& uuid, const QString& token)
{
    if (!CanAsk(uuid, token))
        return;
    SendToService(QStringLiteral("/1/sounds.json?token=") + token, "GET", {}, {},
            [uuid](const std::optional<nlohmann::json>& reply) {
                const bool valid = JSONStatusFromDictionary(reply) == 1;
                if (valid)
                    if (const auto sounds = reply->find("sounds"); sounds != reply->end() && ValidateSoundPref(*sounds))
                    {
                        const QString text = qvr::stringWithJSONObject(*sounds, QVJSON::kCompactStrict);
                        Platform::RunOnMainThread([text] {
                            QVPreferences::Set(QVPreferences::kPushoverSoundsID, text);
                            gUpdatedSounds = true;
                        });
                    }
                SendValidateTokenResult(uuid, valid);
            });
}

std::vector<PushoverSound> ListSounds()
{
    std::optional<nlohmann::json> list;
    if (const std::optional<QString> stored = QVPreferences::Get(QVPreferences::kPushoverSoundsID))
        list = qvr::JSONObject(*stored);
    if (!list || !ValidateSoundPref(*list))
        list = qvr::JSONObject(DefaultSoundsText());
    QString noneTitle = QStringLiteral("None (silent)");
    QString vibrateTitle = QStringLiteral("Vibrate Only");
    std::vector<PushoverSound> sounds;
    for (auto it = list->begin(); it != list->end(); ++it)
    {
        const QString code = QString::fromStdString(it.key());
        const QString title = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QStringLiteral("SOUND");
        if (code == QLatin1String("none"))
            noneTitle = title;
        else if (code == QLatin1String("vibrate"))
            vibrateTitle = title;
        else
            sounds.push_back({code == QLatin1String("pushover")          ? 10
                              : title.contains(QLatin1String("(long)")) ? 20
                                                                         : 15,
                              code, title});
    }
    sounds.push_back({1, QString(), QStringLiteral("User Default")});
    sounds.push_back({2, QStringLiteral("none"), noneTitle});
    sounds.push_back({3, QStringLiteral("vibrate"), vibrateTitle});
    std::sort(sounds.begin(), sounds.end(), [](const PushoverSound& a, const PushoverSound& b) { return a.compare(b); });
    return sounds;
}

void ResetForTesting()
{
    gUpdatedSounds = false;
}

} // namespace QVPushover
